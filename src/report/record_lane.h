// The usual winners record in one pass: a line "points,name" CR LF that lies
// inside the block the reader holds, on redirected output.
//
// Most records of a winners file look alike: a whole number of up to seven
// digits, a comma, a name of printable bytes, CR LF. For those the record
// steps of the driver (two read statements, the rank, the title, the row,
// the end test) reduce to a scan of the block and a row built in place.
// The lane takes such records, one after another, as long as each one and
// the byte after it are in the buffer; when a usual record is cut by the
// block's end it reads the next block itself (readBlockAhead), at the point
// where the record steps would have read it. Every other record is left to
// the record steps. The bytes printed, the pieces they reach the sink in and
// the state left behind (reader position, printer position, program
// variables) are those of the record steps; nothing it does can raise a run
// error: the end or a failure found ahead comes where it would have come.
#pragma once

#include <cstdint>

#include "report/driver.h"

namespace ranker {

// Takes the usual records that follow and returns the number of the last one
// taken, `record` when none. Does nothing when the reader's shortcuts are off.
std::uint32_t takeUsualRecords(Program& program, std::uint32_t record);

}  // namespace ranker
