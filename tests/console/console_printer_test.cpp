/*
 * Drives the console printer through short sequences of prints and column moves and checks the
 * layout that comes out. For redirected output the tests compare the exact byte stream, so a line
 * end or space too many shows; for a display they mostly compare rows and the cursor of the
 * fixture's screen model, both counted from 1. Where the two kinds of output follow different
 * rules, one test often runs the same calls on both. The last tests fill in a PrinterSetup by
 * hand, with callbacks for the sink, a lost screen and the start position, and change or count
 * what those callbacks return between flushes.
 */
#include "console/console_printer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "errors/run_error.h"
#include "support/printer_fixture.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// 48 bytes: 17, 6 and 23 tildes with a space between. On a line of 80 it still fits from column
// 33, where the room is exactly 48, and from no later column.
const std::string kRule = "~~~~~~~~~~~~~~~~~ ~~~~~~ ~~~~~~~~~~~~~~~~~~~~~~~";

std::string spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string name(int n) { return std::string(static_cast<size_t>(n), 'N'); }

// An item that does not fit in the rest of the line is not split: the line end comes first and the
// whole item follows on the new line.
TEST(RedirectedPrinter, HeaderRuleFitsAtColumnOneButNotAtColumnForty) {
  auto f = PrinterFixture::redirected();
  printItem(f->p(), kRule);
  EXPECT_EQ(f->bytes(), kRule);

  auto g = PrinterFixture::redirected();
  printItem(g->p(), name(39));  // column 40 next: room 41 < 48
  printItem(g->p(), kRule);
  EXPECT_EQ(g->bytes(), name(39) + "\r\n" + kRule);
}

struct NameMoveCase {
  int nameLength;
  std::string expected;  // redirected bytes after the name, the move and "X"
};

// Adds nothing to the gtest base; TEST_P needs a class of its own to tie the cases to.
class NameThenMoveTo18 : public ::testing::TestWithParam<NameMoveCase> {};

TEST_P(NameThenMoveTo18, PointsColumnFollowsTheName) {
  const NameMoveCase& c = GetParam();
  auto f = PrinterFixture::redirected();
  printItem(f->p(), name(c.nameLength));
  moveToColumn(f->p(), 18);
  printItem(f->p(), "X");
  EXPECT_EQ(f->bytes(), name(c.nameLength) + c.expected);
}

// After 5 characters 12 spaces reach column 18; after 17 the next column is already 18 and nothing
// is written. From 18 on the column lies behind, so the line ends and 17 spaces follow. Names of
// 80 and 100 get the same single line end: redirected output does not break a long name at 80.
INSTANTIATE_TEST_SUITE_P(NameLengths, NameThenMoveTo18,
                         ::testing::Values(NameMoveCase{5, spaces(12) + "X"}, NameMoveCase{17, "X"},
                                           NameMoveCase{18, "\r\n" + spaces(17) + "X"},
                                           NameMoveCase{80, "\r\n" + spaces(17) + "X"},
                                           NameMoveCase{100, "\r\n" + spaces(17) + "X"}),
                         [](const auto& info) { return "Length" + std::to_string(info.param.nameLength); });

TEST(DisplayPrinter, NamesThenMoveTo18) {
  // 17: no gap. 80: the full line ends once, no empty line. 100: wraps after 80.
  struct Case {
    int length;
    std::vector<std::string> rows;
  };
  for (const Case& c : {Case{17, {name(17) + "X"}}, Case{18, {name(18), spaces(17) + "X"}},
                        Case{80, {name(80), spaces(17) + "X"}}, Case{100, {name(80), name(20), spaces(17) + "X"}}}) {
    auto f = PrinterFixture::display();
    printItem(f->p(), name(c.length));
    moveToColumn(f->p(), 18);
    printItem(f->p(), "X");
    // Rows count from 1, the vector from 0.
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(f->row(static_cast<int>(i) + 1), c.rows[i]) << c.length;
    // The row below the last expected one must be blank, which catches text that slipped down a
    // row.
    EXPECT_EQ(f->row(static_cast<int>(c.rows.size()) + 1), "") << c.length;
  }
}

