// Opening real files that are missing, hidden behind a missing directory,
// directories, unreadable or unusual, and the run error each one gives.
#include "input/open_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "errors/run_error.h"
#include "input/field_reader.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// Gives the code of the RunError that openForInput throws for a name under dir, or 0 when the open
// succeeds; closeAll runs only on that success path.
int openCode(const TempDir& dir, std::string_view name) {
  FieldReader reader(dir.fd());
  try {
    openForInput(reader, name, 1);
  } catch (const RunError& e) {
    return e.code;
  }
  closeAll(reader);
  return 0;
}

TEST(OpenFailure, MissingFileAndMissingDirectory) {
  TempDir dir;
  EXPECT_EQ(openCode(dir, "WINNERS.VXM"), 53);
  // The parent directory decides the code: a missing last component gives 53, a missing or
  // non-directory parent gives 76.
  EXPECT_EQ(openCode(dir, "NOWHERE/WINNERS.VXM"), 76);
  dir.write("PLAIN", "x");
  EXPECT_EQ(openCode(dir, "PLAIN/WINNERS.VXM"), 76);  // a file where a directory should be
}

TEST(OpenFailure, DirectoryInPlaceOfTheFile) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("WINNERS.VXM").c_str(), 0755), 0);
  // A plain read-only open() of a directory succeeds, so getting 75 here takes more than that
  // call's errno.
  EXPECT_EQ(openCode(dir, "WINNERS.VXM"), 75);
}

// The open of a FIFO that no one writes yet returns at once; its reads wait
// for the writer that comes later, and end when that writer is done.
TEST(OpenFailure, FifoWithoutWriterDoesNotHangItsOpenAndWaitsForTheWriter) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("F").c_str(), 0644), 0);
  FieldReader reader(dir.fd());
  openForInput(reader, "F", 1);
  std::jthread writer([&] {  // joined however the test ends
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int fd = ::open(dir.file("F").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)!::write(fd, "150,Alice\r\n", 11);
    ::close(fd);
  });
  EXPECT_FALSE(atEndOfFile(reader, 1));
  beginRead(reader, 1);
  EXPECT_EQ(readStringField(reader), "150");
  EXPECT_EQ(readStringField(reader), "Alice");
  endRead(reader);
  EXPECT_TRUE(atEndOfFile(reader, 1));
  closeAll(reader);
}

// A writer that comes and goes without writing leaves an empty file.
TEST(OpenFailure, FifoWhoseWriterWritesNothingIsAnEmptyFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("F").c_str(), 0644), 0);
  FieldReader reader(dir.fd());
  openForInput(reader, "F", 1);
  const int fd = ::open(dir.file("F").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_TRUE(atEndOfFile(reader, 1));
  closeAll(reader);
}

TEST(OpenFailure, SymlinkLoopIsFileNotFound) {
  TempDir dir;
  // The link names itself, so resolving it can never reach a file.
  ASSERT_EQ(::symlink("LOOP", dir.file("LOOP").c_str()), 0);
  EXPECT_EQ(openCode(dir, "LOOP"), 53);
}

// Root may read anything, so the check runs in a child that has dropped
// to the unprivileged user "nobody".
TEST(OpenFailure, FileTheUserMayNotRead) {
  TempDir dir;
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  // The child must be able to search the directory, so that the refusal comes from the file's own
  // mode 0.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.file("WINNERS.VXM").c_str(), 0), 0);
  if (::geteuid() != 0) {
    EXPECT_EQ(openCode(dir, "WINNERS.VXM"), 75);
    return;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first, since setgid would be refused once the root user is given up. Status
    // 200 marks a failed drop, apart from the expected 75, and _exit keeps the child from running
    // the parent's destructors and exit handlers.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(200);
    ::_exit(openCode(dir, "WINNERS.VXM"));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 200) GTEST_SKIP() << "cannot drop to an unprivileged user here";
  EXPECT_EQ(WEXITSTATUS(status), 75);
}

TEST(OpenFailure, MappingTable) {
  EXPECT_EQ(openFailureCode(ENOENT, true), 53);
  // The flag turns the same ENOENT from 53 into 76, while ENOTDIR gives 76 even with the flag
  // true.
  EXPECT_EQ(openFailureCode(ENOENT, false), 76);
  EXPECT_EQ(openFailureCode(ENOTDIR, true), 76);
  EXPECT_EQ(openFailureCode(EACCES, true), 75);
  EXPECT_EQ(openFailureCode(EPERM, true), 75);
  EXPECT_EQ(openFailureCode(ETXTBSY, true), 70);
  EXPECT_EQ(openFailureCode(EAGAIN, true), 70);
  EXPECT_EQ(openFailureCode(EIO, true), 57);
  EXPECT_EQ(openFailureCode(ENXIO, true), 68);
  EXPECT_EQ(openFailureCode(EMFILE, true), 53);
  EXPECT_EQ(readFailureCode(EIO), 57);
  EXPECT_EQ(readFailureCode(EISDIR), 75);
}

}  // namespace
}  // namespace ranker::testing
