/*
 * Runs small bodies under runWithErrorRoutes and checks where each error ends up: in the installed
 * handler, or in the untrapped-error report. Harness supplies the run context, with a sink that
 * gathers output and can be told to fail, and hooks that log the end-of-run steps in one event
 * list. A test sets up its route, steps and failures first, then calls run, and compares status,
 * bytes and events afterwards. In these in-process tests an error still gives status 0, so the
 * bytes and events tell the outcomes apart. The last test starts the real binary on a pipe with no
 * reader.
 */
#include "run/error_routes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "errors/run_error.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// A run context on redirected output (or a display), collecting what is written.
struct EndlessWriting {};

// The sink and hooks capture this, so a Harness must stay where it was built for as long as its
// context is in use.
struct Harness {
  std::string out;
  std::vector<std::string> events;
  int failures = 0;  // so many of the next writes fail with EIO
  // Counts attempts, failed ones included, so a test can bound the retries.
  int writes = 0;
  std::unique_ptr<RunContext> rt = std::make_unique<RunContext>();

  explicit Harness(bool display = false, bool stdinConsole = false) {
    PrinterSetup setup;
    setup.outputRedirected = !display;
    setup.sink = [this](std::string_view bytes) {
      // A run that keeps retrying a dead device would never return; past this cap the throw breaks
      // the loop.
      if (++writes > 10000) throw EndlessWriting{};
      // A failed write adds nothing to out, so lost bytes show up as missing from the compared
      // output.
      if (failures > 0) {
        --failures;
        return EIO;
      }
      out.append(bytes);
      return 0;
    };
    initializePrinter(rt->printer, std::move(setup));
    rt->console.stdinIsConsole = stdinConsole;
    rt->console.stdoutIsConsole = display;
    // Only logs and returns at once, so a test that reaches the prompt does not block.
    rt->console.waitForKey = [this] { events.push_back("key"); };
    rt->console.releasePlatform = [this] { events.push_back("release"); };
    // Stands for a program's own termination step; its place before "release" in the events shows
    // that such steps run while the platform is still held.
    addTerminationStep(*rt, [this] { events.push_back("close"); });
  }
  int run(const std::function<void()>& body) { return runWithErrorRoutes(*rt, body); }
};

// What installPrintingRoute's handler leaves when nothing was printed before it.
const std::string kRoutedMessage = "routed\r\n";

// The handler keeps a reference to h and leaves through endProgram, so a routed run also logs
// "close" and "release".
void installPrintingRoute(Harness& h) {
  installErrorRoute(*h.rt, [&h] {
    printLine(h.rt->printer, "routed");
    endProgram(*h.rt);
  });
}

