// The output file of -o FILE: replaced whole when the run succeeds, left
// byte for byte as it was when it fails or is killed, never a mix of two
// runs, with the mode a shell redirection gives, and nothing left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <utime.h>
#include <vector>

#include "platform/replaced_file.h"
#include "report/run_cases.h"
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

// The names in a directory, sorted.
std::vector<std::string> entriesOf(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t modeOf(const std::string& path) {
  struct stat facts {};
  EXPECT_EQ(::stat(path.c_str(), &facts), 0) << path;
  return facts.st_mode & 07777;
}

// A game of `records` entries, with `name` as every name, and a
// directory "pub" for the output.
void writeGame(const TempDir& dir, int records, std::string_view name = "Alice") {
  dir.write("VXM.CFG", configWith("10"));
  std::string winners;
  for (int i = 0; i < records; ++i) winners += std::to_string(i) + "," + std::string(name) + "\r\n";
  dir.write("WINNERS.VXM", winners);
  std::filesystem::create_directories(dir.file("pub"));
}

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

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
  ASSERT_EQ(::mkfifo(dir.file("pub/fifo").c_str(), 0644), 0);
  const std::string missing = dir.file("nowhere/standings.html"), directory = dir.file("pub"),
                    fifo = dir.file("pub/fifo"), winners = dir.file("WINNERS.VXM");
  const std::pair<std::string, std::string> cases[] = {
      {missing, missing + ": No such file or directory"},
      {directory, directory + ": is a directory"},
      {directory + "/", directory + "/: is a directory"},
      {fifo, fifo + ": is not a regular file"},
      // The game's own file: the run would put the standings in its place.
      {winners, "WINNERS.VXM: is also the output file"},
  };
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

// The mode of `cat > FILE`: 0666 less the umask for a new file; an existing
// file keeps its mode, whatever the umask.
TEST(OutputFile, TheModeIsTheOneARedirectionGives) {
  TempDir dir;
  writeGame(dir, 2);
  const std::string file = dir.file("pub/standings.html");
  struct Case {
    mode_t umask;
    int existingMode;  // -1: no file yet
    mode_t expected;
  };
  const Case cases[] = {
      {022, -1, 0644}, {077, -1, 0600}, {002, -1, 0664}, {077, 0644, 0644}, {022, 0604, 0604}, {0, 0600, 0600},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(file);
    if (c.existingMode >= 0) {
      dir.write("pub/standings.html", "old");
      ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.existingMode)), 0);
    }
    const ScopedUmask mask(c.umask);
    ASSERT_EQ(standings(dir, {"--format=html", "-o", file.c_str()}).status, 0);
    EXPECT_EQ(modeOf(file), c.expected) << std::oct << "umask " << c.umask << ", old mode " << c.existingMode;
  }
}

// A symbolic link stays: the file it points to is replaced, or made.
TEST(OutputFile, ASymbolicLinkStaysAndTheFileItPointsToIsReplaced) {
  TempDir dir;
  writeGame(dir, 2);
  std::filesystem::create_directories(dir.file("real"));
  const std::string link = dir.file("pub/standings.html"), target = dir.file("real/page.html");
  ASSERT_EQ(::symlink("../real/page.html", link.c_str()), 0);
  const std::string expected = standings(dir, {"--format=html"}).out;
  for (const bool targetExists : {false, true}) {
    if (targetExists) dir.write("real/page.html", "old");
    ASSERT_EQ(standings(dir, {"--format=html", "-o", link.c_str()}).status, 0) << targetExists;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << targetExists;
    EXPECT_EQ(readFile(target), expected) << targetExists;
    EXPECT_EQ(entriesOf(dir.file("real")), std::vector<std::string>{"page.html"});
  }
  const std::string loop = dir.file("pub/loop");
  ASSERT_EQ(::symlink("loop", loop.c_str()), 0);
  const Outcome o = standings(dir, {"-o", loop.c_str()});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "ranker-standings: " + loop + ": Too many levels of symbolic links\n");
}

