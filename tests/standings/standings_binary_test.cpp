// The real ranker-standings binary: the example game, what goes to
// standard error and the exit statuses, and a closed standard output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "standings/standings_process.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// Standard error into `dir`/.stderr.
std::function<void()> stderrInto(const TempDir& dir) {
  const std::string path = dir.file(".stderr");
  return [path] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    ::close(fd);
  };
}

TEST(StandingsBinary, WritesTheExampleAsInProcessAndSaysNothingElse) {
  TempDir dir;
  dir.write("VXM.CFG", readFile(std::string(RANKER_SOURCE_DIR) + "/examples/game/VXM.CFG"));
  dir.write("WINNERS.VXM", readFile(std::string(RANKER_SOURCE_DIR) + "/examples/game/WINNERS.VXM"));
  for (const char* format : {"--format=json", "--format=csv", "--format=html"}) {
    const BinaryResult r = runBinaryIn(dir.path(), stderrInto(dir), 60, RANKER_STANDINGS_BINARY, {format});
    EXPECT_EQ(r.exitStatus, 0) << format;
    EXPECT_EQ(readFile(dir.file(".stderr")), "") << format;
    std::string inProcess;
    const char* const arguments[] = {format};
    StandingsSetup setup;
    setup.arguments = arguments;
    setup.baseDirectoryFd = dir.fd();
    setup.out = [&inProcess](std::string_view bytes) {
      inProcess.append(bytes);
      return 0;
    };
    ASSERT_EQ(runStandings(setup), 0);
    EXPECT_EQ(r.out, inProcess) << format;
    EXPECT_GT(r.out.size(), 500u) << format;
  }
}

TEST(StandingsBinary, FailuresGoToStandardErrorWithTheirStatus) {
  TempDir dir;
  dir.write("VXM.CFG", "1,2,3\r\n");
  BinaryResult r = runBinaryIn(dir.path(), stderrInto(dir), 60, RANKER_STANDINGS_BINARY);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(dir.file(".stderr")), "ranker-standings: VXM.CFG: fewer than 25 fields\n");
  r = runBinaryIn(dir.path(), stderrInto(dir), 60, RANKER_STANDINGS_BINARY, {"--format=yaml"});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(dir.file(".stderr")),
            "ranker-standings: unknown format 'yaml' (json, csv or html)\n"
            "Try 'ranker-standings --help' for more information.\n");
}

// With standard output closed, a descriptor the program opens could take
// its number and receive the output: it fails at once instead.
TEST(StandingsBinary, AClosedStandardOutputIsAFailure) {
  TempDir dir;
  dir.write("VXM.CFG", readFile(std::string(RANKER_SOURCE_DIR) + "/examples/game/VXM.CFG"));
  dir.write("WINNERS.VXM", readFile(std::string(RANKER_SOURCE_DIR) + "/examples/game/WINNERS.VXM"));
  const std::function<void()> toStderr = stderrInto(dir);
  for (const char* format : {"--format=json", "--format=csv"}) {
    const BinaryResult r = runBinaryIn(dir.path(),
                                       [&toStderr] {
                                         toStderr();
                                         ::close(1);
                                       },
                                       60, RANKER_STANDINGS_BINARY, {format});
    EXPECT_EQ(r.exitStatus, 1) << format;
    EXPECT_EQ(readFile(dir.file(".stderr")), "ranker-standings: standard output: Bad file descriptor\n") << format;
  }
}

}  // namespace
}  // namespace ranker::testing
