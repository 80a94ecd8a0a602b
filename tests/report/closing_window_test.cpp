// A console window that closes with the program (a double-click): the run
// ends with a line that asks for a key and a wait for one, after the report
// as after either message; in a folder without a game the lines before it
// say where the program belongs. Through the seam of both processes
// (windowClosesAtEnd), which the Windows console answers from
// GetConsoleProcessList; wine_console_test.cpp shows the real window.
#include "report/closing_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/process.h"
#include "report/run_cases.h"
#include "standings/standings_process.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

TEST(ClosingWindow, TheLinesFitTheWindowAndEndInCrLf) {
  EXPECT_EQ(closingWindowText("ranker.exe", false), "\r\nPress any key to close this window.\r\n");
  EXPECT_EQ(closingWindowText("ranker.exe", true),
            "\r\nPut ranker.exe in the game's folder, beside VXM.CFG and\r\n"
            "WINNERS.VXM, and start it there.\r\n"
            "Press any key to close this window.\r\n");
  const std::string text = closingWindowText("ranker-standings.exe", true);
  for (std::size_t begin = 0, end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
    EXPECT_LT(end - begin, 80u);
  }
}

struct GameCase {
  const char* name;
  bool config, winners;
  bool noGame;  // the lines say where the program belongs
};

constexpr GameCase kGames[] = {
    {"the report", true, true, false},
    {"VXM.CFG Not Found", false, true, true},
    {"NO RANKINGS", true, false, false},
};

void writeGame(const TempDir& dir, const GameCase& c) {
  if (c.config) dir.write("VXM.CFG", configWith("10"));
  if (c.winners) dir.write("WINNERS.VXM", "150,Alice\r\n");
}

// ranker on the console, with the window going at the end or not: what it
// wrote, and how many keys it waited for.
struct ConsoleRun {
  std::string out;
  int keys = 0;
};

ConsoleRun rankerOnConsole(const TempDir& dir, bool windowCloses) {
  ConsoleRun run;
  ProcessSetup setup;
  setup.directoryFd = dir.fd();
  setup.console.stdoutIsTerminal = true;
  setup.console.stdinIsTerminal = true;
  setup.sink = [&run](std::string_view bytes) {
    run.out.append(bytes);
    return 0;
  };
  setup.waitForKey = [&run] { ++run.keys; };
  setup.windowClosesAtEnd = [windowCloses] { return windowCloses; };
  EXPECT_EQ(runRankerProcess(std::move(setup)), 0);
  return run;
}

TEST(ClosingWindow, RankerEndsWithTheLineAndAKeyAfterTheReportAndTheMessages) {
  for (const GameCase& c : kGames) {
    TempDir dir;
    writeGame(dir, c);
    const ConsoleRun shared = rankerOnConsole(dir, false);
    EXPECT_EQ(shared.keys, 0) << c.name;
    EXPECT_NE(shared.out.find(c.name == std::string("the report") ? "Alice" : c.name), std::string::npos) << c.name;
    const ConsoleRun own = rankerOnConsole(dir, true);
    EXPECT_EQ(own.keys, 1) << c.name;
    EXPECT_EQ(own.out, shared.out + closingWindowText("ranker.exe", c.noGame)) << c.name;
  }
}

TEST(ClosingWindow, StandingsEndWithTheLineAndAKey) {
  for (const GameCase& c : kGames) {
    for (bool withDirectory : {false, true}) {
      TempDir dir;
      TempDir elsewhere;  // the current folder of a run given the game's
      writeGame(dir, c);
      std::string out, err;
      int keys = 0;
      const std::vector<const char*> arguments =
          withDirectory ? std::vector<const char*>{dir.path().c_str()} : std::vector<const char*>{};
      StandingsSetup setup;
      setup.arguments = arguments;
      setup.baseDirectoryFd = withDirectory ? elsewhere.fd() : dir.fd();
      setup.out = [&out](std::string_view bytes) {
        out.append(bytes);
        return 0;
      };
      setup.err = [&err](std::string_view bytes) {
        err.append(bytes);
        return 0;
      };
      setup.waitForKey = [&keys] { ++keys; };
      setup.windowClosesAtEnd = [] { return true; };
      const int status = runStandings(setup);
      EXPECT_EQ(status, c.config && c.winners ? 0 : 1) << c.name;
      // A run given arguments was not started by a double-click (a
      // scheduled one has a console of its own too): it never waits.
      if (withDirectory) {
        EXPECT_EQ(keys, 0) << c.name;
        EXPECT_EQ(out.find("Press any key"), std::string::npos) << c.name;
        continue;
      }
      EXPECT_EQ(keys, 1) << c.name;
      const std::string closing = closingWindowText("ranker-standings.exe", c.noGame);
      ASSERT_TRUE(out.ends_with(closing)) << c.name << ": " << out;
      EXPECT_EQ(status == 0, out.size() > closing.size()) << c.name;
    }
  }
}

}  // namespace
}  // namespace ranker::testing