// 17 spaces and 8 bytes make 25, so column 26 is next and the move to it writes nothing. After the
// A, column 25 lies behind: the line ends and 24 spaces lead up to the B.
TEST(RedirectedPrinter, EightByteNumberItemThenMoves) {
  auto f = PrinterFixture::redirected();
  moveToColumn(f->p(), 18);
  printItem(f->p(), " 123456 ");  // p = 25 afterwards
  moveToColumn(f->p(), 26);
  printItem(f->p(), "A");
  moveToColumn(f->p(), 25);
  printItem(f->p(), "B");
  EXPECT_EQ(f->bytes(), spaces(17) + " 123456 A\r\n" + spaces(24) + "B");
}

// 40 stars fill columns 41 to 80. A full line does not end by itself; it is the next star, finding
// no room, that brings the line end.
TEST(Printer, TheFortyFirstStarFromColumn41GoesToTheNextLine) {
  for (bool redirected : {true, false}) {
    auto f = redirected ? PrinterFixture::redirected() : PrinterFixture::display();
    moveToColumn(f->p(), 41);
    for (int i = 0; i < 41; ++i) printItem(f->p(), "*");
    if (redirected) {
      EXPECT_EQ(f->bytes(), spaces(40) + std::string(40, '*') + "\r\n*");
    } else {
      EXPECT_EQ(f->row(2), "*");
    }
  }
}

// Of the 120 stars, 40 complete the first line and 80 fill the second. Since the full second line
// has not ended yet, the empty printLine supplies its only line end and E starts the third line,
// with no blank one between.
TEST(Printer, OneByteItemsFromColumn41CarryOverByTheFitRule) {
  for (bool redirected : {true, false}) {
    auto f = redirected ? PrinterFixture::redirected() : PrinterFixture::display();
    moveToColumn(f->p(), 41);
    for (int i = 0; i < 40 + 80; ++i) printItem(f->p(), "*");
    printLine(f->p(), "");  // exactly 80 on the second line: one line end
    printItem(f->p(), "E");
    if (redirected) {
      EXPECT_EQ(f->bytes(), spaces(40) + std::string(40, '*') + "\r\n" + std::string(80, '*') + "\r\nE");
    } else {
      EXPECT_EQ(f->row(1), spaces(40) + std::string(40, '*'));
      EXPECT_EQ(f->row(2), std::string(80, '*'));
      EXPECT_EQ(f->row(3), "E");
    }
  }
}

// One move from a given fill of the line; expected leaves out the characters already there. The
// target is a 16-bit number, so the cases can go to both ends of its range.
struct MoveCase {
  int start;  // characters already on the line
  std::int16_t n;
  std::string expected;
};

class MoveToColumn : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveToColumn, TargetIsReducedModuloTheWidth) {
  const MoveCase& c = GetParam();
  auto f = PrinterFixture::redirected();
  printItem(f->p(), name(c.start));
  moveToColumn(f->p(), c.n);
  printItem(f->p(), "X");
  EXPECT_EQ(f->bytes(), name(c.start) + c.expected);
}

// Targets below 1 act as column 1. Larger ones wrap at 80: 81 becomes 1, 100 becomes 20 (19
// spaces), and 32767 = 409 * 80 + 47 becomes 47 (46 spaces). A line end comes first only when the
// reduced column lies behind, as with column 20 after 25 characters.
INSTANTIATE_TEST_SUITE_P(
    Columns, MoveToColumn,
    ::testing::Values(MoveCase{0, 0, "X"}, MoveCase{3, 0, "\r\nX"}, MoveCase{3, -7, "\r\nX"}, MoveCase{0, -32768, "X"},
                      MoveCase{0, 81, "X"}, MoveCase{3, 81, "\r\nX"}, MoveCase{0, 100, spaces(19) + "X"},
                      MoveCase{25, 100, "\r\n" + spaces(19) + "X"}, MoveCase{0, 32767, spaces(46) + "X"}),
    [](const auto& info) {
      const int n = info.param.n;
      // gtest allows no minus sign in a test name, so -7 gives From3ToMinus7.
      return "From" + std::to_string(info.param.start) + "To" + (n < 0 ? "Minus" : "") + std::to_string(n < 0 ? -n : n);
    });

