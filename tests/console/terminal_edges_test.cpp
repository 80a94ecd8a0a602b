// The real binary on a pseudo-terminal at the edges users meet: run as
// another user than the terminal's owner, a terminal that answers the
// cursor query late or never, keys typed while the query is out, and a
// winners file that arrives slowly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/pane_cases.h"
#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

using Clock = std::chrono::steady_clock;

int msSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// What the terminal's other side does during a run.
struct PtyScript {
  bool asNobody = false;
  // Started as a process without CAP_SYS_ADMIN: as nobody when the tests
  // run as root, else as the tests' own user.
  bool withoutAdmin = false;
  // Started in a session of its own, as `su -c` starts a command: the
  // terminal is its standard input and output, but not its controlling one.
  bool ownSession = false;
  // The answer to the cursor query, sent this long after the query is seen;
  // < 0: never.
  int answerAfterMs = 0;
  std::string answer = "\x1b[25;1R";
  // Keys typed this long after the start; < 0: none.
  int keysAtMs = -1;
  std::string keys;
  // Keys typed this long after the query is seen, or, where none has come
  // by 100 ms after the start, this long after that.
  std::vector<std::pair<int, std::string>> keysAfterQuery;
  // Text whose first arrival is timed.
  std::string watchFor;
  // Keys typed this long after watchFor has come; < 0: none.
  int keysAfterWatchMs = -1;
  std::string keysAfterWatch;
  // NAME=VALUE settings for the run's environment.
  std::vector<std::string> environment;
};

struct PtyOutcome {
  int exitStatus = -1;
  std::string seen;       // everything the terminal was sent
  std::string inputLeft;  // what the terminal's input holds after the run
  bool queried = false;
  int queryAtMs = -1;
  int endedAtMs = -1;
  int watchSeenAtMs = -1;       // when watchFor had come
  int keysAfterWatchAtMs = -1;  // when keysAfterWatch were typed
};

// A copy of the binary that the user nobody can reach wherever the build is.
const std::string& binaryForEveryone() {
  static TempDir bin;
  static const std::string path = [] {
    ::chmod(bin.path().c_str(), 0755);
    std::filesystem::copy_file(RANKER_BINARY, bin.file("ranker"));
    ::chmod(bin.file("ranker").c_str(), 0755);
    return bin.file("ranker");
  }();
  return path;
}

// Runs the binary in `dir` on an 80x25 pseudo-terminal that root owns,
// playing `script`, until it has ended and every scripted byte was sent.
PtyOutcome runScripted(const TempDir& dir, const PtyScript& script) {
  PtyOutcome outcome;
  const bool drop = script.asNobody || (script.withoutAdmin && ::geteuid() == 0);
  const std::string binary = drop ? binaryForEveryone() : std::string(RANKER_BINARY);
  int master = -1;
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return outcome;
  if (pid == 0) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ::ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    for (const std::string& setting : script.environment) ::putenv(const_cast<char*>(setting.c_str()));
    if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(125);
    }
    if (script.ownSession) {
      // The session leader keeps the terminal; its child leaves the session.
      const pid_t run = ::fork();
      if (run > 0) {
        int runStatus = 0;
        ::waitpid(run, &runStatus, 0);
        ::_exit(WIFEXITED(runStatus) ? WEXITSTATUS(runStatus) : 124);
      }
      if (run < 0 || ::setsid() < 0) ::_exit(124);
    }
    ::execl(binary.c_str(), "ranker", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The terminal's input outlives the run through a descriptor of our own.
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
  bool keysSent = script.keysAtMs < 0;
  bool answerSent = script.answerAfterMs < 0;
  size_t keysAfterQuerySent = 0;
  int keysBaseMs = -1;
  int lastKeysAtMs = 0;
  int status = 0;
  for (;;) {
    const int now = msSince(start);
    if (keysBaseMs < 0 && (outcome.queried || now >= 100)) keysBaseMs = outcome.queried ? outcome.queryAtMs : 100;
    if (keysBaseMs >= 0 && keysAfterQuerySent < script.keysAfterQuery.size()) {
      const auto& [afterMs, keys] = script.keysAfterQuery[keysAfterQuerySent];
      if (now >= keysBaseMs + afterMs) {
        (void)!::write(master, keys.data(), keys.size());
        ++keysAfterQuerySent;
        lastKeysAtMs = now;
      }
    }
    if (!keysSent && now >= script.keysAtMs) {
      keysSent = ::write(master, script.keys.data(), script.keys.size()) >= 0 || true;
    }
    if (outcome.watchSeenAtMs < 0 && !script.watchFor.empty() &&
        outcome.seen.find(script.watchFor) != std::string::npos) {
      outcome.watchSeenAtMs = now;
    }
    if (outcome.keysAfterWatchAtMs < 0 && script.keysAfterWatchMs >= 0 && outcome.watchSeenAtMs >= 0 &&
        now >= outcome.watchSeenAtMs + script.keysAfterWatchMs) {
      (void)!::write(master, script.keysAfterWatch.data(), script.keysAfterWatch.size());
      outcome.keysAfterWatchAtMs = now;
      lastKeysAtMs = now;
    }
    if (!outcome.queried && outcome.seen.find("\x1b[6n") != std::string::npos) {
      outcome.queried = true;
      outcome.queryAtMs = now;
    }
    if (!answerSent && outcome.queried && now >= outcome.queryAtMs + script.answerAfterMs) {
      answerSent = ::write(master, script.answer.data(), script.answer.size()) >= 0 || true;
    }
    if (outcome.endedAtMs < 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
      outcome.endedAtMs = now;
      if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    }
    // Done once the run has ended, nothing is left to send (an answer to a
    // query that never came is not), and its last bytes and the last keys
    // had time to come.
    const bool nothingToSend =
        keysSent && keysAfterQuerySent == script.keysAfterQuery.size() && (answerSent || !outcome.queried) &&
        (script.keysAfterWatchMs < 0 || outcome.keysAfterWatchAtMs >= 0 || outcome.watchSeenAtMs < 0);
    if (outcome.endedAtMs >= 0 && nothingToSend && now > std::max(outcome.endedAtMs, lastKeysAtMs) + 150) break;
    if (now > 20000) {
      if (outcome.endedAtMs < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
      }
      break;
    }
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 2) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) outcome.seen.append(buffer, static_cast<size_t>(n));
    }
  }
  if (slave >= 0) {
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    char left[256];
    const ssize_t n = ::read(slave, left, sizeof left);
    if (n > 0) outcome.inputLeft.assign(left, static_cast<size_t>(n));
    ::close(slave);
  }
  ::close(master);
  return outcome;
}

