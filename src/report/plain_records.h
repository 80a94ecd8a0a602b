// The record steps of the driver for a run of plain records (see
// PlainRecordReader), on redirected output: for each, the two reads and the
// end test are one take of the reader's, the row is one row of the printer's
// row writer, and the rank and the title are those of the record steps.
// The bytes printed, the pieces they reach the sink in and the state left
// behind (reader, printer, program variables) are those of the record steps;
// nothing in it can raise a run error. Every other record is left to them.
#pragma once

#include <cstdint>

#include "report/driver.h"

namespace ranker {

// Takes the plain records that follow and returns the number of the last one
// taken, `record` when none.
std::uint32_t takePlainRecords(Program& program, std::uint32_t record);

}  // namespace ranker
