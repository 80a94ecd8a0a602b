// The output file of -o FILE: replaced whole when the run succeeds, left
// byte for byte as it was when it fails, and nothing left beside it; on
// every host (output_file_posix_test.cpp has the modes, the links, the
// killed and the racing runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/replaced_file.h"
#include "report/run_cases.h"
#include "standings/output_file_support.h"
#include "standings/standings_process.h"
#include "support/standings_run.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

using Outcome = StandingsOutcome;
using platform::ReplacedFile;
using platform::TemporaryFile;

Outcome standings(const TempDir& dir, std::vector<const char*> arguments) {
  return runStandingsIn(dir, std::move(arguments));
}

#ifdef _WIN32
// Windows makes no file without a name: a temporary file is seen beside
// the path while it is written.
constexpr bool kUnnamedFiles = false;
#else
constexpr bool kUnnamedFiles = true;
#endif

TEST(OutputFile, ASuccessfulRunReplacesTheFileWithWhatStandardOutputGets) {
  TempDir dir;
  writeGame(dir, 3);
  const std::string file = dir.file("pub/standings");
  for (const char* format : {"--format=json", "--format=csv", "--format=html"}) {
    for (const bool existing : {false, true}) {
      if (existing) dir.write("pub/standings", "the old page\n");
      const Outcome toFile = standings(dir, {format, "-o", file.c_str()});
      EXPECT_EQ(toFile.status, 0) << format << toFile.err;
      EXPECT_EQ(toFile.out, "") << format;
      EXPECT_EQ(toFile.err, "") << format;
      EXPECT_EQ(readFile(file), standings(dir, {format}).out) << format;
      EXPECT_EQ(entriesOf(dir.file("pub")), std::vector<std::string>{"standings"}) << format;
    }
  }
  // A relative FILE is taken from the current directory (here the run's).
  ASSERT_EQ(standings(dir, {"--format=csv", "-o", "pub/relative.csv"}).status, 0);
  EXPECT_EQ(readFile(dir.file("pub/relative.csv")), standings(dir, {"--format=csv"}).out);
  std::filesystem::remove(dir.file("pub/relative.csv"));
  // The other spellings of the option.
  const std::string joined = "-o" + file, long_ = "--output=" + file;
  for (const std::vector<const char*>& arguments : {std::vector<const char*>{"--format=csv", joined.c_str()},
                                                    {"--format=csv", long_.c_str()},
                                                    {"--format=csv", "--output", file.c_str()}}) {
    dir.write("pub/standings", "");
    EXPECT_EQ(standings(dir, arguments).status, 0) << arguments[1];
    EXPECT_EQ(readFile(file), standings(dir, {"--format=csv"}).out) << arguments[1];
  }
}

TEST(OutputFile, AFailedRunKeepsTheOldFileByteForByteAndLeavesNothingBeside) {
  struct Case {
    const char* name;
    const char* config;   // nullptr: no file
    const char* winners;  // nullptr: no file
    const char* message;
  };
  const std::string config10 = configWith("10"), configTiny = configWith(".01");
  const Case cases[] = {
      {"no configuration", nullptr, "1,A\r\n", "VXM.CFG: not found"},
      {"no winners", config10.c_str(), nullptr, "WINNERS.VXM: not found"},
      {"a record cut short", config10.c_str(), "1,A\r\n2,B\r\n3", "WINNERS.VXM: record 3 is cut short"},
      {"a rank out of range", configTiny.c_str(), "3E38,B\r\n", "WINNERS.VXM: record 1: rank out of range"},
  };
  const std::string old = "<p>the page as it was</p>\n";
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("pub"));
    if (c.config) dir.write("VXM.CFG", c.config);
    if (c.winners) dir.write("WINNERS.VXM", c.winners);
    dir.write("pub/standings.html", old);
    const std::string file = dir.file("pub/standings.html");
    for (const char* format : {"--format=json", "--format=csv", "--format=html"}) {
      const Outcome o = standings(dir, {format, "-o", file.c_str()});
      EXPECT_EQ(o.status, 1) << c.name << " " << format;
      EXPECT_TRUE(o.err.starts_with(std::string("ranker-standings: ") + c.message)) << c.name << " " << o.err;
      EXPECT_EQ(o.out, "") << c.name << " " << format;
      EXPECT_EQ(readFile(file), old) << c.name << " " << format;
      EXPECT_EQ(entriesOf(dir.file("pub")), std::vector<std::string>{"standings.html"}) << c.name << " " << format;
    }
  }
}