// What the shell showed before the run: `seq 1 40` on 80x25, which leaves
// the cursor on column 1 of the bottom row.
std::string linesBefore() {
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += std::to_string(i) + "\r\n";
  return lines;
}

// The run's message stands on the screen below the lines before it, with
// none of them overwritten.
void expectMessageBelowTheLinesBefore(const TempDir& dir, const PtyOutcome& run, const std::string& message) {
  if (!havePyte()) GTEST_SKIP() << "pyte is not installed (python3-pyte)";
  const PaneResult shown = shownByPyte(dir, linesBefore() + run.seen, 80, 25);
  size_t at = 0;
  while (at < shown.rows.size() && shown.rows[at] != message) ++at;
  ASSERT_LT(at, shown.rows.size()) << "no row shows " << message;
  ASSERT_GE(at, 2u);
  // Blank rows may stand between, never a line of the run over theirs.
  size_t above = at - 1;
  while (above > 0 && shown.rows[above].empty()) --above;
  EXPECT_EQ(shown.rows[above], "40");
  EXPECT_EQ(shown.rows[above - 1], "39");
}

// dev.tty.legacy_tiocsti at 0, as current distributions' kernels have it,
// for as long as the object lives; the setting it had is given back. Where
// it cannot be had (a kernel from before 6.2, which has no such setting; a
// setting of 1 that only root may change), `why` says so.
class KeysStayWithTheTerminalOwner {
 public:
  KeysStayWithTheTerminalOwner() {
    std::ifstream in(kPath);
    if (!(in >> before_)) {
      why = "the kernel has no dev.tty.legacy_tiocsti (from Linux 6.2 on)";
      return;
    }
    if (before_ == "0") return;
    if (!(std::ofstream(kPath) << "0\n")) {
      why = "dev.tty.legacy_tiocsti is " + before_ + " and only root may set it to 0";
      return;
    }
    changed_ = true;
  }
  ~KeysStayWithTheTerminalOwner() {
    if (changed_) std::ofstream(kPath) << before_ << "\n";
  }
  KeysStayWithTheTerminalOwner(const KeysStayWithTheTerminalOwner&) = delete;
  KeysStayWithTheTerminalOwner& operator=(const KeysStayWithTheTerminalOwner&) = delete;

  std::string why;  // empty when the setting is 0

 private:
  static constexpr const char* kPath = "/proc/sys/dev/tty/legacy_tiocsti";
  std::string before_;
  bool changed_ = false;
};

