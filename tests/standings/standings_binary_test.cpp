// The real ranker-standings binary: the example game, what goes to
// standard error and the exit statuses, and a closed standard output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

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

// A fine sweep of address-space limits, from below what the dynamic loader
// needs to above what a run needs, in every format, to standard output, to
// a file and sorted: the binary does not start (the loader's status 127),
// or writes the whole output, or ends with "out of memory" and status 1,
// the file given to -o as it was; never a signal.
TEST(StandingsBinary, EveryAddressSpaceLimitGivesTheOutputOrOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
#else
  TempDir dir;
  dir.write("VXM.CFG", readFile(std::string(RANKER_SOURCE_DIR) + "/examples/game/VXM.CFG"));
  dir.write("WINNERS.VXM", readFile(std::string(RANKER_SOURCE_DIR) + "/examples/game/WINNERS.VXM"));
  const std::string errPath = dir.file(".stderr"), file = dir.file("published");
  int wholeRuns = 0, outOfMemory = 0;
  for (const char* format : {"--format=json", "--format=csv", "--format=html"}) {
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"-o", file}, {"--sort=points"}}) {
      std::vector<std::string> arguments{format};
      arguments.insert(arguments.end(), more.begin(), more.end());
      const bool toFile = more.size() == 2;
      const std::string what = std::string(format) + (more.empty() ? "" : " " + more[0]);
      const BinaryResult whole = runBinaryIn(dir.path(), nullptr, 60, RANKER_STANDINGS_BINARY, arguments);
      ASSERT_EQ(whole.exitStatus, 0) << what;
      const std::string expected = toFile ? readFile(file) : whole.out;
      ASSERT_GT(expected.size(), 500u) << what;
      // 4 KiB steps where the loader starts it but memory is short for a run.
      for (long kib = 2048; kib <= 8 * 1024; kib += kib >= 3328 && kib < 4608 ? 4 : 64) {
        if (toFile) dir.write("published", "old");
        const BinaryResult r =
            runBinaryIn(dir.path(), limitAddressSpace(kib, errPath), 30, RANKER_STANDINGS_BINARY, arguments);
        ASSERT_FALSE(r.timedOut) << what << ", " << kib << " KiB";
        ASSERT_EQ(r.signal, 0) << what << ", " << kib << " KiB: " << readFile(errPath);
        if (r.exitStatus == 127 && r.out.empty()) continue;  // the loader could not start it
        if (r.exitStatus == 0) {
          ++wholeRuns;
          EXPECT_EQ(toFile ? readFile(file) : r.out, expected) << what << ", " << kib << " KiB";
          continue;
        }
        ++outOfMemory;
        ASSERT_EQ(r.exitStatus, 1) << what << ", " << kib << " KiB";
        EXPECT_EQ(readFile(errPath), "ranker-standings: out of memory\n") << what << ", " << kib << " KiB";
        // CSV streams: what was written is the start of the output.
        EXPECT_TRUE(expected.starts_with(r.out)) << what << ", " << kib << " KiB";
        if (toFile) {
          EXPECT_EQ(readFile(file), "old") << what << ", " << kib << " KiB";
        }
      }
    }
  }
  EXPECT_GT(wholeRuns, 0);
  EXPECT_GT(outOfMemory, 0) << "the sweep never met a failed allocation";
#endif
}

}  // namespace
}  // namespace ranker::testing
