// The output file of -o FILE where POSIX has more to it than every host:
// the mode a shell redirection gives, symbolic links, a run killed while
// it writes, two runs at once (fork, signals, FIFOs).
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
#include <vector>

#include "report/run_cases.h"
#include "standings/output_file_support.h"
#include "support/standings_run.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

using Outcome = StandingsOutcome;

Outcome standings(const TempDir& dir, std::vector<const char*> arguments) {
  return runStandingsIn(dir, std::move(arguments));
}

mode_t modeOf(const std::string& path) {
  struct stat facts {};
  EXPECT_EQ(::stat(path.c_str(), &facts), 0) << path;
  return facts.st_mode & 07777;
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