// A temporary file that a killed run left (one with a name: where the file
// system makes no unnamed ones) is removed by a later run once it is an hour
// old; a younger one may be another run's that is still writing.
TEST(OutputFile, ALaterRunRemovesItsOwnStaleTemporaryFiles) {
  TempDir dir;
  writeGame(dir, 2);
  dir.write("pub/.standings.html.ranker-standings-aB3dE9", "stale");
  dir.write("pub/.standings.html.ranker-standings-Zx81Qq", "young");
  dir.write("pub/.other.html.ranker-standings-aB3dE9", "another file's");
  for (const char* name : {"pub/.standings.html.ranker-standings-aB3dE9", "pub/.other.html.ranker-standings-aB3dE9"}) {
    const struct utimbuf twoHoursAgo { ::time(nullptr) - 7200, ::time(nullptr) - 7200 };
    ASSERT_EQ(::utime(dir.file(name).c_str(), &twoHoursAgo), 0);
  }
  ASSERT_EQ(standings(dir, {"-o", dir.file("pub/standings.html").c_str()}).status, 0);
  EXPECT_EQ(entriesOf(dir.file("pub")),
            (std::vector<std::string>{".other.html.ranker-standings-aB3dE9", ".standings.html.ranker-standings-Zx81Qq",
                                      "standings.html"}));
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
        ASSERT_EQ(whileWriting.size(), named ? 2u : 1u);
        if (named) {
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

// Starts the real binary in `dir` with `arguments`, its standard output and
// error on /dev/null.
pid_t startStandings(const std::string& dir, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>("ranker-standings")};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(RANKER_STANDINGS_BINARY, argv.data());
    ::_exit(127);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A run killed while it writes (its winners file a FIFO that stops after
// some thousands of records) leaves the old file as it was.
TEST(OutputFile, AKilledRunKeepsTheOldFile) {
  for (const char* format : {"--format=json", "--format=csv", "--format=html"}) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    std::filesystem::create_directories(dir.file("pub"));
    dir.write("pub/standings", "old\n");
    ASSERT_EQ(::mkfifo(dir.file("WINNERS.VXM").c_str(), 0644), 0);
    // Read and write, so that opening does not wait for the reader.
    const int fifo = ::open(dir.file("WINNERS.VXM").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    const pid_t pid = startStandings(dir.path(), {format, "-o", dir.file("pub/standings")});
    // Past a few output chunks; the writes wait for the reader.
    std::string records;
    for (int i = 0; i < 20000; ++i) records += std::to_string(i) + ",Player " + std::to_string(i) + "\r\n";
    ASSERT_EQ(::write(fifo, records.data(), records.size()), static_cast<ssize_t>(records.size()));
    ::usleep(200 * 1000);
    ::kill(pid, SIGKILL);
    const int status = waitFor(pid);
    ::close(fifo);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << format;
    EXPECT_EQ(readFile(dir.file("pub/standings")), "old\n") << format;
    EXPECT_EQ(entriesOf(dir.file("pub")), std::vector<std::string>{"standings"}) << format;
  }
}

// Two runs that replace the same file at once leave one run's whole output.
TEST(OutputFile, RacingRunsLeaveOneRunsWholeOutput) {
  TempDir one, other;
  writeGame(one, 3000, "First");
  writeGame(other, 2000, "Second run");
  const std::string file = one.file("pub/standings");
  for (const char* format : {"--format=json", "--format=csv"}) {
    const std::string first = standings(one, {format}).out, second = standings(other, {format}).out;
    ASSERT_NE(first, second);
    for (int pair = 0; pair < 20; ++pair) {
      const pid_t a = startStandings(one.path(), {format, "-o", file});
      const pid_t b = startStandings(other.path(), {format, "-o", file});
      const int statusA = waitFor(a), statusB = waitFor(b);
      ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << format << " pair " << pair;
      ASSERT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << format << " pair " << pair;
      const std::string left = readFile(file);
      EXPECT_TRUE(left == first || left == second) << format << " pair " << pair << ": " << left.size() << " bytes";
      EXPECT_EQ(entriesOf(one.file("pub")), std::vector<std::string>{"standings"});
    }
  }
}

}  // namespace
}  // namespace ranker::testing
