// The real binary on a pseudo-terminal that never answers the cursor query:
// an interrupt while it waits for the answer leaves the terminal's settings
// as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

#include "support/test_support.h"

namespace ranker::testing {
namespace {

TEST(TerminalSettings, InterruptDuringTheCursorQueryRestoresEchoAndLineMode) {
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

// A terminal that answers the cursor query after the deadline (a slow line),
// while the run still goes on: the answer is dropped, and the keys typed
// after it are left for whoever reads the terminal next.
TEST(TerminalSettings, LateAnswerIsDroppedAndKeysTypedAfterItStay) {
  TempDir dir;
  dir.write("VXM.CFG", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n"
                       "16\r\n17\r\n18\r\n19\r\n20\r\n21\r\n22\r\n23\r\n24\r\n10\r\n");
  const std::string fifo = dir.file("WINNERS.VXM");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // the run's reads wait for it
  ASSERT_GE(writer, 0);
  int master = -1;
  const pid_t pid = startOnTerminal(dir.path(), master);
  ASSERT_GE(pid, 0);
  // The terminal's input outlives the run through a descriptor of our own.
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(slave, 0);
  std::string seen;
  ASSERT_TRUE(readUntil(master, seen, "\x1b[6n", 10)) << "no cursor query seen";
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_EQ(::write(master, "\x1b[5;1Rab", 8), 8);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(::write(writer, "150,Alice\r\n", 11), 11);
  ::close(writer);
  readUntil(master, seen, "Colonel", 10);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(seen.find("5;1R"), std::string::npos) << "the answer was echoed";
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  EXPECT_NE(raw.c_lflag & ECHO, 0u) << "echo left off";
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  char left[64];
  const ssize_t n = ::read(slave, left, sizeof left);
  EXPECT_EQ(std::string(left, n > 0 ? static_cast<size_t>(n) : 0), "ab");
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace ranker::testing
