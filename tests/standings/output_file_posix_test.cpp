// The output file of -o FILE where POSIX has more to it than every host:
// the mode a shell redirection gives, symbolic links, a run killed while
// it writes, two runs at once (fork, signals, FIFOs), the links of other
// users, the failing steps of the commit (a preloaded library).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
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

// A chain of links is followed as far as the kernel follows one: 40 links,
// not 41; relative targets from each link's own directory.
TEST(OutputFile, AChainOfFortyLinksIsFollowedAndOneOfFortyOneIsNot) {
  TempDir dir;
  writeGame(dir, 2);
  const std::string expected = standings(dir, {"--format=csv"}).out;
  for (const int links : {1, 39, 40, 41}) {
    const std::string chain = dir.file("chain" + std::to_string(links));
    std::filesystem::create_directories(chain + "/sub");
    // chain/l1 -> sub/l2 -> ../l3 -> sub/l4 ... -> the page.
    for (int i = 1; i <= links; ++i) {
      const bool inSub = i % 2 == 0;
      const std::string at = chain + (inSub ? "/sub/l" : "/l") + std::to_string(i);
      const std::string next =
          i == links ? (inSub ? "../page.csv" : "page.csv") : (inSub ? "../l" : "sub/l") + std::to_string(i + 1);
      ASSERT_EQ(::symlink(next.c_str(), at.c_str()), 0) << at;
    }
    const std::string first = chain + "/l1";
    const Outcome o = standings(dir, {"--format=csv", "-o", first.c_str()});
    if (links <= 40) {
      EXPECT_EQ(o.status, 0) << links << " links: " << o.err;
      EXPECT_EQ(readFile(chain + "/page.csv"), expected) << links << " links";
    } else {
      EXPECT_EQ(o.status, 1) << links << " links";
      EXPECT_EQ(o.err, "ranker-standings: " + first + ": Too many levels of symbolic links\n");
      EXPECT_FALSE(std::filesystem::exists(chain + "/page.csv"));
    }
  }
}

// A link in a sticky, world-writable directory (/tmp) is followed only when
// it belongs to the runner or to the directory's owner, as the kernel's
// fs.protected_symlinks has it, whatever that setting is on the machine:
// else a run as root through a link another user planted would replace any
// file. Root is needed to make links and directories of another user.
TEST(OutputFile, ALinkOfAnotherUserInAStickyDirectoryIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link that belongs to another user";
  constexpr uid_t kOther = 65534;
  struct Case {
    const char* name;
    mode_t dirMode;
    uid_t dirOwner, linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a sticky shared directory", 01777, 0, kOther, false},
      {"the runner's own link there", 01777, 0, 0, true},
      {"the directory owner's link", 01777, kOther, kOther, true},
      {"another user's link, the directory not sticky", 0777, 0, kOther, true},
      {"another user's link, sticky but not world-writable", 01775, 0, kOther, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeGame(dir, 2);
    dir.write("victim", "the root's file\n");
    const std::string shared = dir.file("shared");
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chown(shared.c_str(), c.dirOwner, 0), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.dirMode), 0);
    const std::string link = shared + "/standings.csv";
    ASSERT_EQ(::symlink("../victim", link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
    const Outcome o = standings(dir, {"--format=csv", "-o", link.c_str()});
    if (c.followed) {
      EXPECT_EQ(o.status, 0) << c.name << ": " << o.err;
      EXPECT_EQ(readFile(dir.file("victim")), standings(dir, {"--format=csv"}).out) << c.name;
    } else {
      EXPECT_EQ(o.status, 1) << c.name;
      EXPECT_EQ(o.err, "ranker-standings: " + link +
                           ": is not followed: a symbolic link of another user in a shared directory\n")
          << c.name;
      EXPECT_EQ(readFile(dir.file("victim")), "the root's file\n") << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
  }
}

// FILE is never one of the game's files under another name: in the game's
// directory, a name that the game's lookup finds in any letter case would
// shadow the game file for both programs; a hard link is the same file.
TEST(OutputFile, AGameFileUnderAnyNameIsRefused) {
  TempDir dir;
  dir.write("vxm.cfg", configWith("10"));
  dir.write("WINNERS.VXM", "10,Alice\r\n");
  std::filesystem::create_directories(dir.file("pub"));
  ASSERT_EQ(::symlink("..", dir.file("pub/game").c_str()), 0);
  ASSERT_EQ(::link(dir.file("WINNERS.VXM").c_str(), dir.file("pub/hard").c_str()), 0);
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {dir.file("VXM.CFG"), "is the game's VXM.CFG"},
      {dir.file("vxm.cfg"), "is the game's VXM.CFG"},
      {dir.file("Winners.Vxm"), "is the game's WINNERS.VXM"},
      {dir.file("pub/game/VXM.CFG"), "is the game's VXM.CFG"},
      {"VXM.CFG", "is the game's VXM.CFG"},
  };
  for (const Case& c : cases) {
    const Outcome o = standings(dir, {"--format=csv", "-o", c.path.c_str()});
    EXPECT_EQ(o.status, 1) << c.path;
    EXPECT_EQ(o.err, "ranker-standings: " + c.path + ": " + c.message + "\n");
  }
  const Outcome hard = standings(dir, {"--format=csv", "-o", dir.file("pub/hard").c_str()});
  EXPECT_EQ(hard.status, 1);
  EXPECT_EQ(hard.err, "ranker-standings: WINNERS.VXM: is also the output file\n");
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"WINNERS.VXM", "pub", "vxm.cfg"}));
  EXPECT_EQ(readFile(dir.file("WINNERS.VXM")), "10,Alice\r\n");
  // Elsewhere the names are free.
  EXPECT_EQ(standings(dir, {"--format=csv", "-o", dir.file("pub/VXM.CFG").c_str()}).status, 0);
}

