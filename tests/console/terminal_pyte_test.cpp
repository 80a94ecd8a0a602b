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
#include "support/test_support.h"

namespace ranker::testing {
namespace {

constexpr char kPython[] = "/usr/bin/python3";

bool havePyte() { return std::system((std::string(kPython) + " -c 'import pyte' 2>/dev/null").c_str()) == 0; }

// Everything the binary writes on a width x rows terminal in a UTF-8
// locale, the cursor query answered with the top-left corner, as a fresh
// emulator's cursor stands there.
std::string bytesOnTerminal(const TempDir& dir, int width, int rows) {
  int master = -1;
  const pid_t pid = startOnTerminal(dir.path(), master, {}, [width, rows] {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(width);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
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

PaneResult shownByPyte(const TempDir& dir, const std::string& bytes, int width, int rows) {
  const std::string input = dir.file(".terminal-bytes");
  std::ofstream(input, std::ios::binary) << bytes;
  const std::string command = std::string(kPython) + " " + RANKER_SOURCE_DIR + "/tests/console/pyte_screen.py " +
                              std::to_string(width) + " " + std::to_string(rows) + " < " + input;
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  PaneResult result;
  std::istringstream lines(out);
  std::string line;
  for (int r = 0; r < rows && std::getline(lines, line); ++r) result.rows.push_back(line);
  lines >> result.cursorRow >> result.cursorColumn;
  return result;
}

class Pyte : public ::testing::TestWithParam<PaneCase> {};

TEST_P(Pyte, ShowsWhatTheScreenModelHolds) {
  if (!havePyte()) GTEST_SKIP() << "pyte is not installed (python3-pyte)";
  const PaneCase& c = GetParam();
  TempDir dir;
  dir.write("VXM.CFG", c.config);
  if (c.hasWinners) dir.write("WINNERS.VXM", c.winners);
  const PaneResult shown = shownByPyte(dir, bytesOnTerminal(dir, c.width, c.rows), c.width, c.rows);
  const PaneResult model = modelOf(c, dir, 1);
  ASSERT_EQ(shown.rows.size(), model.rows.size());
  for (size_t r = 0; r < model.rows.size(); ++r) EXPECT_EQ(shown.rows[r], model.rows[r]) << "row " << r + 1;
  EXPECT_EQ(shown.cursorRow, model.cursorRow);
  EXPECT_EQ(shown.cursorColumn, model.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pyte, ::testing::ValuesIn(paneCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ranker::testing
