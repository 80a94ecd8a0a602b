// Whole runs whose standard output fails: every run ends with status 0, a
// device failure on buffered output is handled by the route that was
// installed when the bytes were printed, and nothing is written twice.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "report/process.h"
#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// Thrown by the sink when a run keeps writing long after it should have ended.
struct EndlessWriting {};

// Fails the writes whose numbers (from 1) `fails` says with `err`, keeps the
// bytes of the others.
struct ScriptedSink {
  explicit ScriptedSink(std::function<bool(int call)> f, int e = EIO) : fails(std::move(f)), err(e) {}

  std::function<bool(int call)> fails;
  int err;
  std::string delivered;
  int calls = 0;

  OutputSink sink() {
    return [this](std::string_view bytes) {
      if (++calls > 10000) throw EndlessWriting{};
      if (fails(calls)) return err;
      delivered.append(bytes);
      return 0;
    };
  }
};

int runWith(const TempDir& dir, ScriptedSink& out, bool onTerminal = false) {
  ProcessSetup setup;
  setup.directoryFd = dir.fd();
  setup.sink = out.sink();
  setup.console.stdoutIsTerminal = onTerminal;
  setup.console.stdinIsTerminal = onTerminal;
  return runRankerProcess(std::move(setup));
}

std::string manyRecords(int n) {
  std::string w;
  for (int i = 1; i <= n; ++i) w += std::to_string(i % 3000) + ",Player number " + std::to_string(i) + "\r\n";
  return w;
}

TEST(OutputFailures, DeviceFailureOnTheFirstWriteOfTheBufferedReportGoesToTheWinnersRoute) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n200,Bob\r\n");
  ScriptedSink out([](int call) { return call == 1; });
  EXPECT_EQ(runWith(dir, out), 0);
  EXPECT_EQ(out.delivered, "\r\nNO RANKINGS\r\n");
}

TEST(OutputFailures, DeviceFailureOnALaterWriteEndsTheReportThere) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", manyRecords(30000));
  ScriptedSink out([](int call) { return call == 2; });
  EXPECT_EQ(runWith(dir, out), 0);
  EXPECT_GT(out.calls, 2);
  const std::string tail = "\r\nNO RANKINGS\r\n";
  ASSERT_GE(out.delivered.size(), tail.size());
  EXPECT_EQ(out.delivered.substr(out.delivered.size() - tail.size()), tail);
  EXPECT_EQ(out.delivered.find("Device I/O error"), std::string::npos);
  // Nothing after the failure: the handler's lines are the last ones.
  EXPECT_EQ(out.delivered.find("NO RANKINGS"), out.delivered.size() - tail.size() + 2);
}

TEST(OutputFailures, FailuresThatAreNotDeviceFailuresLoseTheBytesAndGoOn) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  for (int err : {ENOSPC, EPIPE, EFBIG, EAGAIN}) {
    ScriptedSink out([](int call) { return call == 1; }, err);
    EXPECT_EQ(runWith(dir, out), 0);
    EXPECT_EQ(out.delivered, "") << err;
  }
}

// The terminal has gone: every write fails. The handler's message fails, the
// untrapped-error report that follows fails too, and the run ends.
TEST(OutputFailures, TerminalGoneDuringTheHandlerEndsTheRun) {
  for (bool hasWinners : {false, true}) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    if (hasWinners) dir.write("WINNERS.VXM", "150,Alice\r\n\r\n");
    ScriptedSink out([](int) { return true; });
    int status = -1;
    EXPECT_NO_THROW(status = runWith(dir, out, true)) << "the run kept writing";
    EXPECT_EQ(status, 0);
    EXPECT_LT(out.calls, 20);
  }
}

// Found by fuzzing the failure paths: the route's own message fails on the
// display. That is an error inside a handler, so the untrapped-error report
// follows, straight to the terminal with its own CR LF line ends.
TEST(OutputFailures, DeviceFailureOfTheConfigMessageOnTheDisplayGivesTheUntrappedReport) {
  TempDir dir;
  ScriptedSink out([](int call) { return call == 1; });
  EXPECT_EQ(runWith(dir, out, true), 0);
  EXPECT_EQ(out.delivered.find("VXM.CFG Not Found"), std::string::npos);
  EXPECT_EQ(out.delivered.substr(0, 2), "\r\n");
  EXPECT_NE(out.delivered.find("Device I/O error in line No line number in module RANKER   at address "),
            std::string::npos);
}

size_t openDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Found by fuzzing: a run left by an exception of the caller's own (the
// fuzz target's output cap, thrown by its sink) kept the winners file open.
TEST(OutputFailures, ARunLeftByTheCallersExceptionClosesItsFiles) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", manyRecords(30000));
  const size_t before = openDescriptors();
  for (int i = 0; i < 3; ++i) {
    ScriptedSink out([](int) { return false; });
    ProcessSetup setup;
    setup.directoryFd = dir.fd();
    setup.sink = [&out](std::string_view) -> int {
      if (out.calls++ == 1) throw EndlessWriting{};
      return 0;
    };
    EXPECT_THROW(runRankerProcess(std::move(setup)), EndlessWriting);
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST(OutputFailures, DeviceFailureForEverOnRedirectedOutputEndsTheRun) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", manyRecords(30000));
  ScriptedSink out([](int) { return true; });
  int status = -1;
  EXPECT_NO_THROW(status = runWith(dir, out)) << "the run kept writing";
  EXPECT_EQ(status, 0);
  EXPECT_LT(out.calls, 20);
}

}  // namespace
}  // namespace ranker::testing
