// Every entry of the standings is the row ranker prints for the same record:
// the report that the entries' texts give, laid out by the printer as
// ranker lays out its rows, is byte for byte ranker's own report, on the
// whole-run cases and on generated games. Failures carry their messages.
#include "standings/standings_reading.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "report/run_cases.h"
#include "support/game_generator.h"
#include "support/standings_report.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// Reads the same directory twice, through the standings and with ranker itself, and compares whole
// reports, so one differing byte fails. FAIL needs a void function and returns only from this one,
// so the calling test goes on to its next game.
void expectAgreement(const TempDir& dir, const std::string& what) {
  const GameStandings s = standingsIn(dir.fd());
  const RunResult ranker = runInProcess(dir);
  const std::string expected = reportOf(s);
  if (expected == ranker.out) return;
  // Where they part, with some bytes around it.
  std::size_t at = 0;
  while (at < expected.size() && at < ranker.out.size() && expected[at] == ranker.out[at]) ++at;
  // Shows up to 80 bytes before the difference and 160 in all: a difference at byte 200 prints
  // bytes 120 to 279. at never passes the end of either report, so substr cannot throw when one
  // report is only the beginning of the other.
  const std::size_t from = at < 80 ? 0 : at - 80;
  FAIL() << what << (s.failure ? ", failure: " + *s.failure : "") << ": the reports part at byte " << at
         << "\nfrom the standings: " << ::testing::PrintToString(expected.substr(from, 160))
         << "\nranker:             " << ::testing::PrintToString(ranker.out.substr(from, 160));
}

TEST(StandingsReading, EveryEntryIsTheRowRankerPrintsOnTheWholeRunCases) {
  for (const RunCase& c : runCases()) {
    TempDir dir;
    if (c.hasConfig) dir.write("VXM.CFG", c.config);
    if (c.hasWinners) dir.write("WINNERS.VXM", c.winners);
    expectAgreement(dir, c.name);
  }
}

TEST(StandingsReading, EveryEntryIsTheRowRankerPrintsOnGeneratedGames) {
  // One directory serves all seeds, because writeGame writes both files anew each time.
  TempDir dir;
  std::size_t entries = 0, failures = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    Generator g(seed);
    // About nine games in ten have 1 to 60 records, the others 500 to 1499.
    writeGame(dir, g, [&g] { return g.chance(90) ? 1 + g.below(60) : 500 + g.below(1000); });
    expectAgreement(dir, "seed " + std::to_string(seed));
    const GameStandings s = standingsIn(dir.fd());
    entries += s.rows.size();
    failures += s.failure ? 1 : 0;
  }
  // Both ends are compared: many rows, and failures of every phase.
  EXPECT_GT(entries, 10000u);
  // Of 200 games, 21 to 179 must fail; outside that range one of the two outcomes would hardly be
  // exercised.
  EXPECT_GT(failures, 20u);
  EXPECT_LT(failures, 180u);
}

struct FailureCase {
  const char* name;
  std::optional<std::string> config;   // nothing: no file
  std::optional<std::string> winners;  // nothing: no file
  // The rows delivered before the failure; these are kept, not thrown away.
  std::size_t entries;
  std::string message;
};

