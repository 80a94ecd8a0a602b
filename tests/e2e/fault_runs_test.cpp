// The real binary on machines and files that fail in ordinary ways: every
// run ends with exit status 0, in bounded time and bounded memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

const std::string kHeader =
    crlfLines({"Vexmoor v1.6a Ranking Program", "By Maelgrin", "", "Player name       Points Rank",
               "~~~~~~~~~~~~~~~~~ ~~~~~~ ~~~~~~~~~~~~~~~~~~~~~~~"});
const std::string kAliceRow = "Alice             150    Colonel\r\n";

void expectCleanExit(const BinaryResult& r) {
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitStatus, 0);
}

TEST(FaultRuns, StandardOutputIsAFullDevice) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  expectCleanExit(runBinaryIn(dir.path(), [] {
    int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, 1);
  }));
}

TEST(FaultRuns, StandardOutputClosed) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  expectCleanExit(runBinaryIn(dir.path(), [] { ::close(1); }));
}

TEST(FaultRuns, StandardInputClosed) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  BinaryResult r = runBinaryIn(dir.path(), [] { ::close(0); });
  expectCleanExit(r);
  EXPECT_EQ(r.out, kHeader + kAliceRow);
}

// A FIFO as the winners file whose writer opens it only after the run has
// started (as with `gen > WINNERS.VXM & ranker`): the run waits for the
// writer and prints its records, every time; the writer never finds the
// FIFO without a reader.
TEST(FaultRuns, AFifoWhoseWriterComesLaterIsWaitedFor) {
  for (int run = 0; run < 20; ++run) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    const std::string fifo = dir.file("WINNERS.VXM");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    bool wrote = false;
    std::atomic<bool> ended = false;
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Not blocking, so that a run that has already ended cannot hang it:
      // then no reader holds the FIFO and the open fails.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      int fd = -1;
      while ((fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO && !ended &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, 0);
      wrote = ::write(fd, "150,Alice\r\n", 11) == 11;
      ::close(fd);
    });
    const BinaryResult r = runBinaryIn(dir.path(), nullptr, 20);
    ended = true;
    writer.join();
    expectCleanExit(r);
    EXPECT_TRUE(wrote) << "run " << run << ": the writer found no reader";
    ASSERT_EQ(r.out, kHeader + kAliceRow) << "run " << run;
  }
}

TEST(FaultRuns, DataFilesThatAreDirectories) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("VXM.CFG").c_str(), 0755), 0);
  BinaryResult r = runBinaryIn(dir.path());
  expectCleanExit(r);
  EXPECT_EQ(r.out, "VXM.CFG Not Found\r\n");

  TempDir other;
  other.write("VXM.CFG", configWith("10"));
  ASSERT_EQ(::mkdir(other.file("WINNERS.VXM").c_str(), 0755), 0);
  r = runBinaryIn(other.path());
  expectCleanExit(r);
  EXPECT_EQ(r.out, "\r\nNO RANKINGS\r\n");
}

TEST(FaultRuns, CurrentDirectoryDeleted) {
  TempDir dir;
  const std::string gone = dir.file("gone");
  const std::string outPath = dir.file("out");
  BinaryResult r = runBinaryIn(dir.path(), [&] {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(out, 1);
    if (::mkdir(gone.c_str(), 0755) != 0 || ::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) ::_exit(125);
  });
  expectCleanExit(r);
  EXPECT_EQ(readFile(outPath), "VXM.CFG Not Found\r\n");
}