// Where the kernel would not let the run put keys back (legacy_tiocsti 0,
// no CAP_SYS_ADMIN), the run makes no cursor query and reads no key: a
// line typed while it starts, whole or in two pieces, reaches the shell
// whole and in order, and the message stands below what the screen showed.
TEST(TerminalEdges, WhereKeysCannotBePutBackNoneIsTaken) {
  KeysStayWithTheTerminalOwner setting;
  if (!setting.why.empty()) GTEST_SKIP() << setting.why;
  struct Typing {
    std::vector<std::pair<int, std::string>> keys;
    std::string left;
  };
  const Typing typings[] = {
      {{{20, "echo KEPT1\r"}}, "echo KEPT1\n"},
      {{{20, "echo KE"}, {120, "PT2\r"}}, "echo KEPT2\n"},
  };
  for (const Typing& typing : typings) {
    TempDir dir;
    PtyScript script;
    script.withoutAdmin = true;
    script.answerAfterMs = 60;
    script.keysAfterQuery = typing.keys;
    const PtyOutcome run = runScripted(dir, script);
    if (run.exitStatus == 125) GTEST_SKIP() << "cannot drop to the user nobody here";
    EXPECT_EQ(run.exitStatus, 0) << typing.left;
    EXPECT_FALSE(run.queried) << typing.left;
    EXPECT_EQ(run.inputLeft, typing.left);
    expectMessageBelowTheLinesBefore(dir, run, "VXM.CFG Not Found");
  }
}

// A terminal that is not the run's controlling one (after `su -c`, which
// starts the command in a session of its own): no query, no key taken, the
// message below what the screen showed.
TEST(TerminalEdges, InASessionOfItsOwnNoKeyIsTaken) {
  TempDir dir;
  PtyScript script;
  script.withoutAdmin = true;
  script.ownSession = true;
  script.answerAfterMs = 60;
  script.keysAfterQuery = {{20, "echo KE"}, {120, "PT3\r"}};
  const PtyOutcome run = runScripted(dir, script);
  if (run.exitStatus == 125) GTEST_SKIP() << "cannot drop to the user nobody here";
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_FALSE(run.queried);
  EXPECT_EQ(run.inputLeft, "echo KEPT3\n");
  expectMessageBelowTheLinesBefore(dir, run, "VXM.CFG Not Found");
}

// A run that prints before it clears the screen needs its start position:
// the configuration file is missing.
TEST(TerminalEdges, AsAnotherUserTheLineAboveTheCursorStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the run as the user nobody";
  TempDir dir;
  PtyScript script;
  script.asNobody = true;
  const PtyOutcome run = runScripted(dir, script);
  if (run.exitStatus == 125) GTEST_SKIP() << "cannot drop to the user nobody here";
  EXPECT_EQ(run.exitStatus, 0);
  expectMessageBelowTheLinesBefore(dir, run, "VXM.CFG Not Found");
}

// A terminal that never answers: the message goes on a fresh line below
// the cursor, not over the line above it.
TEST(TerminalEdges, ATerminalThatNeverAnswersKeepsTheLineAboveTheCursor) {
  if (!mayPutBackTerminalInput())
    GTEST_SKIP() << "no cursor query is made where keys cannot be put back (dev.tty.legacy_tiocsti)";
  TempDir dir;
  PtyScript script;
  script.answerAfterMs = -1;
  const PtyOutcome run = runScripted(dir, script);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(run.queried);
  expectMessageBelowTheLinesBefore(dir, run, "VXM.CFG Not Found");
}

// A run that clears the screen before it prints needs no start position:
// it never asks, and so pays no wait for an answer.
TEST(TerminalEdges, ARunThatClearsTheScreenFirstDoesNotAsk) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  PtyScript script;
  script.answerAfterMs = -1;
  const PtyOutcome run = runScripted(dir, script);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_FALSE(run.queried);
  EXPECT_NE(run.seen.find("Alice             150    Colonel"), std::string::npos);
}

// A winners file that arrives slowly (a FIFO fed one record every 100 ms):
// each row is shown while the run waits for the next record, so the first
// row is on the screen long before the last record is fed.
TEST(TerminalEdges, SlowInputIsShownAsItArrives) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  const std::string fifo = dir.file("WINNERS.VXM");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // the run's open does not wait for it
  ASSERT_GE(writer, 0);
  const Clock::time_point start = Clock::now();
  int lastFedAtMs = -1;
  std::thread feeder([&] {
    for (int i = 1; i <= 30; ++i) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * (i - 1)));
      const std::string record = std::to_string(100 + i) + ",Player " + std::to_string(i) + "\r\n";
      (void)!::write(writer, record.data(), record.size());
    }
    lastFedAtMs = msSince(start);
    ::close(writer);
  });
  PtyScript script;
  script.watchFor = "Player 1 ";
  const PtyOutcome run = runScripted(dir, script);
  feeder.join();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_FALSE(run.queried);
  EXPECT_NE(run.seen.find("Player 30"), std::string::npos);
  ASSERT_GE(run.watchSeenAtMs, 0) << "the first row never came";
  // Fed at about 0 ms; the last at about 2,900 ms.
  EXPECT_LT(run.watchSeenAtMs, lastFedAtMs - 1500) << "first row at " << run.watchSeenAtMs << " ms";
}

