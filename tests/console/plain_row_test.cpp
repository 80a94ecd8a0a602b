// The row writer writes what printPlainItem, moveToColumn and endLine write,
// in the same pieces, or declines and writes nothing.
#include "console/plain_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/printer_fixture.h"

namespace ranker::testing {
namespace {

// A piece of a row: an item (padded or not), a move, or a repeated item.
struct Piece {
  enum Kind { item, padded, move, repeated } kind;
  std::string text;
  int number = 0;  // the column, or how many times
};

// Texts the padded items may read 32 bytes past the start of.
struct PaddedStore {
  std::vector<std::string> texts;
  std::string_view keep(const std::string& text) {
    texts.push_back(text + std::string(40, '\0'));
    return std::string_view(texts.back()).substr(0, text.size());
  }
};

size_t textBytes(const std::vector<Piece>& row) {
  size_t n = 0;
  for (const Piece& p : row) n += p.kind == Piece::repeated ? static_cast<size_t>(p.number) : p.text.size();
  return n;
}

void writeInGeneral(ConsolePrinter& printer, const std::vector<Piece>& row) {
  for (const Piece& p : row) {
    if (p.kind == Piece::move) {
      moveToColumn(printer, static_cast<std::int16_t>(p.number));
    } else if (p.kind == Piece::repeated) {
      for (int i = 0; i < p.number; ++i) printPlainItem(printer, p.text);
    } else {
      printPlainItem(printer, p.text);
    }
  }
  endLine(printer);
}

bool writeByTheWriter(ConsolePrinter& printer, const std::vector<Piece>& row) {
  PaddedStore store;
  PlainRowWriter rows(printer);
  PlainRow r;
  if (!rows.begin(textBytes(row), r)) return false;
  for (const Piece& p : row) {
    switch (p.kind) {
      case Piece::item: r.item(p.text); break;
      case Piece::padded: r.paddedItem(store.keep(p.text)); break;
      case Piece::move: r.moveToColumn(static_cast<std::int16_t>(p.number)); break;
      case Piece::repeated: r.repeatedItem(p.text[0], static_cast<size_t>(p.number)); break;
    }
  }
  return rows.end(r);
}

Piece padded(std::string text) { return {Piece::padded, std::move(text)}; }
Piece item(std::string text) { return {Piece::item, std::move(text)}; }
Piece move(int column) { return {Piece::move, "", column}; }
Piece stars(int count) { return {Piece::repeated, "*", count}; }

struct RowCase {
  const char* name;
  std::vector<Piece> pieces;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class PlainRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(PlainRows, AreTheItemsAndMovesOfTheGeneralPath) {
  for (int width : {80, 33, 255}) {
    auto general = PrinterFixture::redirected(width);
    auto fast = PrinterFixture::redirected(width);
    // Two rows: the second starts where the first left the line.
    for (int i = 0; i < 2; ++i) {
      writeInGeneral(general->p(), GetParam().pieces);
      ASSERT_TRUE(writeByTheWriter(fast->p(), GetParam().pieces));
    }
    EXPECT_EQ(fast->bytes(), general->bytes()) << "width " << width;
    EXPECT_EQ(linePosition(fast->p()), linePosition(general->p()));
    EXPECT_EQ(fast->p().plainRowsWritten(), 2u);
  }
}

const std::string kLong(100, 'L');

INSTANTIATE_TEST_SUITE_P(
    Rows, PlainRows,
    ::testing::Values(
        RowCase{"TitledRow", {padded("Alice"), move(18), item(" 150 "), move(26), padded("Colonel")}},
        RowCase{"NameReachesThePointsColumn", {padded(std::string(17, 'N')), move(18), item(" 1 ")}},
        RowCase{"NamePastThePointsColumn", {padded(std::string(18, 'N')), move(18), item(" 1 ")}},
        RowCase{"NameOfAWholeLine", {padded(std::string(80, 'N')), move(18), item(" 1 ")}},
        RowCase{"NameLongerThanALine", {padded(kLong), move(18), item(" 1 ")}},
        RowCase{"NameOfMoreThan255", {padded(std::string(300, 'W')), move(18), item(" 1 "), move(26), padded("Major")}},
        RowCase{"ItemThatDoesNotFit", {padded(std::string(75, 'N')), item("1234567890")}},
        RowCase{"StarRow",
                {padded("Bob"), move(18), item(" 215 "), move(25), item(" 6 "), padded("Star General "), stars(6)}},
        RowCase{"StarsThatFillTheLineExactly",
                {padded("Fills The Line"), move(18), item(" 54 "), move(25), item(" 39 "), padded("Star General "),
                 stars(39)}},
        RowCase{"StarsOverManyLines", {padded("X"), move(25), padded("Star General "), stars(400)}},
        RowCase{"EmptyItemsAndFirstColumn", {item(""), move(1), padded(""), move(32)}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// On the display a row that fits on its line is shown as one text; one that
// does not is declined at its end with nothing written, and the general path
// writes it. Either way the terminal gets the general path's bytes and the
// model its cells, wherever the rows start and however the window scrolls.
TEST_P(PlainRows, OnTheDisplayAreTheItemsAndMovesOfTheGeneralPath) {
  for (int width : {80, 33, 255}) {
    auto general = PrinterFixture::display(width, 6, 5);
    auto fast = PrinterFixture::display(width, 6, 5);
    // More rows than the window has, so that it scrolls.
    for (int i = 0; i < 7; ++i) {
      writeInGeneral(general->p(), GetParam().pieces);
      if (!writeByTheWriter(fast->p(), GetParam().pieces)) writeInGeneral(fast->p(), GetParam().pieces);
    }
    EXPECT_EQ(fast->bytes(), general->bytes()) << "width " << width;
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(fast->row(r), general->row(r)) << "width " << width << ", row " << r;
    EXPECT_EQ(fast->screen().row, general->screen().row);
    EXPECT_EQ(fast->screen().column, general->screen().column);
  }
}

// The rows whose lines each fit on an 80-column line are the writer's own
// there, a row broken over two lines too; a line wider than the display is
// the general path's, which wraps it.
TEST(PlainRowWriter, ShowsARowWhoseLinesFitOnTheDisplay) {
  auto display = PrinterFixture::display();
  EXPECT_TRUE(writeByTheWriter(display->p(), {padded("Alice"), move(18), item(" 150 "), move(26), padded("Colonel")}));
  EXPECT_TRUE(writeByTheWriter(display->p(), {padded(std::string(18, 'N')), move(18), item(" 1 ")}));
  EXPECT_FALSE(writeByTheWriter(display->p(), {padded(std::string(81, 'N'))}));
  EXPECT_EQ(display->p().plainRowsWritten(), 2u);
  EXPECT_EQ(display->row(1), "Alice             150    Colonel");
  EXPECT_EQ(display->row(2), std::string(18, 'N'));
  EXPECT_EQ(display->row(3), std::string(17, ' ') + " 1");
  PrinterSetup byteByByte;
  byteByByte.outputRedirected = false;
  byteByByte.displayRuns = false;
  EXPECT_FALSE(writeByTheWriter(PrinterFixture::make(std::move(byteByByte))->p(), {padded("Alice")}));
}

TEST(PlainRowWriter, DeclinesWhatTheGeneralPathMustWrite) {
  const std::vector<Piece> row = {padded("Alice"), move(18), item(" 150 ")};
  EXPECT_FALSE(writeByTheWriter(PrinterFixture::redirected(32)->p(), row));
  PrinterSetup glyphs;
  glyphs.glyphLines = true;
  EXPECT_FALSE(writeByTheWriter(PrinterFixture::make(std::move(glyphs))->p(), row));
  PrinterSetup off;
  off.plainRows = false;
  EXPECT_FALSE(writeByTheWriter(PrinterFixture::make(std::move(off))->p(), row));
  auto begun = PrinterFixture::redirected();
  printPlainItem(begun->p(), "x");
  EXPECT_FALSE(writeByTheWriter(begun->p(), row));
  EXPECT_EQ(begun->bytes(), "x");
}

// The general path hands the pending bytes to the sink inside the row that
// reaches the threshold; the writer leaves that row to it, so the pieces the
// sink gets are the same.
TEST(PlainRowWriter, LeavesTheRowThatReachesTheFlushThresholdToTheGeneralPath) {
  const std::vector<Piece> row = {padded("Alice"), move(18), item(" 150 "), move(26), padded("Colonel")};
  auto f = PrinterFixture::redirected();
  std::vector<size_t> pieces;
  size_t rows = 0;
  while (pieces.size() < 3) {
    const size_t before = f->out.size();
    if (!writeByTheWriter(f->p(), row)) writeInGeneral(f->p(), row);
    ++rows;
    if (f->out.size() != before) pieces.push_back(f->out.size() - before);
  }
  auto g = PrinterFixture::redirected();
  for (size_t i = 0; i < rows; ++i) writeInGeneral(g->p(), row);
  EXPECT_EQ(f->out, g->out);
  EXPECT_GE(pieces[0], kFlushThreshold);
  EXPECT_LT(f->p().plainRowsWritten(), rows - 3);
  EXPECT_GT(f->p().plainRowsWritten(), rows / 2);
}

// The same on the display, for rows of two lines: the sink gets the same
// pieces whether the writer shows the rows it can or the general path shows
// them all.
// Rows of the most bytes a cell too: glyphs of three bytes in UTF-8, glyphs
// apart by more blanks than are drawn over, stars over several lines.
TEST(PlainRowWriter, OnTheDisplayLeavesTheRowThatReachesTheFlushThresholdToTheGeneralPath) {
  const std::vector<std::vector<Piece>> shapes = {
      {padded("Elspeth of Stormreach"), move(18), item(" 1500 "), move(26), padded("Lieutenant Colonel")},
      {padded(std::string(17, '\xdb')), move(18), item(" 1 "), move(26), padded("\xb0 \xb1  \xb2\xb2")},
      {padded("A"), move(32), item("B"), move(18), item("C"), move(1), item("D"), move(30), item("E")},
      {padded("Kell"), move(18), item(" 2730 "), move(25), item(" 12 "), padded("Star General"), stars(150)},
  };
  const auto piecesOf = [&](bool writer, size_t rows) {
    auto f = PrinterFixture::display(80, 25, 1);
    std::vector<size_t> pieces;
    for (size_t i = 0; i < rows; ++i) {
      const std::vector<Piece>& row = shapes[i % shapes.size()];
      const size_t before = f->out.size();
      if (!writer || !writeByTheWriter(f->p(), row)) writeInGeneral(f->p(), row);
      if (f->out.size() != before) pieces.push_back(f->out.size() - before);
    }
    return std::pair(pieces, f->p().plainRowsWritten());
  };
  const size_t rows = 3 * kTerminalFlushThreshold / 50;  // some 50 bytes a row
  const auto [byWriter, written] = piecesOf(true, rows);
  const auto [inGeneral, none] = piecesOf(false, rows);
  ASSERT_GE(byWriter.size(), 2u);
  EXPECT_EQ(byWriter, inGeneral);
  EXPECT_GT(written, rows / 2);
  EXPECT_LT(written, rows - byWriter.size());
}

}  // namespace
}  // namespace ranker::testing
