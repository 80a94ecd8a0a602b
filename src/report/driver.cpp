#include "report/driver.h"

#include <cstdint>

#include "report/plain_records.h"
#include "report/rank_titles.h"
#include "report/report_rows.h"
#include "run/error_routes.h"

namespace ranker {
namespace {

// Statement numbers for the untrapped-error report: the step of the main
// sequence; the record loop's sub-steps are 0x0C01..0x0C06, the handlers 0x0010 and 0x0011.
enum Step : std::uint16_t {
  kInstallConfigRoute = 0x0001,
  kOpenConfig = 0x0002,
  kSkipField = 0x0003,
  kReadConfigField = 0x0004,
  kCloseConfig = 0x0005,
  kTakePrefix = 0x0006,
  kConvertPrefix = 0x0007,
  kInstallWinnersRoute = 0x0008,
  kOpenWinners = 0x0009,
  kClearScreen = 0x000A,
  kPrintHeader = 0x000B,
  kReadPoints = 0x0C01,
  kReadName = 0x0C02,
  kComputeRank = 0x0C03,
  kSelectTitle = 0x0C04,
  kPrintTitleRow = 0x0C05,
  kTestEnd = 0x0C06,
  kCloseWinners = 0x000D,
  kEnd = 0x000E,
  kConfigHandler = 0x0010,
  kWinnersHandler = 0x0011,
};

// Notes the statement that runs now, for the untrapped-error report.
void beginStatement(Program& p, std::uint16_t step, std::uint32_t repeat = 1) {
  p.rt.errors.statement = StatementLocation{step, static_cast<std::uint16_t>(repeat > 0xFFFF ? 0xFFFF : repeat)};
}

// One read statement of a string field into `target`, which keeps its old
// value when the read fails.
void readString(Program& p, std::string& target) {
  beginRead(p.reader, 1);
  target.assign(readStringFieldView(p.reader));
  endRead(p.reader);
}

}  // namespace

namespace {

// A report written into the file it reads would read its own rows back (and
// one written into VXM.CFG would spoil the game's configuration): when the
// file just opened is standard output, the output's writes fail from now on,
// their bytes lost, and the file keeps its bytes.
void guardOutputAgainstChannel(Program& p, int channel) {
  if (p.outputFile && channelFileIdentity(p.reader, channel) == p.outputFile) discardOutput(p.rt.printer);
}

}  // namespace

void runRanker(Program& p) {
  ConsolePrinter& printer = p.rt.printer;
  ProgramVariables& v = p.vars;

  beginStatement(p, kInstallConfigRoute);
  installErrorRoute(p.rt, [&p] {
    beginStatement(p, kConfigHandler);
    printLine(p.rt.printer, kConfigFailureText);
    endProgram(p.rt);
  });
  beginStatement(p, kOpenConfig);
  openForInput(p.reader, kConfigFileName, 1);
  guardOutputAgainstChannel(p, 1);
  for (int field = 1; field < kPointsPerRankField; ++field) {
    beginStatement(p, kSkipField, static_cast<std::uint32_t>(field));
    readString(p, v.skippedField);
  }
  beginStatement(p, kReadConfigField, kPointsPerRankField);
  readString(p, v.configField);
  beginStatement(p, kCloseConfig);
  closeAll(p.reader);
  beginStatement(p, kTakePrefix);
  v.configPrefix = pointsPerRankPrefix(v.configField);
  beginStatement(p, kConvertPrefix);
  v.pointsPerRank = pointsPerRankOf(v.configPrefix);

  beginStatement(p, kInstallWinnersRoute);
  installErrorRoute(p.rt, [&p] {
    beginStatement(p, kWinnersHandler);
    printLine(p.rt.printer, "");
    printLine(p.rt.printer, kWinnersFailureText);
    endProgram(p.rt);
  });
  beginStatement(p, kOpenWinners);
  openForInput(p.reader, kWinnersFileName, 1);
  guardOutputAgainstChannel(p, 1);
  beginStatement(p, kClearScreen);
  clearScreen(printer);
  beginStatement(p, kPrintHeader);
  printHeaderBlock(printer);

  std::uint32_t record = 0;
  do {
    record = takePlainRecords(p, record);
    ++record;
    beginStatement(p, kReadPoints, record);
    beginRead(p.reader, 1);
    const float points = readSingleField(p.reader);
    v.points = points;
    endRead(p.reader);
    beginStatement(p, kReadName, record);
    readString(p, v.playerName);
    beginStatement(p, kComputeRank, record);
    computeRank(v);
    beginStatement(p, kSelectTitle, record);
    selectTitle(v, printer);
    beginStatement(p, kPrintTitleRow, record);
    if (v.rankValue < kFirstStarRank) printTitleRow(v, printer);
    beginStatement(p, kTestEnd, record);
  } while (!atEndOfFile(p.reader, 1));

  beginStatement(p, kCloseWinners);
  closeAll(p.reader);
  // The program's end follows the return (runWithErrorRoutes), under this statement.
  beginStatement(p, kEnd);
}

}  // namespace ranker
