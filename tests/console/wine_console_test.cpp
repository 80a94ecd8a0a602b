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
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/pane_cases.h"
#include "console/tmux_pane.h"
#include "report/run_cases.h"
#include "support/standings_run.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// The Windows name of the file `path` as wine has it: "Z:\\tmp\\x".
std::string windowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// A program of the Windows build beside ranker.exe: "ranker-standings.exe",
// "tests/key_wait.exe".
std::string windowsProgram(const std::string& name) {
  const std::string binary = std::getenv("RANKER_WINDOWS_BINARY");
  return binary.substr(0, binary.find_last_of('/') + 1) + name;
}

// The shell command that runs `program` (ranker.exe by default) under wine
// on a console of its own: the console that wine makes for a program
// started from a Unix terminal has no other process, as the window of a
// double-click has none. Empty without them.
std::string wineAloneCommand(const std::string& program = "") {
  const char* binary = std::getenv("RANKER_WINDOWS_BINARY");
  const char* wine = std::getenv("RANKER_WINE");
  if (binary == nullptr || wine == nullptr || *binary == '\0' || *wine == '\0') return "";
  return std::string(wine) + " '" + (program.empty() ? std::string(binary) : program) + "'";
}

// The shell command that runs ranker.exe (and `arguments`) under wine from
// cmd, which shares its console, as from a command prompt: the run ends
// without asking for a key. Empty without them.
std::string wineCommand(const std::string& program = "", const std::string& arguments = "") {
  const char* binary = std::getenv("RANKER_WINDOWS_BINARY");
  const char* wine = std::getenv("RANKER_WINE");
  if (binary == nullptr || wine == nullptr || *binary == '\0' || *wine == '\0') return "";
  return std::string(wine) + " cmd /c '" + windowsPath(program.empty() ? std::string(binary) : program) +
         (arguments.empty() ? "" : " " + arguments) + "'";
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
                        << wineAloneCommand() << "\necho $? > status\n"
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
  const std::string program = windowsProgram("tests/key_wait.exe");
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
  const std::string state = windowsProgram("tests/console_state.exe");
  if (::access(state.c_str(), F_OK) != 0) GTEST_SKIP() << "no " << state;
  // ranker.exe, and ranker-standings.exe, which switches the code page alone.
  const struct {
    std::string program;
    std::string shows;
  } runs[] = {
      {windowsPath(binary), "Alice             150    Colonel"},
      {windowsPath(windowsProgram("ranker-standings.exe")) + " --format=csv", "Alice,150,150,15,Colonel,0"},
  };
  for (const auto& run : runs) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    dir.write("WINNERS.VXM", "150,Alice\r\n");
    const std::string command = std::string(std::getenv("RANKER_WINE")) + " cmd /c '" + windowsPath(state) +
                                " > before & " + run.program + " & " + windowsPath(state) + " > after'";
    const PaneResult shown = runInPane(paneCase("", "", true, ""), dir, command);
    EXPECT_NE(std::find(shown.rows.begin(), shown.rows.end(), run.shows), shown.rows.end()) << run.program;
    const std::string before = readFile(dir.file("before"));
    EXPECT_NE(before.find("code page"), std::string::npos) << before;
    EXPECT_EQ(readFile(dir.file("after")), before) << run.program;
  }
}

// ranker-standings.exe on the console: the names as their glyphs (the bytes
// 80 81 82 of the winners file are "Çüé" in code page 437, written as
// UTF-8), not the UTF-8 bytes read in the console's code page ("├ç├╝├⌐").
// Redirected, the bytes are those of the Linux build.
TEST(WineConsole, StandingsShowTheNamesGlyphsOnTheConsole) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,\x80\x81\x82 the Bold\r\n");
  const std::string standings = windowsProgram("ranker-standings.exe");
  const PaneResult shown = runInPane(paneCase("", "", true, ""), dir, wineCommand(standings, "--format=csv"));
  EXPECT_EQ(shown.rows[1], "\xc3\x87\xc3\xbc\xc3\xa9 the Bold,150,150,15,Colonel,0");
  std::filesystem::remove(dir.file("done"));
  runInPane(paneCase("", "", true, ""), dir, wineCommand(standings, "--format=csv > out.csv"));
  EXPECT_EQ(readFile(dir.file("out.csv")), runStandingsIn(dir, {"--format=csv"}).out);
}

// A console window of the program's own (a double-click; here the console
// that wine makes for a program started from a Unix terminal, which lists
// no other process) asks for a key once the report or the message is
// shown, and closes only on one; in a folder without a game it says where
// the program belongs. From cmd, which shares its console, no key is
// asked: the pane tests above end on their own.
TEST(WineConsole, AWindowOfItsOwnAsksForAKeyBeforeItCloses) {
  SKIP_WITHOUT_WINE();
  const std::string standings = windowsProgram("ranker-standings.exe");
  const struct {
    const char* what;
    std::string command;
    bool game;
    std::vector<std::string> shown;
  } cases[] = {
      {"the report",
       wineAloneCommand(),
       true,
       {"Alice             150    Colonel", "", "Press any key to close this window."}},
      {"no game",
       wineAloneCommand(),
       false,
       {"VXM.CFG Not Found", "", "Put ranker.exe in the game's folder, beside VXM.CFG and",
        "WINNERS.VXM, and start it there.", "Press any key to close this window."}},
      {"the standings", wineAloneCommand(standings), true, {"]}", "", "Press any key to close this window."}},
      {"the standings, no game",
       wineAloneCommand(standings),
       false,
       {"ranker-standings: VXM.CFG: not found", "", "Put ranker-standings.exe in the game's folder, beside VXM.CFG and",
        "WINNERS.VXM, and start it there.", "Press any key to close this window."}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.game) {
      dir.write("VXM.CFG", configWith("10"));
      dir.write("WINNERS.VXM", "150,Alice\r\n");
    }
    const std::string script = dir.file("run.sh");
    std::ofstream(script) << "cd '" << dir.path() << "'\n" << c.command << "\ntouch done\nsleep 60\n";
    Tmux tmux;
    ASSERT_TRUE(tmux.start(script, 80, 25));
    ASSERT_TRUE(paneComesToShow(tmux, "Press any key to close this window.", 25, 20)) << c.what;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_NE(::access(dir.file("done").c_str(), F_OK), 0) << c.what << ": closed without a key";
    const PaneResult shown = tmux.capture(25);
    // The lines that end with the prompt's.
    const auto prompt = std::find(shown.rows.begin(), shown.rows.end(), c.shown.back());
    ASSERT_NE(prompt, shown.rows.end()) << c.what;
    ASSERT_GE(prompt - shown.rows.begin(), static_cast<std::ptrdiff_t>(c.shown.size() - 1)) << c.what;
    EXPECT_EQ(std::vector<std::string>(prompt + 1 - static_cast<std::ptrdiff_t>(c.shown.size()), prompt + 1), c.shown)
        << c.what;
    tmux.tmux("send-keys -t main x");
    EXPECT_TRUE(Tmux::waitFor(dir.file("done"), 10)) << c.what << ": a key did not close it";
  }
  // From a command prompt: no line, no wait.
  TempDir dir;
  const PaneResult shown = runInPane(paneCase("", "", true, ""), dir, wineCommand());
  EXPECT_EQ(std::find(shown.rows.begin(), shown.rows.end(), "Press any key to close this window."), shown.rows.end());
}

}  // namespace
}  // namespace ranker::testing