TEST(ErrorRoutes, RoutedErrorRunsTheHandlerAndEndsWithStatusZero) {
  Harness h;
  installPrintingRoute(h);
  bool continued = false;
  int status = h.run([&] {
    // No line end here: "routed" must follow on the same line, which shows that output gathered
    // before the raise comes out ahead of the handler's.
    printItem(h.rt->printer, "before ");
    raiseRunError(62);
    // Reached only if raiseRunError returned to the body.
    continued = true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(continued);
  EXPECT_EQ(h.out, "before routed\r\n");
  EXPECT_EQ(h.events, (std::vector<std::string>{"close", "release"}));
}

// The terminal has gone while a handler writes: its write fails, the
// untrapped-error report that follows fails too, and the run ends, however
// many bytes the renderer would add to each new attempt.
TEST(ErrorRoutes, OutputFailingForEverWhileAHandlerWritesOnTheDisplayEndsTheRun) {
  for (bool stdinConsole : {false, true}) {
    Harness h(true, stdinConsole);
    installErrorRoute(*h.rt, [&h] {
      printLine(h.rt->printer, "NO RANKINGS");
      flushOutput(h.rt->printer);  // as when the gathered bytes reach the threshold
      endProgram(*h.rt);
    });
    // Far more than the sink's cap of 10000 calls, so no write in this test succeeds.
    h.failures = 1 << 30;
    // Starts at a value that the check for 0 rejects, in case run throws and assigns nothing.
    int status = -1;
    EXPECT_NO_THROW(status = h.run([&] {
      printLine(h.rt->printer, "a row");
      raiseRunError(62);
    }));
    EXPECT_EQ(status, 0);
    // Much tighter than the sink's cap: the run has to give up after a few attempts, not merely
    // end.
    EXPECT_LT(h.writes, 20);
    // The prompt follows the report when standard input is the console too.
    const std::vector<std::string> expected = stdinConsole ? std::vector<std::string>{"close", "key", "release"}
                                                           : std::vector<std::string>{"close", "release"};
    EXPECT_EQ(h.events, expected);
  }
}

TEST(ErrorRoutes, DeviceFailureOnBytesPrintedBeforeARaiseGoesToTheSameRoute) {
  Harness h;
  installPrintingRoute(h);
  // Only the first write fails, the one carrying "lost"; the handler's own output then gets
  // through.
  h.failures = 1;
  h.run([&] {
    printItem(h.rt->printer, "lost");
    raiseRunError(62);  // the gathered "lost" fails on its way out: routed all the same
  });
  EXPECT_EQ(h.out, "routed\r\n");
  EXPECT_EQ(h.events, (std::vector<std::string>{"close", "release"}));
}

TEST(ErrorRoutes, DeviceFailureOnBytesPrintedUnderAReplacedRouteGoesToThatRoute) {
  Harness h;
  installErrorRoute(*h.rt, [&h] {
    printLine(h.rt->printer, "first route");
    endProgram(*h.rt);
  });
  h.failures = 1;
  h.run([&] {
    printItem(h.rt->printer, "lost");
    installPrintingRoute(h);
    raiseRunError(62);
  });
  // The bytes belong to the route in force when they were printed. Had the failure gone to the
  // newer route, or had the raise of 62 been reached, the output would say "routed".
  EXPECT_EQ(h.out, "first route\r\n");  // on the line that "lost" began
}

TEST(ErrorRoutes, InstallingReplacesTheRoute) {
  Harness h;
  installErrorRoute(*h.rt, [&h] {
    printLine(h.rt->printer, "first");
    endProgram(*h.rt);
  });
  installPrintingRoute(h);
  h.run([] { raiseRunError(53); });
  EXPECT_EQ(h.out, kRoutedMessage);
}

// With route set, a printing handler is installed and must be passed over: its "routed" would
// spoil the exact comparison.
struct UnroutedCase {
  const char* name;
  std::uint16_t code;
  bool route;
  std::string expected;
};

class UnroutedErrors : public ::testing::TestWithParam<UnroutedCase> {};

TEST_P(UnroutedErrors, GiveTheUntrappedReport) {
  const UnroutedCase& c = GetParam();
  Harness h;
  if (c.route) installPrintingRoute(h);
  // Both halves print as four hexadecimal digits, so these values read 000C:0102.
  h.rt->errors.statement = StatementLocation{0x000C, 0x0102};
  EXPECT_EQ(h.run([&] { raiseRunError(c.code); }), 0);
  EXPECT_EQ(h.out, c.expected);
  EXPECT_EQ(h.events, (std::vector<std::string>{"close", "release"}));
}

// The code is not cut to its low byte: 0x0100 has low byte 0, yet prints a different text from
// code 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnroutedErrors,
    ::testing::Values(
        UnroutedCase{"NoRoute", 11, false,
                     "\r\nDivision by zero in line No line number in module RANKER   at address 000C:0102\r\n"},
        UnroutedCase{"CodeZero", 0, true,
                     "\r\nUnprintable error in line No line number in module RANKER   at address 000C:0102\r\n"},
        UnroutedCase{"FatalCode", 0x0100, true,
                     "\r\nString space corrupt in line No line number in module RANKER   at address 000C:0102\r\n"},
        UnroutedCase{"CodeAbove255", 300, true,
                     "\r\nUnprintable error in line No line number in module RANKER   at address 000C:0102\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A statement begun more often than four hexadecimal digits count shows FFFF.
TEST(ErrorRoutes, TheUntrappedReportHoldsTheRepeatAtFFFF) {
  // Cutting the count to 16 bits would show 0x10000 as 0000 and 4000000000 (0xEE6B2800) as 2800;
  // both must stay at FFFF.
  for (const auto& [repeat, shown] : {std::pair<std::uint32_t, const char*>{0xFFFE, "0C06:FFFE"},
                                      {0xFFFF, "0C06:FFFF"},
                                      {0x10000, "0C06:FFFF"},
                                      {4000000000u, "0C06:FFFF"}}) {
    Harness h;
    h.rt->errors.statement = StatementLocation{0x0C06, repeat};
    EXPECT_EQ(h.run([&] { raiseRunError(11); }), 0);
    EXPECT_EQ(h.out, std::string("\r\nDivision by zero in line No line number in module RANKER   at address ") + shown +
                         "\r\n");
  }
}

TEST(ErrorRoutes, ErrorInsideAHandlerIsReportedNotRoutedAgain) {
  Harness h;
  int handlerRuns = 0;
  installErrorRoute(*h.rt, [&] {
    ++handlerRuns;
    // Moves the location on, so the report must name the statement current inside the handler.
    h.rt->errors.statement = StatementLocation{0x0011, 0x0001};
    printItem(h.rt->printer, "partial");
    raiseRunError(57);
  });
  EXPECT_EQ(h.run([] { raiseRunError(62); }), 0);
  EXPECT_EQ(handlerRuns, 1);
  // The report's leading line break ends the partial line; no blank line is added between them.
  EXPECT_EQ(h.out, "partial\r\nDevice I/O error in line No line number in module RANKER   at address 0011:0001\r\n");
  EXPECT_EQ(h.events, (std::vector<std::string>{"close", "release"}));
}

TEST(ErrorRoutes, ErrorResetStepsRunOnEveryRaiseInOrder) {
  Harness h;
  addErrorResetStep(*h.rt, [&] { h.events.push_back("reset1"); });
  addErrorResetStep(*h.rt, [&] { h.events.push_back("reset2"); });
  installPrintingRoute(h);
  h.run([] { raiseRunError(5); });
  // The resets come in the order they were added, and before any termination step.
  EXPECT_EQ(h.events, (std::vector<std::string>{"reset1", "reset2", "close", "release"}));
}

TEST(ErrorRoutes, NormalEndWritesNothingAndRunsTerminationSteps) {
  Harness h;
  // Installed so that an end wrongly treated as an error would print "routed".
  installPrintingRoute(h);
  EXPECT_EQ(h.run([&] { endProgram(*h.rt); }), 0);
  EXPECT_EQ(h.out, "");
  EXPECT_EQ(h.events, (std::vector<std::string>{"close", "release"}));
}

// The normal end: the body returns, and the program ends as endProgram ends it.
TEST(ErrorRoutes, ABodyThatReturnsEndsTheProgramAsEndProgramDoes) {
  Harness h;
  installPrintingRoute(h);
  EXPECT_EQ(h.run([&] { printLine(h.rt->printer, "last"); }), 0);
  EXPECT_EQ(h.out, "last\r\n");
  EXPECT_EQ(h.events, (std::vector<std::string>{"close", "release"}));
}

TEST(ErrorRoutes, AFailingTerminationStepIsReportedOnceAndTheRunStillEnds) {
  Harness h;
  addTerminationStep(*h.rt, [] { raiseRunError(75); });
  EXPECT_EQ(h.run([&] { endProgram(*h.rt); }), 0);
  EXPECT_EQ(h.out, "\r\nPath/File access error in line No line number in module RANKER   at address 0000:0000\r\n");
  // The same failing step, reached by returning from the body instead of calling endProgram, must
  // give the same bytes.
  Harness returning;
  addTerminationStep(*returning.rt, [] { raiseRunError(75); });
  EXPECT_EQ(returning.run([] {}), 0);
  EXPECT_EQ(returning.out, h.out);
}

TEST(ErrorRoutes, OutOfMemoryIsARunError) {
  Harness h;
  installPrintingRoute(h);
  // Thrown as a plain C++ exception, not through raiseRunError, and must still reach the handler.
  EXPECT_EQ(h.run([] { throw std::bad_alloc(); }), 0);
  EXPECT_EQ(h.out, kRoutedMessage);
}

TEST(EndOfRunPrompt, OnlyAfterAnUntrappedErrorWithBothStreamsOnTheConsole) {
  const std::string report = "\r\nOverflow in line No line number in module RANKER   at address 0000:0000\r\n";
  struct Case {
    bool display, stdinConsole, routed;
    bool prompt;
  };
  // The first case meets all three conditions; each of the others breaks just one: output
  // redirected, input not the console, or the error routed.
  for (const Case& c : {Case{true, true, false, true}, Case{false, true, false, false}, Case{true, false, false, false},
                        Case{true, true, true, false}}) {
    Harness h(c.display, c.stdinConsole);
    if (c.routed) installPrintingRoute(h);
    h.run([] { raiseRunError(6); });
    const bool prompted = h.out.find("\r\nHit any key to return to system") != std::string::npos;
    EXPECT_EQ(prompted, c.prompt) << c.display << c.stdinConsole << c.routed;
    if (c.prompt) {
      EXPECT_EQ(h.events, (std::vector<std::string>{"close", "key", "release"}));
      // The prompt with its two line breaks is 35 bytes (2 + 31 + 2). Only the tail is compared,
      // so whatever the display was sent before the report does not matter.
      EXPECT_EQ(h.out.substr(h.out.size() - report.size() - 35), report + "\r\nHit any key to return to system\r\n");
    }
  }
}

TEST(RealProcess, PipeWhoseReaderHasGoneEndsWithStatusZero) {
  TempDir dir;
  std::string cfg;
  // 24 filler fields put the 10 in the 25th, the points per rank.
  for (int i = 0; i < 24; ++i) cfg += "x\r\n";
  dir.write("VXM.CFG", cfg + "10\r\n");
  std::string winners;
  for (int i = 0; i < 20000; ++i) winners += "150,Somebody\r\n";
  dir.write("WINNERS.VXM", winners);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // the reader is gone before anything is written
  pid_t pid = ::fork();
  if (pid == 0) {
    // 126 here and 127 after a failed exec differ from 0, so a child that never ran the program
    // cannot pass.
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::dup2(fds[1], 1);
    // With standard input off the console, no end-of-run prompt can wait for a key.
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::execl(RANKER_BINARY, "ranker", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Writing to a pipe without a reader raises SIGPIPE, which kills a process by default; the
  // program has to end by itself instead.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace ranker::testing
