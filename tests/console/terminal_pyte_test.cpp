// Runs the real binary on a pseudo-terminal and feeds what it writes to a
// second terminal emulator, pyte: what it shows, and where its cursor
// stands, must be the printer's own screen model for the same run, as in
// tmux.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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
  // A run that prints without clearing the screen starts where the cursor
  // stands, which it learns only from the cursor query.
  if (!c.hasWinners && !mayPutBackTerminalInput())
    GTEST_SKIP() << "no cursor query is made where keys cannot be put back (dev.tty.legacy_tiocsti)";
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
INSTANTIATE_TEST_SUITE_P(CLocale, Pyte, ::testing::Values(inTheCLocale()),
                         [](const auto& info) { return info.param.name; });

// Reads what the terminal's other end `master` gets until `text` is among
// it (true), the program hangs up or `seconds` pass.
bool readUntil(int master, std::string& seen, const std::string& text, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (seen.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// A window grown from 80x25 to 100x35 mid-run: the terminal resets its
// scroll region, and the run sets it up again and draws the model's screen
// anew; the finished screen is the model's in its top-left 80x25 cells.
TEST(PyteByHand, AWindowGrownMidRunEndsWithTheModelsScreen) {
  if (!havePyte()) GTEST_SKIP() << "pyte is not installed (python3-pyte)";
  TempDir dir;
  // Short rows: every rank 0.
  const std::string config = configWith("9E9");
  dir.write("VXM.CFG", config);
  const std::string fifo = dir.file("WINNERS.VXM");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  int master = -1;
  const pid_t pid = startOnTerminal(dir.path(), master, {}, [] {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ::ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
  });
  ASSERT_GE(pid, 0);
  std::string seen;
  // Enough rows that the gathered output is drawn before the window grows;
  // the run writes as it reads, so what it writes is read meanwhile.
  const std::string first = manyWinners(12000);
  std::atomic<bool> fed{false};
  std::thread feeder([&] {
    (void)!::write(writer, first.data(), first.size());
    fed = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fed && std::chrono::steady_clock::now() < deadline) readUntil(master, seen, "\x01", 1);
  feeder.join();
  readUntil(master, seen, "\x01", 1);
  ASSERT_NE(seen.find("Player 8"), std::string::npos) << "nothing drawn before the window grew";
  winsize grown{};
  grown.ws_col = 100;
  grown.ws_row = 35;
  const PyteResize resize{seen.size(), 100, 35};
  ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &grown), 0);
  readUntil(master, seen, "\x01", 1);
  const std::string last = "150,Last One\r\n";
  ASSERT_EQ(::write(writer, last.data(), last.size()), static_cast<ssize_t>(last.size()));
  ::close(writer);
  readUntil(master, seen, "\x01", 20);  // to the hang-up
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  TempDir same;
  const PaneCase c = paneCase("grown", config, true, first + last);
  same.write("VXM.CFG", c.config);
  same.write("WINNERS.VXM", c.winners);
  const PaneResult model = modelOf(c, same, 1);
  const PaneResult shown = shownByPyte(same, seen, 80, 25, &resize);
  ASSERT_EQ(shown.rows.size(), 35u);
  for (size_t r = 0; r < model.rows.size(); ++r) EXPECT_EQ(shown.rows[r], model.rows[r]) << "row " << r + 1;
  for (size_t r = model.rows.size(); r < 35; ++r) EXPECT_EQ(shown.rows[r], "") << "row " << r + 1;
  EXPECT_EQ(shown.cursorRow, model.cursorRow);
  EXPECT_EQ(shown.cursorColumn, model.cursorColumn);
}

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

// pyte as the terminal while the program runs: it answers the cursor
// query itself, and the steps type keys as a person would (see
// pyte_terminal.py). The rows it shows, its cursor, and the exit status.
struct PyteRun {
  PaneResult screen;
  int status = -1;
};

PyteRun runOnPyte(const TempDir& dir, const std::string& command, const std::vector<std::string>& steps, int width = 80,
                  int rows = 25) {
  std::string line = "cd '" + dir.path() +
                     "' && /usr/bin/python3 " RANKER_SOURCE_DIR "/tests/console/pyte_terminal.py " +
                     std::to_string(width) + " " + std::to_string(rows) + " \"" + command + "\"";
  for (const std::string& step : steps) line += " '" + step + "'";
  std::istringstream lines(outputOf(line));
  PyteRun run;
  run.screen = readPyteScreen(lines, rows);
  lines >> run.status;
  return run;
}

bool showsText(const PyteRun& run, const std::string& text) {
  for (const std::string& row : run.screen.rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// A line typed while the run starts, and one not yet ended, are left for
// whoever reads the terminal next; the report is the model's screen.
TEST(PyteInTheLoop, TypedAheadInputReachesTheNextReader) {
  if (!havePyte()) GTEST_SKIP() << "pyte is not installed (python3-pyte)";
  TempDir dir;
  dir.write("VXM.CFG", exampleFile("VXM.CFG"));
  dir.write("WINNERS.VXM", exampleFile("WINNERS.VXM"));
  const PyteRun run = runOnPyte(dir, std::string("sleep 1; ") + RANKER_BINARY + "; head -n 2 > typed",
                                {"sleep:300", "keys:echo one\\rtwo", "wait:Grey Marshal", "sleep:200", "keys:\\r"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(dir.file("typed")), "echo one\ntwo\n");
  const PaneCase c = paneCase("typed", exampleFile("VXM.CFG"), true, exampleFile("WINNERS.VXM"));
  const PaneResult model = modelOf(c, dir, 1);
  ASSERT_EQ(run.screen.rows.size(), model.rows.size());
  for (size_t r = 0; r < model.rows.size(); ++r) EXPECT_EQ(run.screen.rows[r], model.rows[r]) << "row " << r + 1;
}

// pyte answers the cursor query after the run has stopped waiting for it
// and printed its message (the winners file is missing): the run waits for
// that answer before it ends and drops it, keys typed meanwhile stay, and
// nothing of the answer shows.
TEST(PyteInTheLoop, ALateAnswerNeverReachesTheNextReader) {
  if (!havePyte()) GTEST_SKIP() << "pyte is not installed (python3-pyte)";
  if (!mayPutBackTerminalInput())
    GTEST_SKIP() << "the kernel lets no process here put keys back (dev.tty.legacy_tiocsti)";
  TempDir dir;
  dir.write("VXM.CFG", configWith("100"));
  const PyteRun run = runOnPyte(dir, std::string(RANKER_BINARY) + "; head -n 1 > typed",
                                {"late:400", "sleep:300", "keys:ab", "sleep:300", "keys:\\r", "wait:NO RANKINGS"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(dir.file("typed")), "ab\n");
  EXPECT_TRUE(showsText(run, "NO RANKINGS"));
  for (const std::string& row : run.screen.rows) EXPECT_EQ(row.find_first_of("[;"), std::string::npos) << row;
}

// At the end-of-run key wait (after an untrapped error: the route's message
// fails to be written, fail_writes_preload.cpp) an arrow key or F1 is taken
// whole: the next reader gets only the Enter typed after it.
TEST(PyteInTheLoop, KeyWaitTakesAWholeKey) {
  if (!havePyte()) GTEST_SKIP() << "pyte is not installed (python3-pyte)";
  for (const char* key : {"\\x1b[A", "\\x1bOP"}) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    const PyteRun run = runOnPyte(
        dir,
        std::string("LD_PRELOAD=") + RANKER_FAIL_WRITES_LIBRARY +
            " RANKER_FAIL_WRITES=1 ASAN_OPTIONS=verify_asan_link_order=0 " + RANKER_BINARY + "; head -n 1 > left",
        {"wait:Hit any key to return to system", "sleep:400", std::string("keys:") + key, "sleep:300", "keys:\\r"});
    EXPECT_EQ(run.status, 0) << key;
    EXPECT_EQ(readFile(dir.file("left")), "\n") << key;
    EXPECT_TRUE(showsText(run, "Hit any key to return to system")) << key;
    EXPECT_FALSE(showsText(run, "[A") || showsText(run, "OP")) << key;
  }
}

// A run that cannot learn where the cursor stands, started after a line
// the shell left unfinished on the bottom row: the line stays whole, the
// message on the row below it.
class HalfWrittenLineOnPyte : public ::testing::TestWithParam<HalfWrittenLine> {};

TEST_P(HalfWrittenLineOnPyte, StaysAboveTheMessage) {
  if (!havePyte()) GTEST_SKIP() << "pyte is not installed (python3-pyte)";
  const HalfWrittenLine& c = GetParam();
  TempDir dir;
  std::ofstream(dir.file("run.sh")) << halfWrittenScript(c, RANKER_BINARY, dir.file("sleeping"));
  std::vector<std::string> steps;
  if (c.typeX) steps = {"wait:Checking the game", "sleep:200", "keys:x"};
  const PyteRun run = runOnPyte(dir, "sh run.sh", steps);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> expected = rowsBelowHalfWrittenLine(c);
  ASSERT_EQ(run.screen.rows.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(run.screen.rows[r], expected[r]) << "row " << r + 1;
  EXPECT_EQ(run.screen.cursorRow, 24);
  EXPECT_EQ(run.screen.cursorColumn, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, HalfWrittenLineOnPyte, ::testing::ValuesIn(halfWrittenLines()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ranker::testing
