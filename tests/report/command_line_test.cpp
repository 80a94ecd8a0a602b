// The two command lines that ask for something other than the report, and
// the ones that look like them but are ignored.
#include "report/command_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "report/process.h"
#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

struct RequestCase {
  const char* name;
  std::vector<const char*> arguments;
  CommandLineRequest request;
};

TEST(CommandLine, OnlyExactlyOneKnownArgumentIsARequest) {
  const RequestCase cases[] = {
      {"NoArguments", {}, CommandLineRequest::report},
      {"Help", {"--help"}, CommandLineRequest::usage},
      {"Version", {"--version"}, CommandLineRequest::version},
      {"HelpWithAnotherArgument", {"--help", "x"}, CommandLineRequest::report},
      {"ArgumentBeforeHelp", {"x", "--help"}, CommandLineRequest::report},
      {"HelpTwice", {"--help", "--help"}, CommandLineRequest::report},
      {"ShortOption", {"-h"}, CommandLineRequest::report},
      {"ShortVersion", {"-V"}, CommandLineRequest::report},
      {"OtherWord", {"foo"}, CommandLineRequest::report},
      {"UpperCase", {"--HELP"}, CommandLineRequest::report},
      {"Abbreviated", {"--hel"}, CommandLineRequest::report},
      {"WithValue", {"--help=1"}, CommandLineRequest::report},
      {"Empty", {""}, CommandLineRequest::report},
  };
  for (const RequestCase& c : cases) EXPECT_EQ(requestOf(c.arguments), c.request) << c.name;
}

TEST(CommandLine, VersionTextNamesTheProgramAndTheBuildVersion) {
  EXPECT_EQ(requestText(CommandLineRequest::version), "ranker " RANKER_VERSION "\n");
  EXPECT_EQ(requestText(CommandLineRequest::report), "");
}

TEST(CommandLine, UsageTextPointsToTheManualPageAndEndsInALineEnd) {
  const std::string usage = requestText(CommandLineRequest::usage);
  EXPECT_EQ(usage.substr(0, 14), "Usage: ranker\n");
  EXPECT_NE(usage.find("VXM.CFG"), std::string::npos);
  EXPECT_NE(usage.find("WINNERS.VXM"), std::string::npos);
  EXPECT_NE(usage.find("man ranker"), std::string::npos);
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_EQ(usage.find('\r'), std::string::npos);
  // "/?" is a name like any other here.
  EXPECT_EQ(requestOf(std::vector<const char*>{"/?"}), CommandLineRequest::report);
}

// A request is answered on the sink alone: the game files are not read and
// the console is not asked, even in a game directory on a terminal.
TEST(CommandLine, RequestTouchesNeitherFilesNorConsole) {
  for (CommandLineRequest request : {CommandLineRequest::usage, CommandLineRequest::version}) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    dir.write("WINNERS.VXM", "150,Alice\r\n");
    bool probed = false;
    std::string out;
    ProcessSetup setup;
    setup.request = request;
    setup.directoryFd = dir.fd();
    setup.probeConsole = [&probed] {
      probed = true;
      TerminalFacts facts;
      facts.stdoutIsTerminal = true;
      return facts;
    };
    setup.sink = [&out](std::string_view bytes) {
      out.append(bytes);
      return 0;
    };
    EXPECT_EQ(runRankerProcess(std::move(setup)), 0);
    EXPECT_EQ(out, requestText(request));
    EXPECT_FALSE(probed);
  }
}

TEST(CommandLineBinary, HelpAndVersionOutsideAGameDirectory) {
  TempDir dir;
  BinaryResult help = runBinaryIn(dir.path(), nullptr, 60, RANKER_BINARY, {"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.out, requestText(CommandLineRequest::usage));
  BinaryResult version = runBinaryIn(dir.path(), nullptr, 60, RANKER_BINARY, {"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, "ranker " RANKER_VERSION "\n");
}

TEST(CommandLineBinary, OtherCommandLinesPrintTheReport) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  const std::string report = runBinaryIn(dir.path()).out;
  ASSERT_NE(report.find("Alice             150    Colonel\r\n"), std::string::npos);
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"--help", "x"}, {"-h"}, {"foo"}, {"--version", "--help"}}) {
    BinaryResult r = runBinaryIn(dir.path(), nullptr, 60, RANKER_BINARY, arguments);
    EXPECT_EQ(r.exitStatus, 0) << arguments[0];
    EXPECT_EQ(r.out, report) << arguments[0];
  }
}

// On a terminal "--help" writes its text and nothing else: no clearing, no
// cursor query, no control sequence at all.
TEST(CommandLineBinary, HelpOnATerminalLeavesTheScreenAlone) {
  TempDir dir;
  const TerminalRun run = runOnTerminal(dir.path(), {"--help"});
  EXPECT_EQ(run.exitStatus, 0);
  // The terminal turns each LF into CR LF on the way out.
  std::string expected;
  for (char c : requestText(CommandLineRequest::usage)) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace ranker::testing
