// Runs the real binary on a pseudo-terminal and feeds what it writes to a
// second terminal emulator, pyte: what it shows, and where its cursor
// stands, must be the printer's own screen model for the same run, as in
// tmux.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/pane_cases.h"
#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// Everything the binary writes on a width x rows terminal in a UTF-8 (or
// the C) locale, with TERM as given, the cursor query answered with the
// top-left corner, as a fresh emulator's cursor stands there.
std::string bytesOnTerminal(const TempDir& dir, int width, int rows, bool utf8 = true, const char* term = "xterm") {
  int master = -1;
  const pid_t pid = startOnTerminal(dir.path(), master, {}, [width, rows, utf8, term] {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(width);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
    ::setenv("LANG", utf8 ? "C.UTF-8" : "C", 1);
    ::setenv("LC_ALL", utf8 ? "C.UTF-8" : "C", 1);
    ::setenv("TERM", term, 1);
  });
  if (pid < 0) return {};
  std::string seen;
  bool answered = false;
  for (int idle = 0; idle < 200;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) {
      ++idle;
      continue;
    }
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the program has gone and the terminal has hung up
    seen.append(buffer, static_cast<size_t>(n));
    if (!answered && seen.find("\x1b[6n") != std::string::npos) {
      answered = true;
      const std::string answer = "\x1b[1;1R";
      if (::write(master, answer.data(), answer.size()) < 0) break;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return seen;
}

class Pyte : public ::testing::TestWithParam<PaneCase> {};

TEST_P(Pyte, ShowsWhatTheScreenModelHolds) {
  if (!havePyte()) GTEST_SKIP() << "pyte is not installed (python3-pyte)";
  const PaneCase& c = GetParam();
  TempDir dir;
  dir.write("VXM.CFG", c.config);
  if (c.hasWinners) dir.write("WINNERS.VXM", c.winners);
  const PaneResult shown = shownByPyte(dir, bytesOnTerminal(dir, c.width, c.rows, c.utf8), c.width, c.rows);
  const PaneResult model = modelOf(c, dir, 1);
  ASSERT_EQ(shown.rows.size(), model.rows.size());
  for (size_t r = 0; r < model.rows.size(); ++r) EXPECT_EQ(shown.rows[r], model.rows[r]) << "row " << r + 1;
  EXPECT_EQ(shown.cursorRow, model.cursorRow);
  EXPECT_EQ(shown.cursorColumn, model.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pyte, ::testing::ValuesIn(paneCases()),
                         [](const auto& info) { return info.param.name; });

// Outside a UTF-8 locale every byte beyond printable ASCII shows as '?',
// 0xFF too.
PaneCase inTheCLocale() {
  PaneCase c = paneCase("HighBytesAsQuestionMarksInTheCLocale", configWith("10"), true,
                        "150,\xff\xe9\x01\x7f Name\r\n160,\xb0\xdb\r\n");
  c.utf8 = false;
  return c;
}

INSTANTIATE_TEST_SUITE_P(CLocale, Pyte, ::testing::Values(inTheCLocale()),
                         [](const auto& info) { return info.param.name; });

// A dumb terminal gets no control sequence at all: the lines of redirected
// output from where the cursor stands, every byte a glyph.
TEST(PyteByHand, DumbTerminalShowsTheLinesOfRedirectedOutput) {
  if (!havePyte()) GTEST_SKIP() << "pyte is not installed (python3-pyte)";
  TempDir dir;
  dir.write("VXM.CFG", exampleFile("VXM.CFG"));
  dir.write("WINNERS.VXM", exampleFile("WINNERS.VXM"));
  const std::string bytes = bytesOnTerminal(dir, 80, 25, true, "dumb");
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
  const PaneResult shown = shownByPyte(dir, bytes, 80, 25);
  const std::string report = runInProcess(dir).out;
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = report.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string line = report.substr(at, end - at);
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  ASSERT_GT(lines.size(), 10u);
  ASSERT_LT(lines.size(), 25u);
  for (size_t r = 0; r < lines.size(); ++r) EXPECT_EQ(shown.rows[r], lines[r]) << "row " << r + 1;
  EXPECT_EQ(shown.cursorRow, static_cast<int>(lines.size()) + 1);
  EXPECT_EQ(shown.cursorColumn, 1);
}

}  // namespace
}  // namespace ranker::testing
