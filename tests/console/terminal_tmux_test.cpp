// Runs the real binary in a detached tmux pane and compares what the
// terminal emulator shows, and where its cursor stands, with the printer's
// own screen model for the same run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/pane_cases.h"
#include "console/terminal_renderer.h"
#include "console/tmux_pane.h"
#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

class Pane : public ::testing::TestWithParam<PaneCase> {};

TEST_P(Pane, ShowsWhatTheScreenModelHolds) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const PaneCase& c = GetParam();
  // A run that prints without clearing the screen starts where the cursor
  // stands, which it learns only from the cursor query.
  if (!c.hasWinners && !mayPutBackTerminalInput())
    GTEST_SKIP() << "no cursor query is made where keys cannot be put back (dev.tty.legacy_tiocsti)";
  TempDir dir;
  dir.write("VXM.CFG", c.config);
  if (c.hasWinners) dir.write("WINNERS.VXM", c.winners);
  PaneResult shown = runInPane(c, dir, RANKER_BINARY);
  ASSERT_TRUE(c.before.empty()) << "cases with earlier content are checked by hand";
  PaneResult model = modelOf(c, dir, 1);
  for (size_t r = 0; r < model.rows.size(); ++r) EXPECT_EQ(shown.rows[r], model.rows[r]) << "row " << r + 1;
  EXPECT_EQ(shown.cursorRow, model.cursorRow);
  EXPECT_EQ(shown.cursorColumn, model.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pane, ::testing::ValuesIn(paneCases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(CLocale, Pane, ::testing::Values(inTheCLocale()),
                         [](const auto& info) { return info.param.name; });

TEST(PaneByHand, FailureMessageBelowEarlierContentWithoutClearing) {
  if (!mayPutBackTerminalInput())
    GTEST_SKIP() << "no cursor query is made where keys cannot be put back (dev.tty.legacy_tiocsti)";
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  PaneCase c = paneCase("", "", false, "", 80, 25, "printf 'old one\\nold two\\n'\n");
  PaneResult shown = runInPane(c, dir, RANKER_BINARY);
  EXPECT_EQ(shown.rows[0], "old one");
  EXPECT_EQ(shown.rows[1], "old two");
  EXPECT_EQ(shown.rows[2], "VXM.CFG Not Found");
  EXPECT_EQ(shown.rows[3], "");
  EXPECT_EQ(shown.cursorRow, 4);
  EXPECT_EQ(shown.cursorColumn, 1);
}

TEST(PaneByHand, StartOnTheBottomRowScrollsTheWindowFirst) {
  if (!mayPutBackTerminalInput())
    GTEST_SKIP() << "no cursor query is made where keys cannot be put back (dev.tty.legacy_tiocsti)";
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  PaneCase c = paneCase("", "", false, "", 80, 25, "i=1; while [ $i -le 24 ]; do echo L$i; i=$((i+1)); done\n");
  PaneResult shown = runInPane(c, dir, RANKER_BINARY);
  // The window (rows 1-24) scrolls once for the start on row 25 and once per
  // line end on its bottom row; row 25 stays blank.
  for (int r = 1; r <= 21; ++r) EXPECT_EQ(shown.rows[static_cast<size_t>(r - 1)], "L" + std::to_string(r + 3));
  EXPECT_EQ(shown.rows[21], "");
  EXPECT_EQ(shown.rows[22], "NO RANKINGS");
  EXPECT_EQ(shown.rows[23], "");
  EXPECT_EQ(shown.rows[24], "");
  EXPECT_EQ(shown.cursorRow, 24);
}

// A run that cannot learn where the cursor stands, started after a line
// the shell left unfinished on the bottom row: the line stays whole, the
// message on the row below it. In tmux, and in GNU screen (run in the tmux
// pane, which shows what screen draws).
class HalfWrittenLineInPane : public ::testing::TestWithParam<HalfWrittenLine> {};

void expectRowsBelowHalfWrittenLine(const HalfWrittenLine& c, const PaneResult& shown) {
  const std::vector<std::string> expected = rowsBelowHalfWrittenLine(c);
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(shown.rows[r], expected[r]) << "row " << r + 1;
  EXPECT_EQ(shown.cursorRow, 24);
  EXPECT_EQ(shown.cursorColumn, 1);
}

PaneResult runAfterHalfWrittenLine(const HalfWrittenLine& c, const TempDir& dir, bool inScreen) {
  const std::string inner = dir.file("inner.sh");
  std::ofstream(inner) << "cd '" << dir.path() << "'\n"
                       << halfWrittenScript(c, RANKER_BINARY, dir.file("sleeping")) << "touch '" << dir.file("done")
                       << "'\nsleep 60\n";
  std::string script = inner;
  if (inScreen) {
    std::ofstream(dir.file("screenrc")) << "startup_message off\nvbell off\n";
    script = dir.file("outer.sh");
    std::ofstream(script) << "exec screen -c '" << dir.file("screenrc") << "' sh '" << inner << "'\n";
  }
  Tmux tmux;
  if (!tmux.start(script, 80, 25)) ADD_FAILURE() << "tmux did not start";
  if (!Tmux::waitFor(dir.file("sleeping"), 10)) ADD_FAILURE() << "the line before the run was not printed";
  if (c.typeX) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tmux.tmux("send-keys -t main x");
  }
  if (!Tmux::waitFor(dir.file("done"), 20)) ADD_FAILURE() << "the program did not finish in the pane";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return tmux.capture(25);
}

TEST_P(HalfWrittenLineInPane, StaysAboveTheMessageInTmux) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  expectRowsBelowHalfWrittenLine(GetParam(), runAfterHalfWrittenLine(GetParam(), dir, false));
}

