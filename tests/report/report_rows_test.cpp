// Rows are built of items: a number item is one, and the fit rule moves it
// to the next line whole.
#include "report/report_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "report/program_variables.h"

#include "support/printer_fixture.h"

namespace ranker {
namespace {

TEST(PrintNumberItem, IsOneItemWithATrailingSpace) {
  auto f = testing::PrinterFixture::redirected();
  moveToColumn(f->p(), 18);
  printNumberItem(f->p(), 150.0f);
  moveToColumn(f->p(), 26);
  printItem(f->p(), "|");
  EXPECT_EQ(f->bytes(), std::string(17, ' ') + " 150    |");

  auto g = testing::PrinterFixture::redirected();
  moveToColumn(g->p(), 18);
  printNumberItem(g->p(), 1234567.0f);  // columns 18-26: the move to 26 starts a new line
  moveToColumn(g->p(), 26);
  printItem(g->p(), "|");
  EXPECT_EQ(g->bytes(), std::string(17, ' ') + " 1234567 \r\n" + std::string(25, ' ') + "|");

  auto h = testing::PrinterFixture::redirected();
  printItem(h->p(), std::string(75, 'x'));
  printNumberItem(h->p(), -1.234567E-38f);  // 14 bytes do not fit in the 5 left
  EXPECT_EQ(h->bytes(), std::string(75, 'x') + "\r\n-1.234567E-38 ");
}

// A record's row as the driver prints it: the title row below the first
// star rank, the star row (printed by selectTitle) from it on.
void printRecordRow(ConsolePrinter& printer, ProgramVariables& v, float points, std::string name) {
  v.points = points;
  v.playerName = std::move(name);
  computeRank(v);
  selectTitle(v, printer);
  if (v.rankValue < 20) printTitleRow(v, printer);
}

// Both rows of the report are printed in one go, on redirected output and
// on the display, and give the bytes their pieces give one at a time.
TEST(ReportRows, AreWrittenInOneGo) {
  struct Case {
    float points;
    const char* name;
  };
  const Case cases[] = {{150, "Alice"}, {-349, "Ann"}, {2730, "Kell of the Long Name"}, {215, "Bob"}, {0, ""}};
  for (bool display : {false, true}) {
    auto quick = display ? testing::PrinterFixture::display() : testing::PrinterFixture::redirected();
    auto general = display ? testing::PrinterFixture::display() : testing::PrinterFixture::redirected();
    general->p().TEST_setQuickWays(false);
    ProgramVariables v, w;
    v.pointsPerRank = w.pointsPerRank = 100;
    std::uint64_t rows = 0;
    for (const Case& c : cases) {
      printRecordRow(quick->p(), v, c.points, c.name);
      printRecordRow(general->p(), w, c.points, c.name);
      EXPECT_EQ(quick->p().TEST_rowsInOneGo(), ++rows) << c.name << (display ? " on the display" : "");
    }
    EXPECT_EQ(general->p().TEST_rowsInOneGo(), 0u);
    EXPECT_EQ(quick->bytes(), general->bytes());
  }
}

}  // namespace
}  // namespace ranker
