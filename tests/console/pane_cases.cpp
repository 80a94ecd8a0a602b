/*
 * Produces terminal cases and, for a given run, two screens in the same PaneResult form, so that
 * they can be compared. modelOf calls runRankerProcess with made-up terminal facts and copies the
 * screen model it is handed; shownByPyte passes recorded bytes through a file to a Python script,
 * whose output goes through outputOf and readPyteScreen. The half-written-line functions give a
 * shell script and the rows expected after it. The case lists are built on the first call and
 * shared from then on.
 */
#include "console/pane_cases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "console/terminal_renderer.h"
#include "report/process.h"
#include "report/run_cases.h"

namespace ranker::testing {

PaneCase paneCase(std::string name, std::string config, bool hasWinners, std::string winners, int width, int rows,
                  std::string before) {
  return PaneCase{
      std::move(name), std::move(config), hasWinners, std::move(winners), width, rows, std::move(before), true};
}

// For a row of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
// empty.
std::string glyphRow(const ScreenModel& s, int row, bool utf8) {
  ByteBuffer glyphs;
  for (int c = 1; c <= s.width; ++c) appendGlyph(glyphs, cellAt(s, row, c), utf8);
  const std::string_view out = glyphs.view();
  return std::string(out.substr(0, out.find_last_not_of(' ') + 1));
}

// The screen model of the same run, started where the pane's cursor will be.
PaneResult modelOf(const PaneCase& c, const TempDir& dir, int startRow) {
  // Only the width, the rows and the character set are taken from the case; its config and winners
  // must already be files in `dir`.
  TerminalFacts facts;
  facts.stdoutIsTerminal = true;
  facts.width = c.width;
  facts.rows = c.rows;
  facts.startRow = startRow;
  facts.startColumn = 1;
  facts.utf8 = c.utf8;
  ProcessSetup setup;
  setup.directoryFd = dir.fd();
  setup.console = facts;
  // The bytes are dropped and success is reported, since only the model is wanted.
  setup.sink = [](std::string_view) { return 0; };
  PaneResult result;
  // Writes into the local `result` by reference, so it has to be called before runRankerProcess
  // returns.
  setup.screenAtEnd = [&](const ScreenModel& s) {
    for (int r = 1; r <= s.rows; ++r) result.rows.push_back(glyphRow(s, r, c.utf8));
    result.cursorRow = s.row;
    // A model column past the right edge is reported as the last one: 81 on an 80-column screen
    // gives 80.
    result.cursorColumn = std::min(s.column, s.width);
  };
  runRankerProcess(std::move(setup));
  return result;
}

std::string manyWinners(int n) {
  std::string w;
  for (int i = 1; i <= n; ++i) w += std::to_string(i * 37) + ",Player " + std::to_string(i) + "\r\n";
  return w;
}

const std::vector<HalfWrittenLine>& halfWrittenLines() {
  static const std::vector<HalfWrittenLine> cases = [] {
    std::string fullRow;
    // 20 times 4 characters fill the 80 columns exactly.
    for (int i = 0; i < 20; ++i) fullRow += "25.y";
    return std::vector<HalfWrittenLine>{
        {"InsideALine", "printf 'Checking the game... '", true, false, "Checking the game... x"},
        {"PastTheEndOfTheBottomRow", "printf '" + fullRow + "'", false, true, fullRow},
    };
  }();
  return cases;
}

std::string halfWrittenScript(const HalfWrittenLine& c, const std::string& binary, const std::string& sleeping) {
  return "seq 1 30\n" + c.printed + "\ntouch '" + sleeping + "'\nsleep 1\n" + (c.ownSession ? "setsid " : "") + binary +
         "\n";
}

std::vector<std::string> rowsBelowHalfWrittenLine(const HalfWrittenLine& c) {
  // Two lines start below the unfinished one before the run draws, and its
  // message's line end scrolls the window (rows 1-24) once more.
  std::vector<std::string> rows;
  // After `seq 1 30` and the unfinished line, rows 1-24 hold 7 to 30. The three scrolls leave 10
  // to 30 on rows 1-21, the unfinished line on 22 and the message on 23; the resize adds the empty
  // rows 24 and 25.
  for (int n = 10; n <= 30; ++n) rows.push_back(std::to_string(n));
  rows.push_back(c.shown);
  rows.push_back("VXM.CFG Not Found");
  rows.resize(25);
  return rows;
}

std::string exampleFile(const char* name) { return readFile(std::string(RANKER_SOURCE_DIR "/examples/game/") + name); }

namespace {

constexpr char kPython[] = "/usr/bin/python3";

}  // namespace

bool havePyte() { return std::system((std::string(kPython) + " -c 'import pyte' 2>/dev/null").c_str()) == 0; }

PaneResult shownByPyte(const TempDir& dir, const std::string& bytes, int width, int rows, const PyteResize* resize) {
  const std::string input = dir.file(".terminal-bytes");
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the command reads it.
  std::ofstream(input, std::ios::binary) << bytes;
  const std::string command =
      std::string(kPython) + " " + RANKER_SOURCE_DIR + "/tests/console/pyte_screen.py " + std::to_string(width) + " " +
      std::to_string(rows) +
      (resize != nullptr
           ? " " + std::to_string(resize->at) + " " + std::to_string(resize->width) + " " + std::to_string(resize->rows)
           : "") +
      " < " + input;
  // The script prints the screen as it is after the resize, so that many rows must be read before
  // the cursor line.
  if (resize != nullptr) rows = resize->rows;
  std::istringstream lines(outputOf(command));
  return readPyteScreen(lines, rows);
}

// The exit status is dropped, and a pipe that can't be opened gives an empty string.
std::string outputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// Expects one line for each row, then the cursor's row and column. With empty input there are no
// rows and the cursor stays at 0, 0.
PaneResult readPyteScreen(std::istream& lines, int rows) {
  PaneResult result;
  std::string line;
  for (int r = 0; r < rows && std::getline(lines, line); ++r) result.rows.push_back(line);
  lines >> result.cursorRow >> result.cursorColumn;
  return result;
}

const std::vector<PaneCase>& paneCases() {
  // Some literals below are split after a hex escape because it would take in any hex digits that
  // follow: "\x1b" joined to "c" would be read as one escape.
  static const std::vector<PaneCase> cases = {
      paneCase("ExampleReport", exampleFile("VXM.CFG"), true, exampleFile("WINNERS.VXM")),
      paneCase("ExampleReportOn60x15", exampleFile("VXM.CFG"), true, exampleFile("WINNERS.VXM"), 60, 15),
      paneCase("LongerThanTheScreen", configWith("10"), true, manyWinners(40)),
      paneCase("LongNames", configWith("10"), true,
               "150,ABCDEFGHIJKLMNOPQR\r\n150," + std::string(80, 'N') + "\r\n9," + std::string(100, 'M') + "\r\n"),
      paneCase("StarRowOverSeveralLines", configWith("1"), true, "400,Z\r\n"),
      paneCase("ControlBytesAndHighBytesShowAsGlyphs", configWith("10"), true,
               "150,\x1b[2J\x1b[31mRed\x1b]0;title\x07\r\n160,\x9b"
               "31m\xc7\xe9\xb0\xdb\x01\x7f\r\n"
               "170,\x1b"
               "c\x0e\x0f\x1b(0lqk\r\n"),
      paneCase("WinnersMissing", configWith("10"), false, ""),
      paneCase("TabsInNamesOnAFiveColumnDisplay", configWith("10"), true, "150,A\tB\t\tC\r\n9,\tD\r\n", 5, 12)};
  return cases;
}

PaneCase inTheCLocale() {
  PaneCase c = paneCase("HighBytesAsQuestionMarksInTheCLocale", configWith("10"), true,
                        "150,\xff\xe9\x01\x7f Name\r\n160,\xb0\xdb\r\n");
  // paneCase always sets utf8, so the C locale is chosen afterwards.
  c.utf8 = false;
  return c;
}

}  // namespace ranker::testing
