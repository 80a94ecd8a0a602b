// The real binary when its standard output fails, blocks, vanishes or is one
// of its own data files, and under tight memory limits: every run ends, with
// status 0, and loses nothing that could have been written.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

const std::string kNoRankings = "\r\nNO RANKINGS\r\n";

std::string manyRecords(int n) {
  std::string w;
  for (int i = 1; i <= n; ++i) w += std::to_string(i % 3000) + ",Player number " + std::to_string(i) + "\r\n";
  return w;
}

void expectCleanExit(const BinaryResult& r) {
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitStatus, 0);
}

// Writes to standard output fail as RANKER_FAIL_WRITES says (fail_writes_preload.cpp).
std::function<void()> failingWrites(const char* rule) {
  return [rule] {
    ::setenv("LD_PRELOAD", RANKER_FAIL_WRITES_LIBRARY, 1);
    ::setenv("RANKER_FAIL_WRITES", rule, 1);
    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
  };
}

TEST(FaultRuns, DeviceFailureOnTheFirstWriteGoesToTheWinnersRoute) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n200,Bob\r\n");
  BinaryResult r = runBinaryIn(dir.path(), failingWrites("1"));
  expectCleanExit(r);
  EXPECT_EQ(r.out, kNoRankings);
}

TEST(FaultRuns, DeviceFailureOnALaterWriteEndsTheOutputWithTheWinnersRoute) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", manyRecords(30000));
  const BinaryResult whole = runBinaryIn(dir.path());
  BinaryResult r = runBinaryIn(dir.path(), failingWrites("2"));
  expectCleanExit(r);
  ASSERT_GT(r.out.size(), kNoRankings.size());
  EXPECT_LT(r.out.size(), whole.out.size());
  EXPECT_EQ(r.out.substr(r.out.size() - kNoRankings.size()), kNoRankings);
  EXPECT_EQ(r.out.find("Device"), std::string::npos) << "an untrapped-error report";
}

TEST(FaultRuns, DeviceFailingForEverEndsTheRun) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", manyRecords(30000));
  BinaryResult r = runBinaryIn(dir.path(), failingWrites("1-"), 30);
  expectCleanExit(r);
  EXPECT_EQ(r.out, "");
}

// A parent that set O_NONBLOCK on the pipe it reads, and reads slowly.
TEST(FaultRuns, NonBlockingPipeWithASlowReaderGetsEveryByte) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", manyRecords(20000));
  const BinaryResult whole = runBinaryIn(dir.path());
  ASSERT_GT(whole.out.size(), 200000u);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  std::thread reader([&] {
    char buffer[8192];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
  });
  BinaryResult r = runBinaryIn(dir.path(), [&] {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::fcntl(1, F_SETFL, ::fcntl(1, F_GETFL) | O_NONBLOCK);
  });
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  expectCleanExit(r);
  EXPECT_EQ(received.size(), whole.out.size());
  EXPECT_TRUE(received == whole.out);
}

// `ranker >> WINNERS.VXM` and `ranker >> VXM.CFG`: the data files keep their
// bytes, and the run ends at once. The file size limit only bounds a run
// that would read its own rows back.
TEST(FaultRuns, OutputAppendedToADataFileLeavesTheFileAsItWas) {
  for (const char* name : {"WINNERS.VXM", "VXM.CFG"}) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    dir.write("WINNERS.VXM", "150,Alice\r\n200,Bob\r\n");
    const std::string before = readFile(dir.file(name));
    const std::string path = dir.file(name);
    BinaryResult r = runBinaryIn(
        dir.path(),
        [path] {
          const int out = ::open(path.c_str(), O_WRONLY | O_APPEND);
          ::dup2(out, 1);
          ::close(out);
          const rlimit size{1 << 20, 1 << 20};
          ::setrlimit(RLIMIT_FSIZE, &size);
        },
        30);
    expectCleanExit(r);
    EXPECT_EQ(readFile(path), before) << name;
  }
}

// Every address-space limit from below what the dynamic loader needs to well
// above what a run needs: the binary does not start (the loader's exit status
// 127), or prints the whole report, or CR LF "Out of memory" CR LF; never a
// signal, never a word on standard error once it has started.
TEST(FaultRuns, EveryAddressSpaceLimitGivesTheReportOrOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
#else
  TempDir dir;
  dir.write("VXM.CFG", readFile(RANKER_SOURCE_DIR "/examples/game/VXM.CFG"));
  dir.write("WINNERS.VXM", readFile(RANKER_SOURCE_DIR "/examples/game/WINNERS.VXM"));
  const std::string report = runBinaryIn(dir.path()).out;
  ASSERT_GT(report.size(), 500u);
  const std::string errPath = dir.file(".stderr");
  int reports = 0;
  int outOfMemory = 0;
  for (long kib = 1024; kib <= 12 * 1024; kib += 16) {
    BinaryResult r = runBinaryIn(dir.path(), limitAddressSpace(kib, errPath), 30);
    ASSERT_FALSE(r.timedOut) << kib << " KiB";
    ASSERT_EQ(r.signal, 0) << kib << " KiB";
    if (r.exitStatus == 127 && r.out.empty()) continue;  // the loader could not start it
    ASSERT_EQ(r.exitStatus, 0) << kib << " KiB";
    EXPECT_EQ(readFile(errPath), "") << kib << " KiB";
    if (r.out == report) {
      ++reports;
    } else {
      ASSERT_EQ(r.out, "\r\nOut of memory\r\n") << kib << " KiB";
      ++outOfMemory;
    }
  }
  EXPECT_GT(reports, 0);
  EXPECT_GT(outOfMemory, 0) << "the sweep never met the start-up failure";
#endif
}

// The terminal goes away while the run waits for the winners file (a FIFO
// whose writer is slow); the rest of the run meets only failing writes.
TEST(FaultRuns, TerminalClosedMidRunEndsWithinSeconds) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  const std::string fifo = dir.file("WINNERS.VXM");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  int master = -1;
  // As under nohup: the run goes on without its terminal.
  const pid_t pid = startOnTerminal(dir.path(), master, {}, [] { std::signal(SIGHUP, SIG_IGN); });
  ASSERT_GE(pid, 0);
  // The run opens the FIFO once its cursor query is over; then its first
  // record arrives and the terminal goes away before the rest.
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "150,Alice\r\n", 11), 11);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::close(master);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(::write(writer, "\r\n", 2), 2);  // a record cut short: the winners route
  ::close(writer);
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "still running 10 s after the terminal went away";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace ranker::testing