TEST(OutputFile, AnOutputThatCannotBeMadeIsAFailureBeforeAnythingIsRead) {
  TempDir dir;
  writeGame(dir, 2);
  const std::string missing = dir.file("nowhere/standings.html"), directory = dir.file("pub"),
                    winners = dir.file("WINNERS.VXM");
  std::vector<std::pair<std::string, std::string>> cases = {
      {missing, missing + ": No such file or directory"},
      {directory, directory + ": is a directory"},
      {directory + "/", directory + "/: is a directory"},
  // The game's own file: the run would put the standings in its place.
#ifdef _WIN32
      {winners, "WINNERS.VXM: is also the output file"},
#else
      {winners, winners + ": is the game's WINNERS.VXM"},
#endif
  };
#ifndef _WIN32
  const std::string fifo = dir.file("pub/fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  cases.emplace_back(fifo, fifo + ": is not a regular file");
#endif
  const std::string winnersBefore = readFile(winners);
  for (const auto& [path, message] : cases) {
    const Outcome o = standings(dir, {"--format=csv", "-o", path.c_str()});
    EXPECT_EQ(o.status, 1) << path;
    EXPECT_EQ(o.err, "ranker-standings: " + message + "\n") << path;
    EXPECT_EQ(o.out, "") << path;
  }
  EXPECT_EQ(readFile(winners), winnersBefore);
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"VXM.CFG", "WINNERS.VXM", "pub"}));
}

// A temporary file that a killed run left (one with a name: where the file
// system makes no unnamed ones) is removed by a later run: on Windows once
// it is an hour old, since a younger one may be another run's that is
// still writing; on POSIX at once, since a live run holds a lock on its
// own (output_file_posix_test.cpp).
TEST(OutputFile, ALaterRunRemovesItsOwnStaleTemporaryFiles) {
  TempDir dir;
  writeGame(dir, 2);
  dir.write("pub/.standings.html.ranker-standings-aB3dE9", "stale");
  dir.write("pub/.standings.html.ranker-standings-Zx81Qq", "young");
  dir.write("pub/.other.html.ranker-standings-aB3dE9", "another file's");
  for (const char* name : {"pub/.standings.html.ranker-standings-aB3dE9", "pub/.other.html.ranker-standings-aB3dE9"}) {
    std::filesystem::last_write_time(dir.file(name),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  }
  ASSERT_EQ(standings(dir, {"-o", dir.file("pub/standings.html").c_str()}).status, 0);
#ifdef _WIN32
  EXPECT_EQ(entriesOf(dir.file("pub")),
            (std::vector<std::string>{".other.html.ranker-standings-aB3dE9", ".standings.html.ranker-standings-Zx81Qq",
                                      "standings.html"}));
#else
  EXPECT_EQ(entriesOf(dir.file("pub")),
            (std::vector<std::string>{".other.html.ranker-standings-aB3dE9", "standings.html"}));
#endif
}

// Both kinds of temporary file: while the new bytes are written the path
// keeps its old file; without commit() nothing stays beside it; commit()
// puts the new file in its place. A named one is seen beside the path
// until then, an unnamed one never.
TEST(ReplacedFile, EitherKindOfTemporaryFileLeavesTheOldFileOrTheNewOneWhole) {
  for (const TemporaryFile kind : {TemporaryFile::unnamedWhereAble, TemporaryFile::named}) {
    const bool named = kind == TemporaryFile::named;
    for (const bool committed : {false, true}) {
      TempDir dir;
      dir.write("page", "old");
      {
        ReplacedFile file(kind);
        ASSERT_FALSE(file.open(dir.fd(), "page"));
        ASSERT_EQ(file.write("new bytes"), 0);
        EXPECT_EQ(readFile(dir.file("page")), "old");
        const std::vector<std::string> whileWriting = entriesOf(dir.path());
        ASSERT_EQ(whileWriting.size(), named || !kUnnamedFiles ? 2u : 1u);
        if (whileWriting.size() == 2) {
          EXPECT_TRUE(whileWriting[0].starts_with(".page.ranker-standings-")) << whileWriting[0];
          EXPECT_EQ(whileWriting[0].size(), std::string_view(".page.ranker-standings-XXXXXX").size());
        }
        if (committed) {
          EXPECT_EQ(file.commit(), 0);
        }
      }
      EXPECT_EQ(readFile(dir.file("page")), committed ? "new bytes" : "old") << named << committed;
      EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"page"}) << named << committed;
    }
  }
}

}  // namespace
}  // namespace ranker::testing
