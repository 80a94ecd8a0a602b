// Runs ranker.exe, the Windows build, under wine in a detached tmux pane.
// Wine's console on a Unix terminal takes the control sequences that the
// renderer sends and tells the window's size and the cursor as a Windows
// console does: what the pane shows must be the printer's screen model, as
// for the native binary (terminal_tmux_test.cpp). The program and wine come
// through the environment: RANKER_WINDOWS_BINARY (ranker.exe), RANKER_WINE
// (the command that runs it) and wine's own settings (WINEPREFIX, ...), as
// scripts/check-windows sets them; without them the tests are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/pane_cases.h"
#include "console/tmux_pane.h"
#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// The shell command that runs ranker.exe under wine; empty without them.
std::string wineCommand() {
  const char* binary = std::getenv("RANKER_WINDOWS_BINARY");
  const char* wine = std::getenv("RANKER_WINE");
  if (binary == nullptr || wine == nullptr || *binary == '\0' || *wine == '\0') return "";
  return std::string(wine) + " '" + binary + "'";
}

#define SKIP_WITHOUT_WINE()                                 \
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed"; \
  if (wineCommand().empty()) GTEST_SKIP() << "RANKER_WINDOWS_BINARY and RANKER_WINE are not set"

// Wine's console (8.0) counts the bytes of a control sequence as columns
// of the line it is written on, until the line ends: a row drawn after a
// cursor move and filled to the last column wraps early there. The cases
// that draw such rows (a report that scrolls, a star row, a display of 5
// columns) are left to a Windows console.
std::vector<PaneCase> casesForWine() {
  std::vector<PaneCase> cases;
  for (const PaneCase& c : paneCases()) {
    if (c.name != "LongerThanTheScreen" && c.name != "StarRowOverSeveralLines" &&
        c.name != "TabsInNamesOnAFiveColumnDisplay") {
      cases.push_back(c);
    }
  }
  return cases;
}

class WinePane : public ::testing::TestWithParam<PaneCase> {};

TEST_P(WinePane, ShowsWhatTheScreenModelHolds) {
  SKIP_WITHOUT_WINE();
  const PaneCase& c = GetParam();
  TempDir dir;
  dir.write("VXM.CFG", c.config);
  if (c.hasWinners) dir.write("WINNERS.VXM", c.winners);
  const PaneResult shown = runInPane(c, dir, wineCommand());
  const PaneResult model = modelOf(c, dir, 1);
  for (size_t r = 0; r < model.rows.size(); ++r) EXPECT_EQ(shown.rows[r], model.rows[r]) << "row " << r + 1;
  EXPECT_EQ(shown.cursorRow, model.cursorRow);
  EXPECT_EQ(shown.cursorColumn, model.cursorColumn);
}

// The console always shows UTF-8: the C locale's case has no meaning there.
INSTANTIATE_TEST_SUITE_P(Cases, WinePane, ::testing::ValuesIn(casesForWine()),
                         [](const auto& info) { return info.param.name; });

// Ctrl-C while a star row of 10^30 stars is drawn: the run ends at once
// with the status of an interrupted program (STATUS_CONTROL_C_EXIT, of
// which wine passes on the low byte), and the console has its whole screen
// back: the lines written after it scroll the whole screen, so the last
// stands on row 24 and the cursor on row 25, not one row higher inside a
// leftover scroll region.
TEST(WineConsole, InterruptDuringALongStarRowGivesTheConsoleBack) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  dir.write("VXM.CFG", configWith("1"));
  dir.write("WINNERS.VXM", "1E30,Emperor\r\n");
  const std::string script = dir.file("run.sh");
  std::ofstream(script) << "trap true INT\ncd '" << dir.path() << "'\ntouch started\n"
                        << wineCommand() << "\necho $? > status\n"
                        << "i=1; while [ $i -le 30 ]; do echo after$i; i=$((i+1)); done\ntouch done\nsleep 60\n";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(script, 80, 25));
  ASSERT_TRUE(Tmux::waitFor(dir.file("started"), 10));
  ASSERT_TRUE(paneComesToShow(tmux, "**********", 25, 20));  // drawing
  tmux.tmux("send-keys -t main C-c");
  ASSERT_TRUE(Tmux::waitFor(dir.file("done"), 20)) << "ranker.exe did not stop on the interrupt";
  EXPECT_EQ(readFile(dir.file("status")), "58\n");  // 0xC000013A & 0xFF
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const PaneResult shown = tmux.capture(25);
  EXPECT_EQ(shown.rows[23], "after30");
  EXPECT_EQ(shown.cursorRow, 25);
}

// The end-of-run prompt's wait on the console: it goes on until a key is
// pressed, ends on one, and gives the input its mode back.
TEST(WineConsole, TheKeyWaitEndsOnAKeyAndGivesTheInputModeBack) {
  SKIP_WITHOUT_WINE();
  const std::string binary = std::getenv("RANKER_WINDOWS_BINARY");
  const std::string program = binary.substr(0, binary.find_last_of('/') + 1) + "tests/key_wait.exe";
  if (::access(program.c_str(), F_OK) != 0) GTEST_SKIP() << "no " << program;
  TempDir dir;
  const std::string script = dir.file("run.sh");
  std::ofstream(script) << "cd '" << dir.path() << "'\n"
                        << std::getenv("RANKER_WINE") << " '" << program << "' report\ntouch done\nsleep 60\n";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(script, 80, 25));
  const auto reportSays = [&](const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (readFile(dir.file("report")).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(reportSays("waiting", 20));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_NE(::access(dir.file("done").c_str(), F_OK), 0) << "the wait ended without a key";
  tmux.tmux("send-keys -t main x");
  ASSERT_TRUE(Tmux::waitFor(dir.file("done"), 10)) << "a key did not end the wait";
  const std::string report = readFile(dir.file("report"));
  const std::size_t before = report.find("input mode "), after = report.rfind("input mode ");
  ASSERT_NE(after, before) << report;
  EXPECT_EQ(report.substr(after), report.substr(before, report.find('\n') - before + 1)) << report;
}

// The console is the shell's too: a program started on it after the run
// finds its modes and its code page as they were before.
TEST(WineConsole, ModesAndCodePageAreGivenBack) {
  SKIP_WITHOUT_WINE();
  const std::string binary = std::getenv("RANKER_WINDOWS_BINARY");
  const std::string state = binary.substr(0, binary.find_last_of('/') + 1) + "tests/console_state.exe";
  if (::access(state.c_str(), F_OK) != 0) GTEST_SKIP() << "no " << state;
  const auto windowsPath = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
  };
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  const std::string command = std::string(std::getenv("RANKER_WINE")) + " cmd /c '" + windowsPath(state) +
                              " > before & " + windowsPath(binary) + " & " + windowsPath(state) + " > after'";
  const PaneResult shown = runInPane(paneCase("", "", true, ""), dir, command);
  EXPECT_EQ(shown.rows[5], "Alice             150    Colonel");
  const std::string before = readFile(dir.file("before"));
  EXPECT_NE(before.find("code page"), std::string::npos) << before;
  EXPECT_EQ(readFile(dir.file("after")), before);
}

}  // namespace
}  // namespace ranker::testing