TEST_P(HalfWrittenLineInPane, StaysAboveTheMessageInGnuScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  if (outputOf("command -v screen").empty()) GTEST_SKIP() << "GNU screen is not installed";
  TempDir dir;
  expectRowsBelowHalfWrittenLine(GetParam(), runAfterHalfWrittenLine(GetParam(), dir, true));
}

INSTANTIATE_TEST_SUITE_P(Cases, HalfWrittenLineInPane, ::testing::ValuesIn(halfWrittenLines()),
                         [](const auto& info) { return info.param.name; });

// After `su -c`, which starts the command in a session of its own, the
// terminal is not the run's controlling one: no cursor query, and the
// message on a new line at the bottom of the screen, every line shown
// before it kept above it (those scrolled off the top in the history).
TEST(PaneByHand, AfterSuDashCTheMessageGoesBelowEverythingShown) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to su to the user nobody without a password";
  if (outputOf("command -v su").empty()) GTEST_SKIP() << "su is not installed (util-linux)";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  std::filesystem::copy_file(RANKER_BINARY, dir.file("ranker"));
  ASSERT_EQ(::chmod(dir.file("ranker").c_str(), 0755), 0);
  const std::string script = dir.file("run.sh");
  std::ofstream(script) << "printf 'old one\\nold two\\n'\ncd '" << dir.path()
                        << "'\nsu -s /bin/sh nobody -c ./ranker\ntouch '" << dir.file("done") << "'\nsleep 60\n";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(script, 80, 25));
  ASSERT_TRUE(Tmux::waitFor(dir.file("done"), 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<std::string> lines;
  std::istringstream history(tmux.tmux("capture-pane -p -S - -t main"));
  for (std::string line; std::getline(history, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) lines.push_back(line);
  }
  const std::vector<std::string> expected = {"old one", "old two", "VXM.CFG Not Found"};
  EXPECT_EQ(lines, expected);
  const PaneResult shown = tmux.capture(25);
  EXPECT_EQ(shown.rows[22], "VXM.CFG Not Found");
  EXPECT_EQ(shown.cursorRow, 24);
}

TEST(PaneByHand, BackgroundJobDoesNotStopOnTheCursorQuery) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  const std::string script = dir.file("run.sh");
  const std::string done = dir.file("done");
  // With job control on, "&" gives the run a process group of its own that
  // is not the terminal's foreground group.
  std::ofstream(script) << "set -m\ncd '" << dir.path() << "'\n"
                        << RANKER_BINARY << " & wait $!\ntouch '" << done << "'\nsleep 60\n";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(script, 80, 25));
  ASSERT_TRUE(Tmux::waitFor(done, 10));
  // A stopped job never gets to print its report.
  bool shown = false;
  for (const std::string& row : tmux.capture(25).rows) shown = shown || row.find("Colonel") != std::string::npos;
  EXPECT_TRUE(shown) << "the background run was stopped";
}