TEST(FaultRuns, UnreadableFilesAsAnUnprivilegedUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the run as the user nobody";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  ASSERT_EQ(::chmod(dir.file("WINNERS.VXM").c_str(), 0), 0);
  // A copy of the binary that the user can reach wherever the build is.
  TempDir bin;
  ASSERT_EQ(::chmod(bin.path().c_str(), 0755), 0);
  std::filesystem::copy_file(RANKER_BINARY, bin.file("ranker"));
  ASSERT_EQ(::chmod(bin.file("ranker").c_str(), 0755), 0);
  auto asNobody = [] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
  };
  BinaryResult r = runBinaryIn(dir.path(), asNobody, 120, bin.file("ranker"));
  expectCleanExit(r);
  EXPECT_EQ(r.out, "\r\nNO RANKINGS\r\n");  // the open failed: nothing cleared, no header

  ASSERT_EQ(::chmod(dir.file("VXM.CFG").c_str(), 0), 0);
  r = runBinaryIn(dir.path(), asNobody, 120, bin.file("ranker"));
  expectCleanExit(r);
  EXPECT_EQ(r.out, "VXM.CFG Not Found\r\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// A child's environment of a small login shell's size (PATH and 1,000 bytes
// more, plus `padding` bytes) and a 16 KiB stack limit, which counts the
// environment too; `fixedPlace` turns off the kernel's random placement of
// the stack.
void smallStack(std::size_t padding, bool fixedPlace) {
  ::clearenv();
  ::setenv("PATH", "/usr/bin:/bin", 1);
  ::setenv("PADDING", std::string(1000 + padding, 'x').c_str(), 1);
  if (fixedPlace && ::personality(ADDR_NO_RANDOMIZE) == -1) ::_exit(125);
  const rlimit limit{16 * 1024, 16 * 1024};
  if (::setrlimit(RLIMIT_STACK, &limit) != 0) ::_exit(125);
}

// With the stack in its fixed place: the most padding with which the run of
// `arguments` in `dir` still prints `expected` under the 16 KiB limit, the
// room the run leaves in that stack.
std::size_t roomLeft(const TempDir& dir, const std::vector<std::string>& arguments, const std::string& expected) {
  auto fits = [&](std::size_t padding) {
    const BinaryResult r = runBinaryIn(
        dir.path(), [padding] { smallStack(padding, true); }, 120, RANKER_BINARY, arguments);
    return r.signal == 0 && r.exitStatus == 0 && r.out == expected;
  };
  std::size_t fitting = 0;
  std::size_t failing = 16 * 1024;
  if (!fits(fitting)) return 0;
  while (failing - fitting > 1) {
    const std::size_t middle = (fitting + failing) / 2;
    (fits(middle) ? fitting : failing) = middle;
  }
  return fitting;
}
#endif

// The whole run fits in a 16 KiB stack: the report, and a run that ends in
// a failure message (which raises, and unwinds its stack).
TEST(FaultRuns, ARunFitsInA16KiBStack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own frames need more stack";
#else
  TempDir report;
  report.write("VXM.CFG", configWith("10"));
  report.write("WINNERS.VXM", readFile(RANKER_SOURCE_DIR "/examples/game/WINNERS.VXM") + "9000,Z\r\n");
  TempDir notFound;
  const struct {
    const char* name;
    const TempDir& dir;
  } runs[] = {{"report", report}, {"VXM.CFG not found", notFound}};

  // The kernel puts the stack's top at a random offset below its first
  // page, up to 8 KiB: every run many times. A run whose frames are 2 KiB
  // too deep fails in about one of eight.
  for (const auto& run : runs) {
    const RunResult expected = runInProcess(run.dir);
    for (int i = 0; i < 60; ++i) {
      const BinaryResult r = runBinaryIn(run.dir.path(), [] { smallStack(0, false); });
      ASSERT_EQ(r.signal, 0) << run.name << ", run " << i;
      ASSERT_EQ(r.exitStatus, 0) << run.name << ", run " << i;
      ASSERT_EQ(r.out, expected.out) << run.name << ", run " << i;
    }
  }

  // Where the placement can be fixed, the worst one is measured instead of
  // drawn: the room a run leaves must hold the largest offset. And a run
  // needs no more stack than the dynamic linker's start-up of the program
  // (a static binary has none), which "--version" leaves as the deepest
  // part of its run (its longer command line costs it a little room).
  const int personality = ::personality(0xffffffff);
  if (personality == -1 || ::personality(static_cast<unsigned>(personality) | ADDR_NO_RANDOMIZE) == -1) {
    GTEST_SKIP() << "the stack's placement cannot be fixed here";
  }
  ::personality(static_cast<unsigned>(personality));
  constexpr std::size_t kLargestOffset = 8 * 1024 + 16;
  const std::size_t startUp = roomLeft(notFound, {"--version"}, "ranker " RANKER_VERSION "\n");
  for (const auto& run : runs) {
    const std::size_t room = roomLeft(run.dir, {}, runInProcess(run.dir).out);
    EXPECT_GE(room, kLargestOffset) << run.name;
#if !defined(RANKER_STATIC_BINARY)
    EXPECT_GE(room, startUp) << run.name << ": deeper than the start-up by " << startUp - room << " bytes";
#endif
  }
#endif
}

TEST(FaultRuns, GigabyteWinnersFileInFlatMemory) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  const BinaryResult small = runBinaryIn(dir.path());
  expectCleanExit(small);

  // A sparse gigabyte of NUL bytes, which the reader drops, before a record.
  const std::string path = dir.file("WINNERS.VXM");
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_EQ(::ftruncate(fd, 1L << 30), 0);
  ASSERT_EQ(::pwrite(fd, "150,Alice\r\n", 11, 1L << 30), 11);
  ::close(fd);
  const BinaryResult big = runBinaryIn(dir.path(), nullptr, 500);
  expectCleanExit(big);
  EXPECT_EQ(big.out, kHeader + kAliceRow);
  EXPECT_LT(big.maxRssKiB, small.maxRssKiB + 1024) << "memory grew with the file";
}

TEST(FaultRuns, FieldsAtAndBeyondTheLengthLimit) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150," + std::string(32766, 'N') + "\r\n");
  BinaryResult r = runBinaryIn(dir.path());
  expectCleanExit(r);
  EXPECT_EQ(r.out, kHeader + std::string(32766, 'N') + "\r\n" + std::string(17, ' ') + " 150    Colonel\r\n");

  dir.write("WINNERS.VXM", "150," + std::string(32767, 'N') + "\r\n");
  r = runBinaryIn(dir.path());
  expectCleanExit(r);
  EXPECT_EQ(r.out, kHeader + "\r\nNO RANKINGS\r\n");
}

TEST(FaultRuns, StarCountsOfTwoToTheTwentyFourAndAbove) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("1"));
  for (const char* points : {"16777231", "1E20", "3.4E38"}) {  // star counts 2^24, 1E20, 3.4E38
    dir.write("WINNERS.VXM", std::string(points) + ",Emperor\r\n");
    BinaryResult r = runBinaryIn(dir.path(), nullptr, 300);
    expectCleanExit(r);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '*'), 16777216) << points;
    EXPECT_EQ(r.out.substr(r.out.size() - 3), "*\r\n");
  }
}

}  // namespace
}  // namespace ranker::testing
