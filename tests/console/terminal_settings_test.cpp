// The real binary on a pseudo-terminal that never answers the cursor query:
// an interrupt while it waits for the answer leaves the terminal's settings
// as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "console/pane_cases.h"
#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

TEST(TerminalSettings, InterruptDuringTheCursorQueryRestoresEchoAndLineMode) {
  if (!mayPutBackTerminalInput())
    GTEST_SKIP() << "no cursor query is made where keys cannot be put back (dev.tty.legacy_tiocsti)";
  TempDir dir;
  int master = -1;
  const pid_t pid = startOnTerminal(dir.path(), master);
  ASSERT_GE(pid, 0);
  // Wait for the query, then interrupt while the answer is awaited.
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen.find("\x1b[6n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_NE(seen.find("\x1b[6n"), std::string::npos) << "no cursor query seen";
  ::kill(pid, SIGINT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  termios settings{};
  ASSERT_EQ(::tcgetattr(master, &settings), 0);
  ::close(master);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  EXPECT_NE(settings.c_lflag & ECHO, 0u) << "echo left off";
  EXPECT_NE(settings.c_lflag & ICANON, 0u) << "line mode left off";
}

// Reads the terminal's output until `text` has come (or the deadline).
bool readUntil(int master, std::string& seen, const std::string& text, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return seen.find(text) != std::string::npos;
}

// The interrupt key ends the wait for a FIFO's writer that never comes,
// with the report's header on the screen.
TEST(TerminalSettings, InterruptKeyEndsTheWaitForAFifosWriter) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  ASSERT_EQ(::mkfifo(dir.file("WINNERS.VXM").c_str(), 0644), 0);
  int master = -1;
  const pid_t pid = startOnTerminal(dir.path(), master);
  ASSERT_GE(pid, 0);
  std::string seen;
  EXPECT_TRUE(readUntil(master, seen, "Player name", 10)) << "no header while the run waits";
  ASSERT_EQ(::write(master, "\x03", 1), 1);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && (ended = ::waitpid(pid, &status, WNOHANG)) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(master);
  EXPECT_EQ(ended, pid) << "the interrupt key did not end the wait";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
}

// Reads what the run writes until its parent reports an event, and returns it.
char drainUntilEvent(int master, int report, std::string& seen) {
  for (;;) {
    pollfd ready[2] = {{report, POLLIN, 0}, {master, POLLIN, 0}};
    if (::poll(ready, 2, 20000) <= 0) return 0;
    if ((ready[1].revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) seen.append(buffer, static_cast<size_t>(n));
      continue;
    }
    char event = 0;
    return ::read(report, &event, 1) == 1 ? event : 0;
  }
}

// On a terminal of its own, as a shell with job control would start it: the
// run in a process group of its own, the terminal's foreground group, with
// its parent (standing in for the shell) in the same session, so that the
// stop key stops it. The parent tells `report` the run's pid, then 'S' at
// every stop and 'E' when the run has ended, followed by its exit status.
struct Job {
  pid_t shell = -1;
  pid_t run = -1;
  int master = -1;  // the terminal's other end
  int report = -1;
};

Job startAsAJob(const std::string& dir) {
  Job job;
  int channel[2];
  if (::pipe(channel) != 0) return job;
  job.shell = ::forkpty(&job.master, nullptr, nullptr, nullptr);
  if (job.shell != 0) {
    ::close(channel[1]);
    job.report = channel[0];
    if (job.shell > 0 && ::read(job.report, &job.run, sizeof job.run) != static_cast<ssize_t>(sizeof job.run)) {
      job.run = -1;
    }
    return job;
  }
  // Like a shell, it keeps nothing of the test's open (a FIFO's writer end
  // would keep the run from ever meeting the end of its data).
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != channel[1]) ::close(fd);
  }
  int go[2];
  if (::pipe(go) != 0) ::_exit(1);
  const pid_t run = ::fork();
  if (run == 0) {
    ::setpgid(0, 0);
    char ready = 0;
    (void)!::read(go[0], &ready, 1);  // the terminal is the job's now
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm", 1);
    ::execl(RANKER_BINARY, "ranker", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(run, run);
  std::signal(SIGTTOU, SIG_IGN);
  ::tcsetpgrp(0, run);
  (void)!::write(go[1], "g", 1);
  (void)!::write(channel[1], &run, sizeof run);
  for (;;) {
    int status = 0;
    if (::waitpid(run, &status, WUNTRACED) != run) ::_exit(1);
    if (WIFSTOPPED(status)) {
      (void)!::write(channel[1], "S", 1);
      continue;
    }
    (void)!::write(channel[1], "E", 1);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    (void)!::write(channel[1], &code, sizeof code);
    ::_exit(0);
  }
}

// Reads what the run writes until its parent reports its end; returns its
// exit status (-1 when no end was reported). The terminal stays open.
int waitForTheJobsEnd(Job& job, std::string& seen) {
  int code = -1;
  if (drainUntilEvent(job.master, job.report, seen) == 'E' &&
      ::read(job.report, &code, sizeof code) != static_cast<ssize_t>(sizeof code)) {
    code = -1;
  }
  ::waitpid(job.shell, nullptr, 0);
  ::close(job.report);
  return code;
}

// Ctrl-Z while the run waits for the terminal's answer: the job is stopped
// with echo and line editing back on; it goes on when continued and ends
// with the settings as they were.
TEST(TerminalSettings, StopDuringTheCursorQueryGivesTheSettingsBackUntilTheJobGoesOn) {
  if (!mayPutBackTerminalInput())
    GTEST_SKIP() << "no cursor query is made where keys cannot be put back (dev.tty.legacy_tiocsti)";
  TempDir dir;
  Job job = startAsAJob(dir.path());
  ASSERT_GE(job.run, 0);
  std::string seen;
  ASSERT_TRUE(readUntil(job.master, seen, "\x1b[6n", 10)) << "no cursor query seen";
  ::kill(job.run, SIGTSTP);
  char event = 0;
  ASSERT_EQ(::read(job.report, &event, 1), 1);
  ASSERT_EQ(event, 'S') << "the run did not stop";
  termios whileStopped{};
  ASSERT_EQ(::tcgetattr(job.master, &whileStopped), 0);
  EXPECT_NE(whileStopped.c_lflag & ECHO, 0u) << "echo off while stopped";
  EXPECT_NE(whileStopped.c_lflag & ICANON, 0u) << "line mode off while stopped";
  ::kill(job.run, SIGCONT);
  readUntil(job.master, seen, "VXM.CFG Not Found", 10);
  EXPECT_EQ(waitForTheJobsEnd(job, seen), 0);
  termios atEnd{};
  ASSERT_EQ(::tcgetattr(job.master, &atEnd), 0);
  EXPECT_NE(atEnd.c_lflag & ECHO, 0u);
  EXPECT_NE(atEnd.c_lflag & ICANON, 0u);
  ::close(job.master);
}

std::string manyWinners(int n) {
  std::string w;
  for (int i = 1; i <= n; ++i) w += std::to_string(i * 37 % 3000) + ",Player " + std::to_string(i) + "\r\n";
  return w;
}

// Ctrl-Z after the report has begun to show: while stopped the whole screen
// is the shell's (no scroll region); going on, the terminal is set up again
// and the report drawn anew.
TEST(TerminalSettings, StopMidReportGivesTheWholeScreenBackAndGoingOnRedraws) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  const std::string fifo = dir.file("WINNERS.VXM");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  Job job = startAsAJob(dir.path());
  ASSERT_GE(job.run, 0);
  std::string seen;
  // Enough rows that the gathered output is written out before the end.
  const std::string first = manyWinners(9000);
  std::atomic<bool> fed{false};
  std::thread feeder([&] {
    (void)!::write(writer, first.data(), first.size());
    fed = true;
  });
  // The run writes as it reads: what it writes is read meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fed && std::chrono::steady_clock::now() < deadline) readUntil(job.master, seen, "\x01", 1);
  feeder.join();
  ASSERT_NE(seen.find("Player 8"), std::string::npos) << "nothing drawn before the end: " << seen.size() << " bytes";
  ::kill(job.run, SIGTSTP);
  // The run may be writing: what it writes is read until it has stopped.
  ASSERT_EQ(drainUntilEvent(job.master, job.report, seen), 'S');
  readUntil(job.master, seen,
            "\x1b[r\x1b"
            "8",
            2);
  EXPECT_EQ(seen.substr(seen.size() - 7),
            "\x1b"
            "7\x1b[r\x1b"
            "8")
      << "the scroll region stayed while stopped";
  const size_t stopAt = seen.size();
  ::kill(job.run, SIGCONT);
  ASSERT_EQ(::write(writer, "150,Last One\r\n", 14), 14);
  ::close(writer);
  EXPECT_EQ(waitForTheJobsEnd(job, seen), 0);
  ::close(job.master);
  const std::string after = seen.substr(stopAt);
  EXPECT_NE(after.find("\x1b[1;24r"), std::string::npos) << "the scroll region was not set again";
  EXPECT_NE(after.find("\x1b[2J"), std::string::npos) << "the screen was not drawn anew";
  // In a second terminal emulator, the finished screen is the model's.
  if (!havePyte()) return;
  TempDir same;
  const PaneCase c = paneCase("stopped", configWith("10"), true, first + "150,Last One\r\n");
  same.write("VXM.CFG", c.config);
  same.write("WINNERS.VXM", c.winners);
  const PaneResult model = modelOf(c, same, 1);
  const PaneResult shown = shownByPyte(same, seen, 80, 25);
  ASSERT_EQ(shown.rows.size(), model.rows.size());
  for (size_t r = 0; r < model.rows.size(); ++r) EXPECT_EQ(shown.rows[r], model.rows[r]) << "row " << r + 1;
  EXPECT_EQ(shown.cursorRow, model.cursorRow);
  EXPECT_EQ(shown.cursorColumn, model.cursorColumn);
}

}  // namespace
}  // namespace ranker::testing
