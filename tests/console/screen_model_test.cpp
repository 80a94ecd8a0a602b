#include "console/screen_model.h"

#include <gtest/gtest.h>

#include "support/printer_fixture.h"

namespace ranker::testing {
namespace {

std::string trimmed(const ScreenModel& s, int row) {
  std::string text = rowText(s, row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(ScreenModel, FullLineWrapsOnlyWhenTheNextByteArrives) {
  ScreenModel s;
  initializeScreen(s, 10, 5, 1, 1);
  for (char c : std::string("0123456789")) showByte(s, static_cast<std::uint8_t>(c));
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.column, 11);
  displayByte(s, 0x0D);  // one line end, no empty line
  displayByte(s, 'x');
  EXPECT_EQ(trimmed(s, 2), "x");
}

TEST(ScreenModel, ScrollingMovesTheWindowAndNeverTheBottomRow) {
  ScreenModel s;
  initializeScreen(s, 10, 4, 1, 1);
  s.cells[3 * 10] = 'Z';  // row 4, outside the window
  for (char c : std::string("a\rb\rc\rd\re")) displayByte(s, static_cast<std::uint8_t>(c));
  EXPECT_EQ(trimmed(s, 1), "c");
  EXPECT_EQ(trimmed(s, 2), "d");
  EXPECT_EQ(trimmed(s, 3), "e");
  EXPECT_EQ(trimmed(s, 4), "Z");
  EXPECT_EQ(s.row, 3);
}

TEST(ScreenModel, StartOnTheBottomRowScrollsAtTheFirstDisplayOperation) {
  ScreenModel s;
  initializeScreen(s, 10, 4, 4, 1);
  s.cells[0] = 'A';  // earlier screen content on row 1
  s.cells[10] = 'B';
  s.cells[20] = 'C';
  EXPECT_EQ(s.row, 3);
  displayByte(s, 'x');
  EXPECT_EQ(trimmed(s, 1), "B");
  EXPECT_EQ(trimmed(s, 2), "C");
  EXPECT_EQ(trimmed(s, 3), "x");
}

TEST(ScreenModel, CursorControlBytes) {
  ScreenModel s;
  initializeScreen(s, 10, 5, 2, 10);
  displayByte(s, 0x1C);  // right from column W: next row
  EXPECT_EQ(s.row, 3);
  EXPECT_EQ(s.column, 1);
  displayByte(s, 0x1D);  // left from column 1: column W of the row above
  EXPECT_EQ(s.row, 2);
  EXPECT_EQ(s.column, 10);
  displayByte(s, 0x1E);
  displayByte(s, 0x1E);  // top row: stays
  EXPECT_EQ(s.row, 1);
  for (int i = 0; i < 6; ++i) displayByte(s, 0x1F);
  EXPECT_EQ(s.row, 4);  // window's bottom row
  displayByte(s, 0x1C);
  displayByte(s, 0x1C);  // from W... stays on the bottom row
  displayByte(s, 'q');
  displayByte(s, 0x0B);
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.column, 1);
  displayByte(s, 0x0C);
  EXPECT_EQ(trimmed(s, 4), "");
}

TEST(ScreenModel, TabFromAFullLineStartsTheNextLine) {
  ScreenModel s;
  initializeScreen(s, 8, 5, 1, 1);
  for (int i = 0; i < 8; ++i) showByte(s, 'x');
  displayByte(s, 0x09);
  EXPECT_EQ(s.row, 2);
  EXPECT_EQ(s.column, 9);
}

// Below 8 columns no line holds a tab stop past column 1: the line's end is one.
TEST(ScreenModel, TabOnADisplayNarrowerThanEightColumnsStopsAtTheLineEnd) {
  struct Case {
    int width;
    int column;  // where the tab starts
    int rowAfter;
    int columnAfter;
  };
  for (const Case& c :
       {Case{5, 2, 1, 6}, Case{5, 5, 1, 6}, Case{5, 6, 2, 6}, Case{1, 1, 1, 2}, Case{1, 2, 2, 2}, Case{7, 1, 1, 8}}) {
    ScreenModel s;
    initializeScreen(s, c.width, 5, 1, 1);
    for (int i = 1; i < c.column; ++i) showByte(s, 'x');
    displayByte(s, 0x09);
    EXPECT_EQ(s.row, c.rowAfter) << c.width << " " << c.column;
    EXPECT_EQ(s.column, c.columnAfter) << c.width << " " << c.column;
  }
  // From 8 columns on the stops are where they always were.
  ScreenModel s;
  initializeScreen(s, 8, 5, 1, 1);
  showByte(s, 'x');
  displayByte(s, 0x09);
  EXPECT_EQ(s.column, 9);
}

}  // namespace
}  // namespace ranker::testing