// Lines typed while the run starts, whole or not yet ended, are left for
// whoever reads the terminal next.
TEST(PaneByHand, TypedAheadInputReachesTheNextReader) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  const std::string script = dir.file("run.sh");
  std::ofstream(script) << "cd '" << dir.path() << "'\nsleep 1\n"
                        << RANKER_BINARY << "\ntouch ran\n"
                        << "head -n 2 > typed\ntouch done\nsleep 60\n";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(script, 80, 25));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.tmux("send-keys -t main 'echo one' Enter 'two'");
  ASSERT_TRUE(Tmux::waitFor(dir.file("ran"), 10));
  EXPECT_TRUE(paneShows(tmux, "Colonel", 25));
  tmux.tmux("send-keys -t main Enter");
  ASSERT_TRUE(Tmux::waitFor(dir.file("done"), 10));
  EXPECT_EQ(readFile(dir.file("typed")), "echo one\ntwo\n");
}

// The end-of-run key wait takes a key that sends several bytes whole. The
// wait comes after an untrapped error: here the route's message fails to
// be written (fail_writes_preload.cpp), and the error report follows.
TEST(PaneByHand, KeyWaitTakesAWholeArrowKey) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const char* key : {"Up", "F1"}) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    const std::string script = dir.file("run.sh");
    std::ofstream(script) << "cd '" << dir.path() << "'\nLD_PRELOAD='" << RANKER_FAIL_WRITES_LIBRARY
                          << "' RANKER_FAIL_WRITES=1 ASAN_OPTIONS=verify_asan_link_order=0 " << RANKER_BINARY
                          << "\ntouch ran\nhead -n 1 > left\ntouch done\nsleep 60\n";
    Tmux tmux;
    ASSERT_TRUE(tmux.start(script, 80, 25));
    ASSERT_TRUE(paneComesToShow(tmux, "Hit any key to return to system", 25, 4)) << key;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // past the pause before the wait
    tmux.tmux(std::string("send-keys -t main ") + key);
    ASSERT_TRUE(Tmux::waitFor(dir.file("ran"), 10)) << key;
    tmux.tmux("send-keys -t main Enter");
    ASSERT_TRUE(Tmux::waitFor(dir.file("done"), 10)) << key;
    EXPECT_EQ(readFile(dir.file("left")), "\n") << key;
  }
}

// TERM=dumb: the report's lines below what the pane showed, nothing cleared.
TEST(PaneByHand, DumbTerminalGetsPlainLines) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  const std::string script = dir.file("run.sh");
  std::ofstream(script) << "echo before\ncd '" << dir.path() << "'\nTERM=dumb " << RANKER_BINARY
                        << "\ntouch done\nsleep 60\n";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(script, 80, 25));
  ASSERT_TRUE(Tmux::waitFor(dir.file("done"), 10));
  const PaneResult shown = tmux.capture(25);
  const std::vector<std::string> expected = {"before",
                                             "Vexmoor v1.6a Ranking Program",
                                             "By Maelgrin",
                                             "",
                                             "Player name       Points Rank",
                                             "~~~~~~~~~~~~~~~~~ ~~~~~~ ~~~~~~~~~~~~~~~~~~~~~~~",
                                             "Alice             150    Colonel",
                                             ""};
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(shown.rows[r], expected[r]) << "row " << r + 1;
  EXPECT_EQ(shown.cursorRow, 8);
}

// The window grows from 80x25 to 100x35 while the report is drawn (its
// winners come through a FIFO): the terminal drops the scroll region on the
// resize, and the report is set up and drawn anew; the top-left 80x25 cells
// end as the screen model's.
TEST(PaneByHand, WindowGrownMidRunEndsWithTheModelsScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string config = configWith("10");
  dir.write("VXM.CFG", config);
  const std::string fifo = dir.file("WINNERS.VXM");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string first = manyWinners(9000);
  const std::string last = "150,Last One\r\n";
  const std::string script = dir.file("run.sh");
  std::ofstream(script) << "cd '" << dir.path() << "'\n" << RANKER_BINARY << "\ntouch done\nsleep 60\n";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(script, 80, 25));
  std::thread feeder([&] { (void)!::write(writer, first.data(), first.size()); });
  const bool drawn = paneComesToShow(tmux, "Player", 25, 60);
  feeder.join();
  ASSERT_TRUE(drawn) << "nothing drawn before the end";
  tmux.tmux("resize-window -t main -x 100 -y 35");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(::write(writer, last.data(), last.size()), static_cast<ssize_t>(last.size()));
  ::close(writer);
  // Under the sanitizers drawing 9000 rows in the pane takes a while.
  ASSERT_TRUE(Tmux::waitFor(dir.file("done"), 150));
  const PaneResult shown = tmux.capture(35);
  ::unlink(fifo.c_str());
  dir.write("WINNERS.VXM", first + last);
  const PaneResult model = modelOf(paneCase("", config, true, first + last), dir, 1);
  for (size_t r = 0; r < model.rows.size(); ++r) {
    EXPECT_EQ(shown.rows[r].substr(0, 80), model.rows[r]) << "row " << r + 1;
  }
  EXPECT_EQ(shown.cursorRow, model.cursorRow);
  EXPECT_EQ(shown.cursorColumn, model.cursorColumn);
}

