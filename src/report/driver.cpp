#include "report/driver.h"

#include <cstdint>

#include "report/game_reading.h"
#include "report/rank_titles.h"
#include "report/report_rows.h"
#include "run/error_routes.h"

namespace ranker {
namespace {

// Statement numbers for the untrapped-error report: the step of the main
// sequence. The reading's own statements (ReadingStatement) fill the gaps;
// the record loop's sub-steps are 0x0C01..0x0C06, the handlers 0x0010 and 0x0011.
enum Step : std::uint16_t {
  kInstallConfigRoute = 0x0001,
  kInstallWinnersRoute = 0x0008,
  kClearScreen = 0x000A,
  kPrintHeader = 0x000B,
  kComputeRank = 0x0C03,
  kSelectTitle = 0x0C04,
  kPrintTitleRow = 0x0C05,
  kEnd = 0x000E,
  kConfigHandler = 0x0010,
  kWinnersHandler = 0x0011,
};

// Notes the statement that runs now, for the untrapped-error report.
void beginStatement(Program& p, std::uint16_t step, std::uint32_t repeat = 1) {
  p.rt.errors.statement = StatementLocation{step, static_cast<std::uint16_t>(repeat > 0xFFFF ? 0xFFFF : repeat)};
}

// The report's steps of the reading: the routes, the screen and the rows.
struct ReportSteps {
  Program& p;

  void begin(ReadingStatement statement, std::uint32_t repeat) {
    beginStatement(p, static_cast<std::uint16_t>(statement), repeat);
  }

  // A report written into the file it reads would read its own rows back
  // (and one written into VXM.CFG would spoil the game's configuration):
  // when the file just opened is standard output, the output's writes fail
  // from now on, their bytes lost, and the file keeps its bytes.
  void opened() {
    if (p.outputFile && channelFileIdentity(p.reader, 1) == p.outputFile) discardOutput(p.rt.printer);
  }

  void configurationRead() {
    beginStatement(p, kInstallWinnersRoute);
    installErrorRoute(p.rt, [&p = p] {
      beginStatement(p, kWinnersHandler);
      printLine(p.rt.printer, "");
      printLine(p.rt.printer, kWinnersFailureText);
      endProgram(p.rt);
    });
  }

  void winnersOpened() {
    beginStatement(p, kClearScreen);
    clearScreen(p.rt.printer);
    beginStatement(p, kPrintHeader);
    printHeaderBlock(p.rt.printer);
  }

  // Out of line: the row's frame is on the stack only while a row is made,
  // not under the opening of a file, which may raise (a raise needs stack
  // of its own).
  [[gnu::noinline]] void record(std::uint32_t n) {
    ProgramVariables& v = p.vars;
    beginStatement(p, kComputeRank, n);
    computeRank(v);
    beginStatement(p, kSelectTitle, n);
    selectTitle(v, p.rt.printer);
    beginStatement(p, kPrintTitleRow, n);
    if (v.rankValue < kFirstStarRank) printTitleRow(v, p.rt.printer);
  }
};

}  // namespace

void runRanker(Program& p) {
  beginStatement(p, kInstallConfigRoute);
  installErrorRoute(p.rt, [&p] {
    beginStatement(p, kConfigHandler);
    printLine(p.rt.printer, kConfigFailureText);
    endProgram(p.rt);
  });
  ReportSteps steps{p};
  readGame(p.reader, p.vars, steps);
  // The program's end follows the return (runWithErrorRoutes), under this statement.
  beginStatement(p, kEnd);
}

}  // namespace ranker
