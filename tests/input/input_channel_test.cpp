// A channel hands out the bytes of its file in order, a block at a time; a
// failed read is raised when the bytes before it are used up.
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

// Every byte up to the end.
std::string drain(InputChannel& ch) {
  std::string bytes;
  for (int byte = 0;;) {
    EXPECT_LE(ch.buffered().size(), size_t{kReadBlockSize});
    if ((byte = ch.nextByte()) == kEndOfData) return bytes;
    bytes.push_back(static_cast<char>(byte));
  }
}

TEST(InputChannel, BytesComeInOrderAcrossTheBlocks) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 3000; ++i) bytes += std::to_string(i * 37) + ",Player " + std::to_string(i) + "\r\n";
  dir.write("F", bytes);
  InputChannel ch(openFile(dir, "F"));
  EXPECT_EQ(drain(ch), bytes);
  EXPECT_TRUE(ch.endReached());
  EXPECT_EQ(ch.nextByte(), kEndOfData);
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

TEST(InputChannel, AFailedReadIsRaisedWhenTheBytesBeforeItAreUsed) {
  TempDir dir;
  dir.write("F", std::string(kReadBlockSize, 'x') + "5,Bo");
  InputChannel ch(openFile(dir, "F"));
  EXPECT_EQ(ch.nextByte(), 'x');
  // The file's handle is now a directory's, so the next read fails.
  const int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  ASSERT_EQ(::dup2(directory, ch.fileHandle()), ch.fileHandle());
  ::close(directory);
  for (size_t i = 1; i < kReadBlockSize; ++i) EXPECT_EQ(ch.nextByte(), 'x');
  try {
    ch.nextByte();
    ADD_FAILURE() << "no failure";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code, readFailureCode(EISDIR));
  }
}

}  // namespace
}  // namespace ranker::testing