TEST(PaneByHand, InterruptDuringALongStarRowGivesTheTerminalBack) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("VXM.CFG", configWith("1"));
  dir.write("WINNERS.VXM", "1E30,Emperor\r\n");
  const std::string script = dir.file("run.sh");
  const std::string started = dir.file("started");
  const std::string done = dir.file("done");
  std::ofstream(script) << "trap true INT\ncd '" << dir.path() << "'\ntouch '" << started << "'\n"
                        << RANKER_BINARY << "\ni=1; while [ $i -le 30 ]; do echo after$i; i=$((i+1)); done\ntouch '"
                        << done << "'\nsleep 60\n";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(script, 80, 25));
  ASSERT_TRUE(Tmux::waitFor(started, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.tmux("send-keys -t main C-c");
  ASSERT_TRUE(Tmux::waitFor(done, 20)) << "ranker did not stop on the interrupt";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  PaneResult shown = tmux.capture(25);
  // With the whole screen back, the last line stands on row 24 and the cursor
  // on row 25; inside a leftover scroll region they would be one row higher.
  EXPECT_EQ(shown.rows[23], "after30");
  EXPECT_EQ(shown.cursorRow, 25);
}

// Ctrl-Z mid-report in an interactive shell, then fg. While the job is
// stopped the terminal is the shell's: its output scrolls the whole screen,
// so after 30 lines its prompt stands on the bottom row, which the run's
// scroll region leaves out. Going on, the run takes the terminal again and
// redraws; the finished screen is the model's, the shell's prompt after it.
TEST(PaneByHand, StopAndGoOnInAShell) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  const std::string fifo = dir.file("WINNERS.VXM");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // the run reads on until it is closed
  ASSERT_GE(writer, 0);
  // More than the first piece of terminal output holds, so that rows show.
  const std::string first = manyWinners(1200);
  ASSERT_EQ(::write(writer, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  const std::string script = dir.file("shell.sh");
  std::ofstream(script) << "cd '" << dir.path() << "'\nexec env PS1='$ ' bash --norc --noprofile -i\n";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(script, 80, 25));
  ASSERT_TRUE(paneComesToShow(tmux, "$", 25, 10));
  tmux.tmux(std::string("send-keys -t main '") + RANKER_BINARY + "' Enter");
  ASSERT_TRUE(paneComesToShow(tmux, "Player ", 25, 10));
  tmux.tmux("send-keys -t main C-z");
  ASSERT_TRUE(paneComesToShow(tmux, "Stopped", 25, 10));
  tmux.tmux("send-keys -t main 'seq 30' Enter");
  ASSERT_TRUE(paneComesToShow(tmux, "30", 25, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const PaneResult stopped = tmux.capture(25);
  EXPECT_EQ(stopped.rows[23], "30");
  EXPECT_EQ(stopped.rows[24], "$");
  EXPECT_EQ(stopped.cursorRow, 25);

  tmux.tmux("send-keys -t main fg Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string last = "150,Last One\r\n";
  ASSERT_EQ(::write(writer, last.data(), last.size()), static_cast<ssize_t>(last.size()));
  ::close(writer);
  ASSERT_TRUE(paneComesToShow(tmux, "Last One", 25, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const PaneResult shown = tmux.capture(25);

  TempDir same;
  const PaneCase c = paneCase("stopped", configWith("10"), true, first + last);
  same.write("VXM.CFG", c.config);
  same.write("WINNERS.VXM", c.winners);
  const PaneResult model = modelOf(c, same, 1);
  for (size_t r = 0; r < model.rows.size(); ++r) {
    if (static_cast<int>(r) + 1 == model.cursorRow) {
      EXPECT_EQ(shown.rows[r], "$") << "row " << r + 1;  // the prompt where the run left the cursor
    } else {
      EXPECT_EQ(shown.rows[r], model.rows[r]) << "row " << r + 1;
    }
  }
}

}  // namespace
}  // namespace ranker::testing
