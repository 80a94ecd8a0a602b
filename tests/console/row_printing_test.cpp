// A row printed in one go is what its pieces print one at a time (the quick
// ways off), in the same pieces handed to the sink; the usual rows are
// printed in one go.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/console_printer.h"
#include "support/printer_fixture.h"

namespace ranker::testing {
namespace {

// A row: printRow of its pieces.
struct Row {
  std::function<void(ConsolePrinter&)> printed;
};

template <class... Pieces>
Row rowOf(Pieces... pieces) {
  return {[=](ConsolePrinter& p) { printRow(p, pieces...); }};
}

// The texts the rows view, kept for the whole test program.
std::string_view keep(std::string text) {
  static std::deque<std::string> texts;
  texts.push_back(std::move(text));
  return texts.back();
}
RowItem item(std::string text) { return {keep(std::move(text))}; }
RowPlainItem plain(std::string text) { return {keep(std::move(text))}; }
RowColumn column(int n) { return {static_cast<std::int16_t>(n)}; }
RowRepeat stars(std::uint32_t count) { return {'*', count}; }
// The bytes of text a piece holds, as rowBytesAtMost counts them.
size_t textOf(const RowItem& piece) { return piece.text.size(); }
size_t textOf(const RowPlainItem& piece) { return piece.text.size(); }
size_t textOf(const RowColumn&) { return 0; }
size_t textOf(const RowRepeat& piece) { return piece.count; }

// Prints the row; whether printRow wrote it in one go.
bool inOneGo(ConsolePrinter& printer, const Row& row) {
  const std::uint64_t before = printer.TEST_rowsInOneGo();
  row.printed(printer);
  return printer.TEST_rowsInOneGo() != before;
}
// Prints the row with the quick ways off: piece by piece.
void inGeneral(ConsolePrinter& printer, const Row& row) {
  printer.TEST_setQuickWays(false);
  row.printed(printer);
  printer.TEST_setQuickWays(true);
}
void printed(ConsolePrinter& printer, const Row& row) { row.printed(printer); }

struct RowCase {
  std::string name;
  Row row;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

Row starRow(std::string name, std::string points, std::string count, std::uint32_t starCount) {
  return rowOf(item(std::move(name)), column(18), plain(""), plain(std::move(points)), column(25), plain(""),
               plain(std::move(count)), plain("Star General "), stars(starCount), plain(""));
}

// The report's two shapes, and rows at the edges of the one-go writer.
const std::vector<RowCase>& rowCases() {
  static const std::vector<RowCase> cases = [] {
    std::vector<RowCase> c;
    const auto titled = [](std::string name) {
      return rowOf(item(std::move(name)), column(18), plain(""), plain(" 150 "), column(26), plain(""),
                   plain("Colonel"));
    };
    c.push_back({"TitledRow", titled("Alice")});
    c.push_back({"NameReachesThePointsColumn", titled(std::string(17, 'N'))});
    c.push_back({"NamePastThePointsColumn", titled(std::string(18, 'N'))});
    c.push_back({"NameOfAWholeLine", titled(std::string(80, 'N'))});
    c.push_back({"NameLongerThanALine", titled(std::string(100, 'L'))});
    c.push_back({"NameOfMoreThan255", titled(std::string(300, 'W'))});
    c.push_back({"ItemThatDoesNotFit", rowOf(item(std::string(75, 'N')), plain("1234567890"))});
    c.push_back({"StarRow", starRow("Bob", " 215 ", " 6 ", 6)});
    c.push_back({"StarsThatFillTheLineExactly", starRow("Fills The Line", " 54 ", " 39 ", 39)});
    c.push_back({"StarsOverManyLines", starRow("X", " 415 ", " 400 ", 400)});
    c.push_back({"EmptyItemsAndFirstColumn", rowOf(item(""), column(1), plain(""), column(32))});
    c.push_back({"ColumnPastTheThirtySecond", rowOf(item("Alice"), column(40), plain("x"))});
    c.push_back({"ColumnsPastTheLine", rowOf(item("Alice"), column(81), plain("x"), column(300), plain("y"))});
    c.push_back({"LayoutByteInTheName", titled("Al\tice")});
    c.push_back({"ControlByteInTheName", titled("Al\x1f"
                                                "ice")});
    return c;
  }();
  return cases;
}

const Row& rowNamed(std::string_view name) {
  for (const RowCase& c : rowCases()) {
    if (c.name == name) return c.row;
  }
  throw std::logic_error("no such row");
}

class Rows : public ::testing::TestWithParam<RowCase> {};

TEST_P(Rows, InOneGoAreThePiecesOneAtATime) {
  for (int width : {80, 33, 32, 255, 17, 1}) {
    auto general = PrinterFixture::redirected(width);
    auto oneGo = PrinterFixture::redirected(width);
    // Two rows: the second starts where the first left the line.
    for (int i = 0; i < 2; ++i) {
      inGeneral(general->p(), GetParam().row);
      printed(oneGo->p(), GetParam().row);
    }
    EXPECT_EQ(oneGo->bytes(), general->bytes()) << "width " << width;
    EXPECT_EQ(linePosition(oneGo->p()), linePosition(general->p()));
  }
}

// The one-go writer stores spaces and repeated bytes in fixed-size runs past
// where they end; whatever the width and the line position it starts from,
// it writes nothing beyond the room rowBytesAtMost gives (the guard bytes
// after it stay, and under the address sanitizer the room is all there is).
TEST(RowPrinting, RowBytesStayWithinTheirRoom) {
  struct Shape {
    const char* name;
    std::function<size_t(char*, int, std::uint8_t)> write;  // the bytes written
    size_t textBytes;
    size_t pieces;
  };
  const auto shape = [](const char* name, auto... pieces) {
    const size_t textBytes = (textOf(pieces) + ...);
    return Shape{name,
                 [=](char* at, int width, std::uint8_t position) {
                   RowBytes row(at, width, position);
                   (row.add(pieces), ...);
                   row.endLine();
                   return row.size();
                 },
                 textBytes, sizeof...(pieces)};
  };
  const std::vector<Shape> shapes = {
      shape("titled", item("Alice"), column(18), plain(""), plain(" 150 "), column(26), plain(""), plain("Colonel")),
      shape("columns", item(""), column(32), column(255), column(1), column(31)),
      shape("stars", item("X"), column(25), stars(1), stars(31), stars(33), stars(400)),
      shape("long name", item(std::string(300, 'W')), column(18), plain(""), stars(2)),
      // Alone on a begun line of width 1, each fills its room with the run it writes over.
      shape("a column alone", column(1)),
      shape("stars alone", stars(5)),
  };
  constexpr size_t kGuard = 64;
  for (const Shape& s : shapes) {
    for (int width : {1, 2, 17, 31, 32, 33, 80, 255}) {
      for (int position : {0, 1, 16, 31, 79, 200, 255}) {
        const size_t room = rowBytesAtMost(s.textBytes, s.pieces, width);
        std::vector<char> guarded(room + kGuard, '#');
        const size_t written = s.write(guarded.data(), width, static_cast<std::uint8_t>(position));
        EXPECT_LE(written, room);
        const bool kept =
            std::string(guarded.begin() + static_cast<std::ptrdiff_t>(room), guarded.end()) == std::string(kGuard, '#');
        EXPECT_TRUE(kept) << s.name << ", width " << width << ", from " << position;
        if (!kept) continue;
        std::vector<char> exact(room);
        s.write(exact.data(), width, static_cast<std::uint8_t>(position));
      }
    }
  }
}

// On the display a row whose lines fit is shown a line at a time; one that
// does not is declined at its end with nothing written. Either way the
// terminal gets the pieces' bytes and the model their cells, wherever the
// rows start and however the window scrolls.
TEST_P(Rows, OnTheDisplayAreThePiecesOneAtATime) {
  for (int width : {80, 33, 255}) {
    for (int startColumn : {1, 7}) {
      auto general = PrinterFixture::display(width, 6, 5, startColumn);
      auto oneGo = PrinterFixture::display(width, 6, 5, startColumn);
      // More rows than the window has, so that it scrolls.
      for (int i = 0; i < 7; ++i) {
        inGeneral(general->p(), GetParam().row);
        printed(oneGo->p(), GetParam().row);
      }
      EXPECT_EQ(oneGo->bytes(), general->bytes()) << "width " << width;
      for (int r = 1; r <= 6; ++r) EXPECT_EQ(oneGo->row(r), general->row(r)) << "width " << width << ", row " << r;
      EXPECT_EQ(oneGo->screen().row, general->screen().row);
      EXPECT_EQ(oneGo->screen().column, general->screen().column);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Rows, ::testing::ValuesIn(rowCases()),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

// The usual rows are written in one go, on redirected output and on the
// display, a row broken over two lines too; the others are the pieces'.
TEST(RowPrinting, TheUsualRowsAreWrittenInOneGo) {
  struct Case {
    const char* row;
    bool redirected;  // in one go on redirected output, 80 columns
    bool display;     // in one go on an 80-column display
  };
  const Case cases[] = {
      {"TitledRow", true, true},
      {"NamePastThePointsColumn", true, true},
      {"StarRow", true, true},
      {"StarsOverManyLines", true, false},   // more than 255 bytes of text
      {"NameLongerThanALine", true, false},  // a line wider than the display
      {"NameOfMoreThan255", true, false},
      {"ColumnPastTheThirtySecond", true, true},
      {"LayoutByteInTheName", false, false},
      {"ControlByteInTheName", true, false},  // the display acts on it
  };
  for (const Case& c : cases) {
    auto redirected = PrinterFixture::redirected();
    EXPECT_EQ(inOneGo(redirected->p(), rowNamed(c.row)), c.redirected) << c.row;
    auto display = PrinterFixture::display();
    EXPECT_EQ(inOneGo(display->p(), rowNamed(c.row)), c.display) << c.row;
  }
  auto display = PrinterFixture::display();
  ASSERT_TRUE(inOneGo(display->p(), rowNamed("TitledRow")));
  ASSERT_TRUE(inOneGo(display->p(), rowNamed("NamePastThePointsColumn")));
  EXPECT_EQ(display->row(1), "Alice             150    Colonel");
  EXPECT_EQ(display->row(2), std::string(18, 'N'));
  EXPECT_EQ(display->row(3), std::string(17, ' ') + " 150    Colonel");
}

// On redirected output a row goes in one go wherever the line stands and
// however narrow it is; glyph lines and a display line already begun are
// the pieces'.
TEST(RowPrinting, WhereTheOneGoWriterIsTaken) {
  const Row& row = rowNamed("TitledRow");
  EXPECT_TRUE(inOneGo(PrinterFixture::redirected(32)->p(), row));
  EXPECT_TRUE(inOneGo(PrinterFixture::redirected(1)->p(), row));
  auto begun = PrinterFixture::redirected();
  printPlainItem(begun->p(), "x");
  EXPECT_TRUE(inOneGo(begun->p(), row));
  EXPECT_EQ(begun->bytes(), "xAlice            150    Colonel\r\n");
  PrinterSetup glyphs;
  glyphs.glyphLines = true;
  EXPECT_FALSE(inOneGo(PrinterFixture::make(std::move(glyphs))->p(), row));
  EXPECT_FALSE(inOneGo(PrinterFixture::display(80, 25, 1, 2)->p(), row));
  auto quickOff = PrinterFixture::redirected();
  quickOff->p().TEST_setQuickWays(false);
  EXPECT_FALSE(inOneGo(quickOff->p(), row));
}

// The pieces one at a time hand the pending bytes to the sink inside the
// row that reaches the threshold; the one-go writer leaves that row to them,
// so the pieces the sink gets are the same.
TEST(RowPrinting, LeavesTheRowThatReachesTheFlushThresholdToThePiecesOneAtATime) {
  const Row& row = rowNamed("TitledRow");
  auto f = PrinterFixture::redirected();
  std::vector<size_t> pieces;
  size_t rows = 0;
  size_t taken = 0;
  while (pieces.size() < 3) {
    const size_t before = f->out.size();
    if (inOneGo(f->p(), row)) ++taken;
    ++rows;
    if (f->out.size() != before) pieces.push_back(f->out.size() - before);
  }
  auto g = PrinterFixture::redirected();
  for (size_t i = 0; i < rows; ++i) inGeneral(g->p(), row);
  EXPECT_EQ(f->out, g->out);
  EXPECT_GE(pieces[0], kFlushThreshold);
  EXPECT_LT(taken, rows - 3);
  EXPECT_GT(taken, rows / 2);
}

// The same on the display: the sink gets the same pieces whether the rows
// that can be are shown in one go or all are shown piece by piece. Rows of
// the most bytes a cell too: glyphs of three bytes in UTF-8, glyphs apart by
// more blanks than are drawn over, stars over several lines.
TEST(RowPrinting, OnTheDisplayLeavesTheRowThatReachesTheFlushThresholdToThePiecesOneAtATime) {
  const std::vector<Row> shapes = {
      rowOf(item("Elspeth of Stormreach"), column(18), plain(" 1500 "), column(26), plain("Lieutenant Colonel")),
      rowOf(item(std::string(17, '\xdb')), column(18), plain(" 1 "), column(26), plain("\xb0 \xb1  \xb2\xb2")),
      rowOf(item("A"), column(32), plain("B"), column(18), plain("C"), column(1), plain("D"), column(30), plain("E")),
      starRow("Kell", " 2730 ", " 12 ", 150),
  };
  const auto piecesOf = [&](bool oneGo, size_t rows) {
    auto f = PrinterFixture::display(80, 25, 1);
    std::vector<size_t> pieces;
    size_t taken = 0;
    for (size_t i = 0; i < rows; ++i) {
      const Row& row = shapes[i % shapes.size()];
      const size_t before = f->out.size();
      if (!oneGo) {
        inGeneral(f->p(), row);
      } else if (inOneGo(f->p(), row)) {
        ++taken;
      }
      if (f->out.size() != before) pieces.push_back(f->out.size() - before);
    }
    return std::pair(pieces, taken);
  };
  const size_t rows = 3 * kTerminalFlushThreshold / 50;  // some 50 bytes a row
  const auto [byOneGo, taken] = piecesOf(true, rows);
  const auto [byPieces, none] = piecesOf(false, rows);
  ASSERT_GE(byOneGo.size(), 2u);
  EXPECT_EQ(byOneGo, byPieces);
  EXPECT_GT(taken, rows / 2);
  EXPECT_LT(taken, rows - byOneGo.size());
}

}  // namespace
}  // namespace ranker::testing
