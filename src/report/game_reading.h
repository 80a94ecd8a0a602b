// Reads a game the one way both programs read it: the 25 fields of
// "VXM.CFG" and the points per rank they give, then "WINNERS.VXM" record by
// record (a numeric field into the points, a string field into the name),
// with the end-of-file test after each record, never before the first.
//
// Each user passes its own steps for what is not reading: the report its
// statement numbers, error routes, screen and rows; the standings program
// where a failure stood and its entries. A failure raises a run error from
// the read or the step that meets it; the reading itself catches nothing.
//
//   struct Steps {
//     void begin(ReadingStatement statement, std::uint32_t repeat);  // before each statement of the reading
//     void opened();                // a game file has just been opened on channel 1
//     void configurationRead();     // the points per rank are set; VXM.CFG is closed
//     void winnersOpened();         // WINNERS.VXM is open, no record read yet
//     void record(std::uint32_t n); // record n (from 1) has been read into points and playerName
//   };
#pragma once

#include <cstdint>

#include "input/field_reader.h"
#include "report/game_files.h"
#include "report/program_variables.h"

namespace ranker {

// The statements of the main sequence, numbered as the report's
// untrapped-error report numbers them: the reading's own, and between them
// the steps the report's Steps take (its routes, screen, rows and handlers).
enum class ReadingStatement : std::uint16_t {
  installConfigRoute = 0x0001,  // the report's
  openConfig = 0x0002,
  skipField = 0x0003,
  readConfigField = 0x0004,
  closeConfig = 0x0005,
  takePrefix = 0x0006,
  convertPrefix = 0x0007,
  installWinnersRoute = 0x0008,  // the report's
  openWinners = 0x0009,
  clearScreen = 0x000A,  // the report's
  printHeader = 0x000B,  // the report's
  readPoints = 0x0C01,
  readName = 0x0C02,
  computeRank = 0x0C03,    // the report's
  selectTitle = 0x0C04,    // the report's
  printTitleRow = 0x0C05,  // the report's
  testEnd = 0x0C06,
  closeWinners = 0x000D,
  end = 0x000E,             // the report's
  configHandler = 0x0010,   // the report's
  winnersHandler = 0x0011,  // the report's
};

// One read statement of a string field into `target`, which keeps its old
// value when the read fails.
inline void readStringStatement(FieldReader& reader, TextVariable& target) {
  beginRead(reader, 1);
  target.assign(readStringFieldView(reader));
  endRead(reader);
}

// Reads the game into `v` (skippedField, configField, configPrefix,
// pointsPerRank, and per record points and playerName), calling `steps` as
// the header says. Returns once the last record's end test is true and the
// file is closed.
template <class Steps>
void readGame(FieldReader& reader, ProgramVariables& v, Steps& steps) {
  using S = ReadingStatement;
  steps.begin(S::openConfig, 1);
  openForInput(reader, kConfigFileName, 1);
  steps.opened();
  for (int field = 1; field < kPointsPerRankField; ++field) {
    steps.begin(S::skipField, static_cast<std::uint32_t>(field));
    readStringStatement(reader, v.skippedField);
  }
  steps.begin(S::readConfigField, kPointsPerRankField);
  readStringStatement(reader, v.configField);
  steps.begin(S::closeConfig, 1);
  closeAll(reader);
  steps.begin(S::takePrefix, 1);
  v.configPrefix = pointsPerRankPrefix(v.configField);
  steps.begin(S::convertPrefix, 1);
  v.pointsPerRank = pointsPerRankOf(v.configPrefix);
  steps.configurationRead();

  steps.begin(S::openWinners, 1);
  openForInput(reader, kWinnersFileName, 1);
  steps.opened();
  steps.winnersOpened();
  std::uint32_t record = 0;
  do {
    ++record;
    steps.begin(S::readPoints, record);
    beginRead(reader, 1);
    const float points = readSingleField(reader);
    v.points = points;
    endRead(reader);
    steps.begin(S::readName, record);
    readStringStatement(reader, v.playerName);
    steps.record(record);
    steps.begin(S::testEnd, record);
  } while (!atEndOfFile(reader, 1));
  steps.begin(S::closeWinners, 1);
  closeAll(reader);
}

}  // namespace ranker