// A directory the runner may not write in is named in the message, as the
// place to mend, beside FILE. As root, the run is the user nobody's.
TEST(OutputFile, ADirectoryThatCannotBeWrittenIsNamed) {
  TempDir dir;
  writeGame(dir, 2);
  const std::string pub = dir.file("pub"), file = pub + "/standings.csv";
  ASSERT_EQ(::chmod(pub.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  // A copy of the binary that the user can reach wherever the build is.
  TempDir bin;
  ASSERT_EQ(::chmod(bin.path().c_str(), 0755), 0);
  std::filesystem::copy_file(RANKER_STANDINGS_BINARY, bin.file("ranker-standings"));
  ASSERT_EQ(::chmod(bin.file("ranker-standings").c_str(), 0755), 0);
  const std::string errPath = dir.file("err");
  const BinaryResult r = runBinaryIn(dir.path(),
                                     [&] {
                                       const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                                       ::dup2(err, 2);
                                       if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                                         ::_exit(125);
                                     },
                                     60, bin.file("ranker-standings"), {"--format=csv", "-o", file});
  ::chmod(pub.c_str(), 0755);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(readFile(errPath),
            "ranker-standings: " + file + ": cannot make a file in " + pub + ": Permission denied\n");
  EXPECT_FALSE(std::filesystem::exists(file));
}

#if !defined(RANKER_STATIC_BINARY)
// Each step that puts the new file in FILE's place is taken, and its
// failure is told truly (the steps made to fail by fail_writes_preload.cpp):
// before the rename FILE keeps its old bytes and the status is 1; after it,
// a failed sync of the directory says that FILE was replaced, with status 3.
TEST(OutputFile, EachStepOfTheCommitIsTakenAndItsFailureToldTruly) {
  TempDir dir;
  writeGame(dir, 2);
  const std::string file = dir.file("pub/standings.csv"), errPath = dir.file("err");
  const std::string expected = standings(dir, {"--format=csv"}).out;
  struct Case {
    const char* step;
    int status;
    bool replaced;
    std::string message;
  };
  const Case cases[] = {
      {"file-sync", 1, false, file + ": Input/output error"},
      {"rename", 1, false, file + ": Input/output error"},
      {"directory-sync", 3, true,
       file + ": replaced, but its directory's entry may not be on the disk: Input/output error"},
  };
  for (const Case& c : cases) {
    dir.write("pub/standings.csv", "old\n");
    const BinaryResult r = runBinaryIn(dir.path(),
                                       [&] {
                                         ::setenv("LD_PRELOAD", RANKER_FAIL_WRITES_LIBRARY, 1);
                                         ::setenv("RANKER_FAIL_COMMIT", c.step, 1);
                                         ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
                                         const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                                         ::dup2(err, 2);
                                       },
                                       60, RANKER_STANDINGS_BINARY, {"--format=csv", "-o", file});
    EXPECT_EQ(r.exitStatus, c.status) << c.step;
    EXPECT_EQ(readFile(errPath), "ranker-standings: " + c.message + "\n") << c.step;
    EXPECT_EQ(readFile(file), c.replaced ? expected : "old\n") << c.step;
    EXPECT_EQ(entriesOf(dir.file("pub")), std::vector<std::string>{"standings.csv"}) << c.step;
  }
}
#endif

// The temporary file of a run that is gone (killed between naming its file
// and the rename) is removed by the next run at once; one that a live run
// holds stays.
TEST(OutputFile, TheNamedTemporaryFileOfAGoneRunIsRemovedAtOnce) {
  TempDir dir;
  writeGame(dir, 2);
  dir.write("pub/.standings.ranker-standings-Ab12Cd", "a killed run's\n");
  dir.write("pub/.standings.ranker-standings-Ef34Gh", "a live run's\n");
  const int held = ::open(dir.file("pub/.standings.ranker-standings-Ef34Gh").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_EQ(standings(dir, {"--format=csv", "-o", dir.file("pub/standings").c_str()}).status, 0);
  ::close(held);
  EXPECT_EQ(entriesOf(dir.file("pub")), (std::vector<std::string>{".standings.ranker-standings-Ef34Gh", "standings"}));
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
