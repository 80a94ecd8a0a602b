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

}  // namespace
}  // namespace ranker::testing