// Redirected, the line is over 80 long, so the empty text ends it and printLine then adds its own
// line end: two in all. The display has already wrapped after 80 and holds 20 characters on row 2,
// so a single line end follows and X lands on row 3.
TEST(Printer, EmptyLineAfterHundredCharacters) {
  auto f = PrinterFixture::redirected();
  printItem(f->p(), name(100));
  printLine(f->p(), "");
  EXPECT_EQ(f->bytes(), name(100) + "\r\n\r\n");

  auto d = PrinterFixture::display();
  printItem(d->p(), name(100));
  printLine(d->p(), "");
  printItem(d->p(), "X");
  EXPECT_EQ(d->row(2), name(20));
  EXPECT_EQ(d->row(3), "X");
}

// A lone CR and a lone LF each become a full CR LF. A CR LF pair inside a text is therefore two
// line ends and leaves an empty line.
TEST(Printer, LineEndBytesInsideText) {
  auto f = PrinterFixture::redirected();
  printItem(f->p(), "a\rb\nc\r\nd");
  EXPECT_EQ(f->bytes(), "a\r\nb\r\nc\r\n\r\nd");

  auto d = PrinterFixture::display();
  printItem(d->p(), "a\rb\nc\r\nd");
  EXPECT_EQ(d->row(1), "a");
  EXPECT_EQ(d->row(2), "b");
  EXPECT_EQ(d->row(3), "c");
  EXPECT_EQ(d->row(4), "");
  EXPECT_EQ(d->row(5), "d");
}

// Items are checked for layout bytes (0x09-0x0D) a word at a time; one such
// byte anywhere, in a text of any length, must act as itself. Bytes whose
// low seven bits look alike (0x89-0x8D) are plain.
TEST(RedirectedPrinter, LayoutByteAnywhereInAnItemActs) {
  for (size_t length = 1; length <= 20; ++length) {
    const std::string plain(length, '\x8b');
    auto f = PrinterFixture::redirected();
    printItem(f->p(), plain);
    EXPECT_EQ(f->bytes(), plain);
    EXPECT_EQ(linePosition(f->p()), static_cast<int>(length));
    for (size_t at = 0; at < length; ++at) {
      for (char layout : {'\t', '\n', '\v', '\f', '\r'}) {
        std::string text = plain;
        text[at] = layout;
        auto g = PrinterFixture::redirected();
        printItem(g->p(), text);
        std::string expected = plain.substr(0, at);
        // Only CR and LF are rewritten; tab, 0x0B and 0x0C go out as they are.
        expected += layout == '\n' || layout == '\r' ? std::string("\r\n") : std::string(1, layout);
        expected += plain.substr(at + 1);
        const int after = static_cast<int>(length - at - 1);
        // A tab moves on to the next multiple of 8, even from a multiple: from 7 to 8, from 8 to
        // 16. The other four set the count back to 0. With length 20 and a tab at 9, the position
        // is 16 + 10 = 26.
        const int position = layout == '\t' ? static_cast<int>(at / 8 + 1) * 8 + after : after;
        ASSERT_EQ(g->bytes(), expected) << length << " " << at << " " << int(layout);
        ASSERT_EQ(linePosition(g->p()), position) << length << " " << at << " " << int(layout);
      }
    }
  }
}

// The redirected stream keeps the tab byte but counts the columns it spans; the display row shows
// a blank in its place.
TEST(Printer, TabAtPositionSeven) {
  auto f = PrinterFixture::redirected();
  printItem(f->p(), "1234567\tX");
  moveToColumn(f->p(), 11);  // X stands in column 9: one space to reach 11
  EXPECT_EQ(f->bytes(), "1234567\tX ");

  auto d = PrinterFixture::display();
  printItem(d->p(), "1234567\tX");
  EXPECT_EQ(d->row(1), "1234567 X");
}

// Redirected, the bell takes a position: two bytes stand before the move, so column 4 is one space
// away. On the display it still reaches the terminal but leaves the cursor alone, and A stands in
// column 1.
TEST(Printer, BellCountsOnlyOnRedirectedOutput) {
  auto f = PrinterFixture::redirected();
  printItem(f->p(), "\aA");
  moveToColumn(f->p(), 4);
  EXPECT_EQ(f->bytes(), "\aA ");

  auto d = PrinterFixture::display();
  printItem(d->p(), "\aA");
  EXPECT_EQ(d->row(1), "A");
  EXPECT_EQ(d->screen().column, 2);
  EXPECT_NE(d->bytes().find('\a'), std::string::npos);
}

