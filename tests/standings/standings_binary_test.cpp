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

// `ranker-standings --format=csv >> WINNERS.VXM` (and the same through a
// hard link, or a lower-case file name) is refused before a byte of the
// output is written: the winners file keeps its bytes.
TEST(StandingsBinary, AnAppendToAGameFileLeavesItByteForByte) {
  struct Case {
    const char* name;
    const char* winnersName;  // the winners file's name in the directory
    const char* appendedTo;   // the name standard output is appended to
    const char* message;
  };
  const Case cases[] = {
      {"the winners file", "WINNERS.VXM", "WINNERS.VXM", "WINNERS.VXM: is also standard output"},
      {"a hard link to it", "WINNERS.VXM", "link", "WINNERS.VXM: is also standard output"},
      {"a lower-case name", "winners.vxm", "winners.vxm", "WINNERS.VXM: is also standard output"},
      {"the configuration", "WINNERS.VXM", "VXM.CFG", "VXM.CFG: is also standard output"},
  };
  const std::string winners = "150,Alice\r\n2000,Orrin\r\n";
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("VXM.CFG", readFile(std::string(RANKER_SOURCE_DIR) + "/examples/game/VXM.CFG"));
    dir.write(c.winnersName, winners);
    ASSERT_EQ(::link(dir.file(c.winnersName).c_str(), dir.file("link").c_str()), 0);
    const std::string config = readFile(dir.file("VXM.CFG"));
    const std::function<void()> toStderr = stderrInto(dir);
    const std::string appended = dir.file(c.appendedTo);
    for (const char* format : {"--format=csv", "--format=json", "--format=html"}) {
      const BinaryResult r = runBinaryIn(dir.path(),
                                         [&] {
                                           toStderr();
                                           const int fd = ::open(appended.c_str(), O_WRONLY | O_APPEND);
                                           ::dup2(fd, 1);
                                           ::close(fd);
                                         },
                                         60, RANKER_STANDINGS_BINARY, {format});
      EXPECT_EQ(r.exitStatus, 1) << c.name << " " << format;
      EXPECT_EQ(readFile(dir.file(".stderr")), std::string("ranker-standings: ") + c.message + "\n")
          << c.name << " " << format;
      EXPECT_EQ(readFile(dir.file(c.winnersName)), winners) << c.name << " " << format;
      EXPECT_EQ(readFile(dir.file("VXM.CFG")), config) << c.name << " " << format;
    }
  }
}

}  // namespace
}  // namespace ranker::testing
