// The cases that terminal emulators run the real binary on, and the screen
// model of the same run that what they show is compared with.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "support/test_support.h"

namespace ranker::testing {

struct PaneResult {
  std::vector<std::string> rows;  // as shown, trailing blanks removed
  int cursorRow = 0;              // from 1
  int cursorColumn = 0;
};

struct PaneCase {
  std::string name;
  std::string config;
  bool hasWinners = true;
  std::string winners;
  int width = 80;
  int rows = 25;
  std::string before;  // printed before ranker starts
  bool utf8 = true;    // the locale's character set; otherwise C
};

inline void PrintTo(const PaneCase& c, std::ostream* os) { *os << c.name; }

PaneCase paneCase(std::string name, std::string config, bool hasWinners, std::string winners, int width = 80,
                  int rows = 25, std::string before = "");

// A row of the model as an emulator shows it: glyphs in UTF-8 (or the ASCII
// stand-ins), trailing blanks removed.
std::string glyphRow(const ScreenModel& s, int row, bool utf8 = true);

// The screen model of the same run, started at (startRow, 1).
PaneResult modelOf(const PaneCase& c, const TempDir& dir, int startRow);

std::string manyWinners(int n);
std::string exampleFile(const char* name);

// Whether pyte, a terminal emulator in Python (python3-pyte), is here.
bool havePyte();
// What pyte shows on a width x rows screen once it has been fed `bytes`
// (through a file in `dir`); with `resizeAt` set, the screen is resized to
// newWidth x newRows after that many bytes.
struct PyteResize {
  size_t at = 0;
  int width = 0;
  int rows = 0;
};
PaneResult shownByPyte(const TempDir& dir, const std::string& bytes, int width, int rows,
                       const PyteResize* resize = nullptr);
// What `command` (sh) writes on its standard output.
std::string outputOf(const std::string& command);
// The rows and the cursor as the pyte scripts print them, read from `lines`.
PaneResult readPyteScreen(std::istream& lines, int rows);

// The example, long reports, long names, star rows, control and high bytes,
// a missing winners file, tabs on a narrow display.
const std::vector<PaneCase>& paneCases();
// High bytes, a control byte and DEL in the C locale: each shows as '?'.
PaneCase inTheCLocale();

// A line that the shell left unfinished on the bottom row of a full 80x25
// screen when the run starts without learning where the cursor is.
struct HalfWrittenLine {
  std::string name;
  std::string printed;  // sh commands that leave the line unfinished
  bool typeX = false;   // `x` is typed after them: the run then makes no query
  // The run starts in a session of its own (setsid, as `su -c` starts a
  // command): the terminal is not its controlling one, and it makes no query.
  bool ownSession = false;
  std::string shown;  // the line as the screen shows it
};
inline void PrintTo(const HalfWrittenLine& c, std::ostream* os) { *os << c.name; }

// Inside a line ("Checking the game... " and an `x` typed), and past the end
// of the bottom row (80 characters, the cursor waiting to wrap).
const std::vector<HalfWrittenLine>& halfWrittenLines();
// The sh script for the case: `seq 1 30`, the unfinished line, then `touch
// SLEEPING` and a second's sleep (when `x` is typed, in it), then `ranker`
// (the binary given) without a configuration file.
std::string halfWrittenScript(const HalfWrittenLine& c, const std::string& binary, const std::string& sleeping);
// The 80x25 screen once such a run is over: the lines before it, the
// unfinished one whole, "VXM.CFG Not Found" on the row below it, the cursor
// on column 1 of the row after that (24).
std::vector<std::string> rowsBelowHalfWrittenLine(const HalfWrittenLine& c);

}  // namespace ranker::testing