// With the count back at 0 the printer takes the line for empty, so X follows the 256 characters
// without a line end.
TEST(RedirectedPrinter, PositionCountsModulo256AndVerticalMovesResetIt) {
  auto f = PrinterFixture::redirected();
  printItem(f->p(), name(256));  // position wraps to 0: the item fits again
  printItem(f->p(), "X");
  EXPECT_EQ(f->bytes(), name(256) + "X");
  EXPECT_EQ(linePosition(f->p()), 1);
  printItem(f->p(), "\x0b");
  EXPECT_EQ(linePosition(f->p()), 0);
}

// Exactly one line end comes out, between the 80 characters and the one after them. The last empty
// item, with a single character on the line, writes nothing.
TEST(RedirectedPrinter, EmptyItemEndsOnlyAnOverlongLine) {
  auto f = PrinterFixture::redirected();
  printItem(f->p(), name(80));
  printItem(f->p(), "");
  printItem(f->p(), name(1));
  printItem(f->p(), "");
  EXPECT_EQ(f->bytes(), name(80) + "\r\n" + name(1));  // 81 characters: the empty item ended it
}

// The d must follow abc directly, with neither a control sequence nor a line end between them.
TEST(RedirectedPrinter, ClearScreenWritesNothingAndKeepsThePosition) {
  auto f = PrinterFixture::redirected();
  printItem(f->p(), "abc");
  clearScreen(f->p());
  printItem(f->p(), "d");
  EXPECT_EQ(f->bytes(), "abcd");
}

// The output starts at row 10, column 5. After the clear that row is blank and the next item
// starts on row 1.
TEST(DisplayPrinter, ClearScreenBlanksEveryRowAndHomes) {
  auto d = PrinterFixture::display(80, 25, 10, 5);
  printItem(d->p(), "text");
  clearScreen(d->p());
  EXPECT_EQ(d->row(10), "");
  printItem(d->p(), "A");
  EXPECT_EQ(d->row(1), "A");
}

// From row 23, column 10, the first call moves the tracked cursor to the start of row 24 and the
// second leaves it there. On redirected output the call changes nothing, so the position stays 3.
TEST(DisplayPrinter, ExternalLineEndMovesWithoutScrolling) {
  auto d = PrinterFixture::display(80, 25, 23, 10);
  noteExternalLineEnd(d->p());
  EXPECT_EQ(d->screen().row, 24);
  EXPECT_EQ(d->screen().column, 1);
  noteExternalLineEnd(d->p());  // bottom row of the window: stays
  EXPECT_EQ(d->screen().row, 24);

  auto f = PrinterFixture::redirected();
  printItem(f->p(), "abc");
  noteExternalLineEnd(f->p());
  EXPECT_EQ(linePosition(f->p()), 3);
}

TEST(Printer, FailedWritesAreIgnoredButDeviceFailuresRaise) {
  ConsolePrinter p;
  PrinterSetup setup;
  int err = hostDiskFullError();
  // Captures err by reference, so the assignment further down changes what later writes return.
  setup.sink = [&err](std::string_view) { return err; };
  initializePrinter(p, std::move(setup));
  printLine(p, "lost");
  EXPECT_NO_THROW(flushOutput(p));
  EXPECT_EQ(linePosition(p), 0);
  err = hostDeviceError();
  printLine(p, "lost too");
  // Caught by hand, not with EXPECT_THROW, because the error's code is checked too.
  try {
    flushOutput(p);
    FAIL() << "no raise";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code, 57);
  }
  // err still holds the device error, so handing the old bytes to the sink again would raise once
  // more.
  EXPECT_NO_THROW(flushOutput(p));  // the failed bytes are dropped, not retried
}