// Keys typed 5 ms after the start of a run that asks where the cursor is:
// whether they come before the query (which is then not made), with the
// answer 30 ms after it, or with no answer at all, the line reaches the
// next reader whole, and the answer never does.
TEST(TerminalEdges, KeysTypedAtTheStartAreNotTaken) {
  if (!mayPutBackTerminalInput())
    GTEST_SKIP() << "the kernel lets no process here put keys back (dev.tty.legacy_tiocsti)";
  for (int answerAfterMs : {30, -1}) {
    TempDir dir;
    PtyScript script;
    script.answerAfterMs = answerAfterMs;
    script.keysAtMs = 5;
    script.keys = "echo typed\r";
    const PtyOutcome run = runScripted(dir, script);
    EXPECT_EQ(run.exitStatus, 0) << answerAfterMs;
    EXPECT_EQ(run.inputLeft, "echo typed\n") << answerAfterMs;
    EXPECT_EQ(run.seen.find("25;1R"), std::string::npos) << answerAfterMs;
  }
}

// Keys typed while the query is out, before its answer: they are put back.
TEST(TerminalEdges, KeysTypedWhileTheQueryIsOutArePutBack) {
  if (!mayPutBackTerminalInput())
    GTEST_SKIP() << "the kernel lets no process here put keys back (dev.tty.legacy_tiocsti)";
  TempDir dir;
  PtyScript script;
  script.answerAfterMs = 60;
  script.answer = "ls\r\x1b[25;1Rpwd\r";
  const PtyOutcome run = runScripted(dir, script);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(run.queried);
  EXPECT_EQ(run.inputLeft, "ls\npwd\n");
  expectMessageBelowTheLinesBefore(dir, run, "VXM.CFG Not Found");
}

// An answer 0.4 s late on a short run (the message is printed and the run
// is over long before): the run waits for it and takes it out, so the
// terminal neither echoes it nor hands it to the shell.
TEST(TerminalEdges, AnAnswerDueAtTheEndIsTakenOut) {
  if (!mayPutBackTerminalInput())
    GTEST_SKIP() << "no cursor query is made where keys cannot be put back (dev.tty.legacy_tiocsti)";
  TempDir dir;
  PtyScript script;
  script.answerAfterMs = 400;
  const PtyOutcome run = runScripted(dir, script);
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_TRUE(run.queried);
  EXPECT_GE(run.endedAtMs, run.queryAtMs + 350) << "the run did not wait for the answer";
  EXPECT_EQ(run.inputLeft, "");
  EXPECT_EQ(run.seen.find("25;1R"), std::string::npos);
  expectMessageBelowTheLinesBefore(dir, run, "VXM.CFG Not Found");
}

// The end-of-run key wait on a terminal that did not answer the cursor
// query in time (the wait comes after an untrapped error: the route's
// message fails to be written, fail_writes_preload.cpp): one key typed
// after the wait's pause ends it, 0.3 s after the prompt on a terminal that
// never answers; on one whose answer comes during the wait, the answer does
// not end it, and neither shows nor reaches the next reader.
TEST(TerminalEdges, OneKeyEndsTheKeyWaitOnATerminalThatDidNotAnswer) {
  struct Timing {
    int answerAfterMs;  // after the query; < 0: never
    int keyAfterMs;     // after the prompt
  };
  for (const Timing timing : {Timing{-1, 300}, Timing{650, 600}}) {
    TempDir dir;
    PtyScript script;
    script.answerAfterMs = timing.answerAfterMs;
    script.environment = {std::string("LD_PRELOAD=") + RANKER_FAIL_WRITES_LIBRARY, "RANKER_FAIL_WRITES=1",
                          "ASAN_OPTIONS=verify_asan_link_order=0"};
    script.watchFor = "Hit any key to return to system";
    script.keysAfterWatchMs = timing.keyAfterMs;
    script.keysAfterWatch = "k";
    const PtyOutcome run = runScripted(dir, script);
    ASSERT_GE(run.watchSeenAtMs, 0) << "no prompt";
    ASSERT_GE(run.keysAfterWatchAtMs, 0);
    ASSERT_GE(run.endedAtMs, 0) << timing.answerAfterMs << ": the key did not end the wait";
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_GE(run.endedAtMs, run.keysAfterWatchAtMs) << timing.answerAfterMs << ": ended before the key";
    EXPECT_LT(run.endedAtMs - run.keysAfterWatchAtMs, 500) << timing.answerAfterMs << ": went on waiting";
    EXPECT_EQ(run.inputLeft, "") << timing.answerAfterMs;
    EXPECT_EQ(run.seen.find("25;1R"), std::string::npos) << timing.answerAfterMs;
  }
}

}  // namespace
}  // namespace ranker::testing
