#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/byte_buffer.h"
#include "console/terminal_renderer.h"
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

// displayText takes the bytes that only show a line's run at a time, and
// finds the blanks it need not send by words; the cells, the position and
// the terminal's bytes must be those of displayByte byte by byte. Texts of
// glyphs and stretches of blanks of every length up to past a line, now and
// then a byte that acts, on screens cleared or not, partly drawn already.
TEST(ScreenModel, TextInRunsIsTheTextByteByByte) {
  struct Drawn {
    ByteBuffer out;
    ScreenModel screen;
    TerminalRenderer renderer;
  };
  std::mt19937 rng(3);
  const auto text = [&](size_t size) {
    std::string t;
    while (t.size() < size) {
      const unsigned r = rng() % 20;
      if (r == 0) {
        t += static_cast<char>(std::string_view("\r\t\x1C\x07")[rng() % 4]);
      } else if (r < 8) {
        t.append(rng() % 40, ' ');
      } else {
        t += static_cast<char>(rng() % 3 == 0 ? 0x80 + rng() % 128 : 'A' + rng() % 26);
      }
    }
    return t;
  };
  for (int round = 0; round < 600; ++round) {
    const int width = std::array{5, 33, 80, 255}[static_cast<size_t>(round % 4)];
    const bool cleared = round % 3 != 0;
    Drawn inRuns, byteByByte;
    for (Drawn* d : {&inRuns, &byteByByte}) {
      initializeScreen(d->screen, width, 6, 2, 1);
      startRenderer(d->renderer, &d->out, width, 6, true);
      d->screen.renderer = &d->renderer;
      if (cleared) clearDisplay(d->screen);
    }
    const std::string before = text(rng() % 300);
    const std::string t = text(rng() % 600);
    for (char c : before) {
      displayByte(inRuns.screen, static_cast<std::uint8_t>(c));
      displayByte(byteByByte.screen, static_cast<std::uint8_t>(c));
    }
    inRuns.screen.row = byteByByte.screen.row = 1 + static_cast<int>(rng() % 5);
    inRuns.screen.column = byteByByte.screen.column = 1 + static_cast<int>(rng() % static_cast<unsigned>(width));
    renderCursorLost(inRuns.renderer);
    renderCursorLost(byteByByte.renderer);
    displayText(inRuns.screen, t);
    for (char c : t) displayByte(byteByByte.screen, static_cast<std::uint8_t>(c));
    ASSERT_EQ(std::string(inRuns.out.view()), std::string(byteByByte.out.view())) << "round " << round;
    ASSERT_EQ(inRuns.screen.cells, byteByByte.screen.cells) << "round " << round;
    ASSERT_EQ(inRuns.screen.row, byteByByte.screen.row);
    ASSERT_EQ(inRuns.screen.column, byteByByte.screen.column);
  }
}

// mayActOnDisplay looks at eight bytes at a time: each byte value at each
// position of texts of every length up to three words, among bytes next to
// 0x20 and with the high bit set, against the test a byte at a time.
TEST(ScreenModel, MayActOnDisplayFindsEveryByteBelow0x20) {
  for (int background : {0x61, 0x20, 0x21, 0x7F, 0x9F, 0xA0, 0xFF}) {
    for (size_t size = 1; size <= 24; ++size) {
      for (size_t at = 0; at < size; ++at) {
        for (int value = 0; value < 256; ++value) {
          std::string text(size, static_cast<char>(background));
          text[at] = static_cast<char>(value);
          if (mayActOnDisplay(text) != (value < 0x20)) FAIL() << value << " at " << at << " of " << size;
        }
      }
    }
  }
}

// A byte that acts, inside an eight-byte word of a name, acts as it does on
// its own (0x1F inside "AAAAAAA\x1F" moves the cursor down, not shown as a
// glyph): every byte value at every position of a 16-byte text.
TEST(ScreenModel, EveryByteInsideAWordOfTextDoesWhatItDoesAlone) {
  for (int value = 0; value < 256; ++value) {
    for (size_t at = 0; at < 16; ++at) {
      std::string text(16, 'A');
      text[at] = static_cast<char>(value);
      ScreenModel inText, byteByByte;
      initializeScreen(inText, 40, 6, 2, 5);
      initializeScreen(byteByByte, 40, 6, 2, 5);
      displayText(inText, text);
      for (char c : text) displayByte(byteByByte, static_cast<std::uint8_t>(c));
      ASSERT_EQ(inText.cells, byteByByte.cells) << value << " at " << at;
      ASSERT_EQ(inText.row, byteByByte.row) << value << " at " << at;
      ASSERT_EQ(inText.column, byteByByte.column) << value << " at " << at;
    }
  }
}

}  // namespace
}  // namespace ranker::testing
