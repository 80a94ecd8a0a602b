// The rows of the ranking list: the header block, a titled row or a star row
// per winner.
//
// With 10 points per rank, columns from 1:
//   "Alice             150    Colonel"                 (points from 18, title from 26)
//   "Bob               215    6 Star General ******"   (star count from 25)
#pragma once

#include <cstdint>

#include "console/console_printer.h"
#include "report/program_variables.h"

namespace ranker {

// Where the columns of a row start, from 1.
inline constexpr std::int16_t kPointsColumn = 18;
inline constexpr std::int16_t kStarCountColumn = 25;
inline constexpr std::int16_t kTitleColumn = 26;

// Prints formatSingle(value) followed by one space as one item, so that the
// fit rule never splits a number across lines.
void printNumberItem(ConsolePrinter& printer, float value);

// The five header lines.
void printHeaderBlock(ConsolePrinter& printer);

// rankValue = floor(points / pointsPerRank); raises 11 or 6 as floorQuotient does.
void computeRank(ProgramVariables& v);

// For a rankValue of 20 or more prints the whole star row and leaves
// rankTitle alone; otherwise sets rankTitle from the ladder.
void selectTitle(ProgramVariables& v, ConsolePrinter& printer);

// The titled row of the current record; for a rankValue below 20.
void printTitleRow(const ProgramVariables& v, ConsolePrinter& printer);

}  // namespace ranker
