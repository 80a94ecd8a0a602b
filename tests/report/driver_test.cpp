/*
 * Runs the ranking report on temporary folders holding VXM.CFG, WINNERS.VXM, both or neither, and
 * checks what it prints. The shared table of cases goes through twice, once inside the test
 * process and once through the program's binary, against the same expected bytes, so the two
 * cannot drift apart. The other tests cover the normal return, a huge score and screen clearing.
 * The first of these drives the program by hand: set up the printer, run, then flush.
 */
#include "report/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// A file the case lacks is left out rather than written empty, since the report treats a missing
// file and an empty one differently.
void writeCase(const TempDir& dir, const RunCase& c) {
  if (c.hasConfig) dir.write("VXM.CFG", c.config);
  if (c.hasWinners) dir.write("WINNERS.VXM", c.winners);
}

class InProcessRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(InProcessRun, PrintsTheExpectedBytes) {
  TempDir dir;
  writeCase(dir, GetParam());
  RunResult r = runInProcess(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, GetParam().expected);
}

// The case's name becomes part of the test's name, so names in the table must be unique and use
// only characters googletest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, InProcessRun, ::testing::ValuesIn(runCases()),
                         [](const auto& info) { return info.param.name; });

class BinaryRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(BinaryRun, PrintsTheExpectedBytes) {
  TempDir dir;
  writeCase(dir, GetParam());
  RunResult r = runBinary(dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BinaryRun, ::testing::ValuesIn(runCases()),
                         [](const auto& info) { return info.param.name; });

// A report that succeeds ends by returning: nothing is thrown (a first throw
// costs the unwinder's set-up, millions of instructions in a static binary).
TEST(Driver, TheNormalEndReturnsWithoutThrowing) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  auto program = std::make_unique<Program>(dir.fd());
  std::string out;
  PrinterSetup setup;
  setup.sink = [&out](std::string_view bytes) {
    out.append(bytes);
    return 0;
  };
  initializePrinter(program->rt.printer, std::move(setup));
  EXPECT_NO_THROW(runRanker(*program));
  // Printed bytes may still be in the printer's buffer when the run returns, so the search comes
  // after the flush.
  flushOutput(program->rt.printer);
  EXPECT_NE(out.find("Alice             150    Colonel\r\n"), std::string::npos);
}

TEST(Driver, StarCountBeyondTwoToTheTwentyFourEndsAfter16777216Stars) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("1"));
  dir.write("WINNERS.VXM", "1E30,Emperor\r\n");
  RunResult r = runInProcess(dir);
  EXPECT_EQ(r.status, 0);
  // 16777216 is 2^24, where adding 1 to a single-precision number stops changing it: 16777217
  // rounds back to 16777216.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '*'), 16777216);
  EXPECT_NE(r.out.find(" 1E+30  1E+30 Star General *"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 3), "*\r\n");
}

TEST(Driver, OnTheDisplayTheScreenIsClearedOnlyOnceTheWinnersFileIsOpen) {
  TerminalFacts console;
  console.stdoutIsTerminal = true;
  console.startRow = 5;
  console.utf8 = true;
  {
    TempDir dir;
    RunResult r = runInProcess(dir, console);
    EXPECT_EQ(r.out.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(r.out.find("VXM.CFG Not Found"), std::string::npos);
  }
  {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    RunResult r = runInProcess(dir, console);
    EXPECT_EQ(r.out.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(r.out.find("NO RANKINGS"), std::string::npos);
  }
  {
    // An empty winners file is enough: opening it clears the screen, with no record to print.
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    dir.write("WINNERS.VXM", "");
    RunResult r = runInProcess(dir, console);
    EXPECT_NE(r.out.find("\x1b[2J"), std::string::npos);
  }
}

}  // namespace
}  // namespace ranker::testing