TEST(StandingsReading, FailuresNameTheFileAndTheCause) {
  const std::string perRank10 = configWith("10");
  // A points per rank of "abc" reads as 0, while "-&H" is a type mismatch. In the winners file
  // with LF ends, Alice's name runs on to the next comma and takes in 200, so record 2 has only
  // Bob left and is cut short after 1 entry. In the last row the points 3E38 still fit a single,
  // but divided by .01 they give 3E40, which does not.
  const FailureCase cases[] = {
      {"no configuration", std::nullopt, "1,A\r\n", 0, "VXM.CFG: not found"},
      {"24 fields",
       [] {
         std::string config;
         for (int i = 0; i < 24; ++i) config += "x\r\n";
         return config;
       }(),
       "1,A\r\n", 0, "VXM.CFG: fewer than 25 fields"},
      {"points per rank 0", configWith("0"), "1,A\r\n", 0, "VXM.CFG: points per rank is 0"},
      {"points per rank 'abc'", configWith("abc"), "0,A\r\n", 0, "VXM.CFG: points per rank is 0"},
      {"a type suffix in the points per rank", configWith("-&H"), "1,A\r\n", 0,
       "VXM.CFG: points per rank is not a number (type mismatch)"},
      {"no winners file", perRank10, std::nullopt, 0, "WINNERS.VXM: not found"},
      {"a type suffix in the points", perRank10, "1,A\r\n-&H1,B\r\n", 1,
       "WINNERS.VXM: record 2: the points are not a number (type mismatch)"},
      {"points beyond the single range", perRank10, "1E39,A\r\n", 0, "WINNERS.VXM: record 1: the points are too large"},
      {"empty winners file", perRank10, "", 0, "WINNERS.VXM: holds no records"},
      {"a name missing", perRank10, "1,A\r\n2,B\r\n3", 2,
       "WINNERS.VXM: record 3 is cut short: the file ends in line 3"},
      {"an empty line at the end", perRank10, "1,A\r\n\r\n", 1,
       "WINNERS.VXM: record 2 is cut short: the file ends in an empty line, line 2"},
      // Files written with LF line ends, or with a line end too many.
      {"a configuration with LF line ends",
       [] {
         // With the 10 these are 25 lines, so with CR LF the file would be complete; the count
         // falls short because a lone LF ends no field.
         std::string config;
         for (int i = 0; i < 24; ++i) config += "x\n";
         return config + "10\n";
       }(),
       "1,A\r\n", 0, "VXM.CFG: fewer than 25 fields; its line ends are LF, and the game's files need CR LF"},
      {"a winners file with LF line ends", perRank10, "150,Alice\n200,Bob\n", 1,
       "WINNERS.VXM: record 2 is cut short: the file ends in line 2; its line ends are LF, and the game's files "
       "need CR LF"},
      {"an LF empty line after CR LF lines", perRank10, "1,A\r\n2,B\r\n\n", 2,
       "WINNERS.VXM: record 3 is cut short: the file ends in an empty line, line 3; its line ends are LF, and the "
       "game's files need CR LF"},
      {"only an empty line", perRank10, "\r\n", 0,
       "WINNERS.VXM: record 1 is cut short: the file ends in an empty line, line 1"},
      {"a field too long", perRank10, "1,A\r\n2," + std::string(40000, 'n') + "\r\n", 1,
       "WINNERS.VXM: record 2: a field of more than 32766 bytes"},
      {"a rank beyond the single range", configWith(".01"), "1,A\r\n3E38,B\r\n", 1,
       "WINNERS.VXM: record 2: rank out of range"},
  };
  for (const FailureCase& c : cases) {
    TempDir dir;
    if (c.config) dir.write("VXM.CFG", *c.config);
    if (c.winners) dir.write("WINNERS.VXM", *c.winners);
    const GameStandings s = standingsIn(dir.fd());
    EXPECT_EQ(s.rows.size(), c.entries) << c.name;
    EXPECT_EQ(s.failure.value_or("(none)"), c.message) << c.name;
  }
  // A directory where the file should be: it cannot be read, whoever runs this.
  TempDir dir;
  dir.write("VXM.CFG", perRank10);
  ASSERT_EQ(::mkdirat(dir.fd(), "WINNERS.VXM", 0755), 0);
  EXPECT_EQ(standingsIn(dir.fd()).failure.value_or("(none)"), "WINNERS.VXM: is a directory");
}

// A file its reader may not open: the message says so, not "not a file".
TEST(StandingsReading, AFileThatMayNotBeReadSaysPermissionDenied) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to read as the user nobody";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "1,A\r\n");
  for (const char* name : {"VXM.CFG", "WINNERS.VXM"}) {
    // Mode 0 does not stop root, so the reading has to happen as another user.
    ASSERT_EQ(::chmod(dir.file(name).c_str(), 0), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Giving up root cannot be undone within the process, so a child does it and sends its result
    // through the pipe; the parent stays root for the next file.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      // The group goes first: once the user is no longer root, setgid would be refused. Leaving
      // with _exit keeps the child from running destructors and the rest of the test program.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
      const std::string failure = standingsIn(dir.fd()).failure.value_or("(none)");
      (void)!::write(fds[1], failure.data(), failure.size());
      ::_exit(0);
    }
    ::close(fds[1]);
    std::string failure;
    char buffer[256];
    // Ends when read returns 0, which needs the parent's own writing end closed first; otherwise
    // it would wait forever.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
      failure.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    EXPECT_EQ(failure, std::string(name) + ": permission denied");
    // Readable again before the next round: VXM.CFG must open for the reading to get as far as
    // WINNERS.VXM.
    ASSERT_EQ(::chmod(dir.file(name).c_str(), 0644), 0);
  }
}

// A game file that is also standard output is never read: the output would
// end up in it.
TEST(StandingsReading, AGameFileThatIsTheOutputIsNotRead) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "1,A\r\n");
  for (const char* name : {"VXM.CFG", "WINNERS.VXM"}) {
    // The descriptor serves only to take the file's identity and is closed before the reading, so
    // the match is made by file and not by open descriptor.
    const int fd = ::openat(dir.fd(), name, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    StandingsReading reading;
    reading.directoryFd = dir.fd();
    reading.outputFile = regularFileIdentity(fd);
    ::close(fd);
    std::size_t entries = 0;
    StandingsReceiver receiver;
    receiver.entry = [&entries](const StandingEntry&) { ++entries; };
    EXPECT_EQ(readStandings(reading, receiver).value_or("(none)"), std::string(name) + ": is also standard output");
    // Also 0 for WINNERS.VXM, so that file is refused before its first record is delivered.
    EXPECT_EQ(entries, 0u);
  }
}

}  // namespace
}  // namespace ranker::testing
