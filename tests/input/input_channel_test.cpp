// A channel hands out the bytes of its file in order, whatever reads made
// ahead do to its buffer; an end or a failure found ahead comes after the
// bytes that were left.
#include "input/input_channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "errors/run_error.h"
#include "input/open_failure.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

int openFile(const TempDir& dir, const char* name) {
  const int fd = ::open(dir.file(name).c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  return fd;
}

// Every byte up to the end, reading ahead whenever less than a block is
// left, as often as that is.
std::string drainReadingAhead(InputChannel& ch) {
  std::string bytes;
  for (int byte = 0;;) {
    if (ch.buffered().size() < kReadBlockSize) ch.readBlockAhead();
    EXPECT_LE(ch.buffered().size(), 2u * kReadBlockSize);
    if ((byte = ch.nextByte()) == kEndOfData) return bytes;
    bytes.push_back(static_cast<char>(byte));
  }
}

TEST(InputChannel, BytesComeInOrderAcrossTheBlocksReadAhead) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 3000; ++i) bytes += std::to_string(i * 37) + ",Player " + std::to_string(i) + "\r\n";
  dir.write("F", bytes);
  InputChannel ch(openFile(dir, "F"));
  EXPECT_EQ(drainReadingAhead(ch), bytes);
  EXPECT_TRUE(ch.endReached());
}

TEST(InputChannel, TheEndFoundAheadComesAfterTheBytesLeft) {
  TempDir dir;
  dir.write("F", "7,Alice");
  InputChannel ch(openFile(dir, "F"));
  EXPECT_TRUE(ch.readBlockAhead());   // the first block
  EXPECT_FALSE(ch.readBlockAhead());  // nothing after it
  EXPECT_FALSE(ch.endReached());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ch.buffered().data()), ch.buffered().size()), "7,Alice");
  for (char c : std::string("7,Alice")) EXPECT_EQ(ch.nextByte(), c);
  EXPECT_EQ(ch.nextByte(), kEndOfData);
  EXPECT_TRUE(ch.endReached());
  EXPECT_FALSE(ch.readBlockAhead());
}

TEST(InputChannel, TheEndMarkStaysUnreadAndEndsTheData) {
  TempDir dir;
  dir.write("F",
            "ab\x1a"
            "cd");
  InputChannel ch(openFile(dir, "F"));
  EXPECT_EQ(ch.nextByte(), 'a');
  EXPECT_EQ(ch.nextByte(), 'b');
  EXPECT_EQ(ch.nextByte(), kEndOfData);
  EXPECT_EQ(ch.nextByte(), kEndOfData);
  ASSERT_EQ(ch.buffered().size(), 3u);  // the mark is where the data ends
  EXPECT_EQ(ch.buffered()[0], 0x1A);
}

TEST(InputChannel, AFailureFoundAheadIsRaisedWhenTheBytesLeftAreUsed) {
  TempDir dir;
  dir.write("F", "5,Bo");
  InputChannel ch(openFile(dir, "F"));
  ASSERT_TRUE(ch.readBlockAhead());
  // The file's handle is now a directory's, so the next read fails.
  const int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  ASSERT_EQ(::dup2(directory, ch.fileHandle()), ch.fileHandle());
  ::close(directory);
  EXPECT_FALSE(ch.readBlockAhead());
  // The read that failed is the one that counts: there is no second read,
  // which would now find data.
  const int data = openFile(dir, "F");
  ASSERT_EQ(::dup2(data, ch.fileHandle()), ch.fileHandle());
  ::close(data);
  for (char c : std::string("5,Bo")) EXPECT_EQ(ch.nextByte(), c);
  try {
    ch.nextByte();
    ADD_FAILURE() << "no failure";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code, readFailureCode(EISDIR));
  }
}

}  // namespace
}  // namespace ranker::testing
