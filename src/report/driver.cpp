#include "report/driver.h"

#include <cstdint>

#include "report/game_reading.h"
#include "report/rank_titles.h"
#include "report/report_rows.h"
#include "run/error_routes.h"

namespace ranker {
namespace {

using S = ReadingStatement;

// Notes the statement that runs now, for the untrapped-error report.
void beginStatement(Program& p, ReadingStatement step, std::uint32_t repeat = 1) {
  p.rt.errors.statement = StatementLocation{static_cast<std::uint16_t>(step), repeat};
}

// The report's steps of the reading: the routes, the screen and the rows.
struct ReportSteps {
  Program& p;

  void begin(ReadingStatement statement, std::uint32_t repeat) { beginStatement(p, statement, repeat); }

  // A report written into the file it reads would read its own rows back
  // (and one written into VXM.CFG would spoil the game's configuration):
  // when the file just opened is standard output, the output's writes fail
  // from now on, their bytes lost, and the file keeps its bytes.
  void opened() {
    if (p.outputFile && channelFileIdentity(p.reader, 1) == p.outputFile) discardOutput(p.rt.printer);
  }

  void configurationRead() {
    beginStatement(p, S::installWinnersRoute);
    installErrorRoute(p.rt, [&p = p] {
      beginStatement(p, S::winnersHandler);
      printLine(p.rt.printer, "");
      printLine(p.rt.printer, kWinnersFailureText);
      endProgram(p.rt);
    });
  }

  void winnersOpened() {
    beginStatement(p, S::clearScreen);
    clearScreen(p.rt.printer);
    beginStatement(p, S::printHeader);
    printHeaderBlock(p.rt.printer);
  }

  // Out of line: the row's frame is on the stack only while a row is made,
  // not under the opening of a file, which may raise (a raise needs stack
  // of its own).
  [[gnu::noinline]] void record(std::uint32_t n) {
    ProgramVariables& v = p.vars;
    beginStatement(p, S::computeRank, n);
    computeRank(v);
    beginStatement(p, S::selectTitle, n);
    selectTitle(v, p.rt.printer);
    beginStatement(p, S::printTitleRow, n);
    if (!isStarRank(v.rankValue)) printTitleRow(v, p.rt.printer);
  }
};

}  // namespace

void runRanker(Program& p) {
  beginStatement(p, S::installConfigRoute);
  installErrorRoute(p.rt, [&p] {
    beginStatement(p, S::configHandler);
    printLine(p.rt.printer, kConfigFailureText);
    endProgram(p.rt);
  });
  ReportSteps steps{p};
  readGame(p.reader, p.vars, steps);
  // The program's end follows the return (runWithErrorRoutes), under this statement.
  beginStatement(p, S::end);
}

}  // namespace ranker