// The screen-lost source of the setup: once it reports the screen lost, the
// next hand-over sets the terminal up again and draws the whole model, not
// the bytes gathered since the last write; while it does not, nothing is redrawn.
TEST(Printer, ALostScreenIsDrawnAgainAtTheNextHandOver) {
  bool lost = false;
  PrinterSetup setup;
  setup.outputRedirected = false;
  setup.width = 20;
  setup.rows = 5;
  setup.utf8 = true;
  // Reading the flag also clears it, so one loss is reported once.
  setup.takeScreenLost = [&lost] { return std::exchange(lost, false); };
  auto d = PrinterFixture::make(std::move(setup));
  printLine(d->p(), "first");
  flushOutput(d->p());
  // Emptied before each step, so the searches below see only what the next flush writes.
  d->out.clear();
  printLine(d->p(), "second");
  flushOutput(d->p());
  EXPECT_EQ(d->out.find("first"), std::string::npos);
  EXPECT_NE(d->out.find("second"), std::string::npos);
  d->out.clear();
  lost = true;
  printItem(d->p(), "third");
  flushOutput(d->p());
  // Shows that the printer did ask, since only its call resets the flag.
  EXPECT_FALSE(lost);
  // The sequence that erases the whole terminal screen. The older lines must then be written
  // again, although they had gone out before.
  EXPECT_NE(d->out.find("\x1b[2J"), std::string::npos);
  for (const char* text : {"first", "second", "third"}) EXPECT_NE(d->out.find(text), std::string::npos) << text;
}

// The start position is asked for at the first operation that depends on
// it, once, and never when the screen is cleared first.
TEST(DisplayPrinter, TheStartPositionIsAskedForOnlyWhenNeeded) {
  // One first operation on a fresh printer and how often the start position may be asked for over
  // the whole run. The lambdas capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* name;
    void (*first)(ConsolePrinter&);
    int asked;
  };
  const Case cases[] = {
      {"clear", [](ConsolePrinter& p) { clearScreen(p); }, 0},
      {"line", [](ConsolePrinter& p) { printLine(p, "x"); }, 1},
      {"item", [](ConsolePrinter& p) { printItem(p, "x"); }, 1},
      {"column", [](ConsolePrinter& p) { moveToColumn(p, 18); }, 1},
      {"byte", [](ConsolePrinter& p) { putByte(p, 'x'); }, 1},
      {"row", [](ConsolePrinter& p) { printRow(p, RowItem{"Alice"}, RowColumn{18}, RowPlainItem{"150 "}); }, 1},
      {"external", [](ConsolePrinter& p) { writeExternal(p, "text\r\n"); }, 1},
      {"external line end", [](ConsolePrinter& p) { noteExternalLineEnd(p); }, 1},
  };
  for (const Case& c : cases) {
    // Declared before the fixture so that it outlives the callback that counts into it.
    int asked = 0;
    PrinterSetup setup;
    setup.outputRedirected = false;
    setup.learnStart = [&asked]() -> std::optional<DisplayPlace> {
      ++asked;
      return DisplayPlace{5, 3};
    };
    auto d = PrinterFixture::make(std::move(setup));
    c.first(d->p());
    // The same calls follow whichever operation came first. They show that a known place is not
    // asked for again, and that after an initial clear the later lines need no answer either.
    printLine(d->p(), "more");
    clearScreen(d->p());
    printLine(d->p(), "after");
    finishPrinter(d->p());
    // Checked after finishPrinter, so a question asked while finishing would count as well.
    EXPECT_EQ(asked, c.asked) << c.name;
  }
}

// An answer places the output there; none starts it on a fresh line below
// whatever the terminal shows: the cursor's line ended, the cursor to the
// bottom row, a new line there, and the output on the row above it, now
// blank.
TEST(DisplayPrinter, AStartPositionNotLearnedIsAFreshLineAtTheBottom) {
  for (bool answered : {true, false}) {
    PrinterSetup setup;
    setup.outputRedirected = false;
    setup.learnStart = [answered]() -> std::optional<DisplayPlace> {
      if (!answered) return std::nullopt;
      return DisplayPlace{5, 3};
    };
    auto d = PrinterFixture::make(std::move(setup));
    printLine(d->p(), "VXM.CFG Not Found");
    const std::string out = d->bytes();
    if (answered) {
      // Column 3 leaves two blank cells before the text.
      EXPECT_EQ(d->row(5), "  VXM.CFG Not Found") << out;
      EXPECT_EQ(out.find("\x1b[25B"), std::string::npos);
    } else {
      // rfind from position 0 matches only at the very start, so nothing may be written before
      // this sequence. The cursor-down by 25 stops at the terminal's bottom edge, wherever the
      // cursor was, and the LF there scrolls the screen up.
      EXPECT_EQ(out.rfind("\r\n\x1b[25B\n", 0), 0u) << out;
      EXPECT_EQ(d->row(23), "VXM.CFG Not Found");
      EXPECT_EQ(d->screen().row, 24);
    }
  }
}

}  // namespace
}  // namespace ranker::testing
