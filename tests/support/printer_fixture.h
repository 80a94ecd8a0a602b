// Console printers for tests: redirected output collected in a string, or a
// display of a given size whose terminal bytes are collected.
#pragma once

#include <memory>
#include <string>

#include "console/console_printer.h"

namespace ranker::testing {

struct PrinterFixture {
  std::string out;
  std::unique_ptr<ConsolePrinter> printer = std::make_unique<ConsolePrinter>();

  static std::unique_ptr<PrinterFixture> redirected(int width = 80) {
    PrinterSetup setup;
    setup.outputRedirected = true;
    setup.width = width;
    return make(std::move(setup));
  }

  static std::unique_ptr<PrinterFixture> display(int width = 80, int rows = 25, int startRow = 1, int startColumn = 1,
                                                 bool utf8 = true) {
    PrinterSetup setup;
    setup.outputRedirected = false;
    setup.width = width;
    setup.rows = rows;
    setup.startRow = startRow;
    setup.startColumn = startColumn;
    setup.utf8 = utf8;
    return make(std::move(setup));
  }

  // A printer set up as `setup` says, writing into `out`.
  static std::unique_ptr<PrinterFixture> make(PrinterSetup setup) {
    auto f = std::make_unique<PrinterFixture>();
    setup.sink = [raw = f.get()](std::string_view bytes) {
      raw->out.append(bytes);
      return 0;
    };
    initializePrinter(*f->printer, std::move(setup));
    return f;
  }

  ConsolePrinter& p() { return *printer; }
  const ScreenModel& screen() const { return printer->screen(); }
  std::string bytes() {
    flushOutput(*printer);
    return out;
  }
  // Row `row` of the display without trailing blanks.
  std::string row(int row) const {
    std::string text = rowText(printer->screen(), row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

}  // namespace ranker::testing
