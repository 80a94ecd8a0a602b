// Rows are built of items: a number item is one, and the fit rule moves it
// to the next line whole.
#include "report/report_rows.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace ranker
