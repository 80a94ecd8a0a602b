// The usual record of a winners file taken in one step: a whole number of
// up to seven digits, a comma, a name of printable bytes (or such a name
// between quotation marks, commas allowed), CR LF or a comma. A file with LF
// line ends has records of its own, since a lone LF ends no field: a name
// runs on over its LF into the next line's points, and the points field
// after it is the next name's first word, LFs and all, which the number
// scanner reads as 0. Those are taken in one step too.
//
// Most records of a winners file look like this, and for those the two read
// statements of a record (a numeric field, a string field) and the end test
// after it reduce to one scan of the buffered bytes. PlainRecordReader::peek
// finds such a record without consuming anything; take then consumes exactly
// what the two reads and the end test would consume, and leaves the reader
// as they would leave it. Every other record is for those reads.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "input/field_reader.h"
#include "input/input_channel.h"

namespace ranker {

struct PlainRecord {
  std::int32_t points = 0;   // what readSingleField gives, a whole number below 10^7 in magnitude
  std::string_view digits;   // the points' digits as the file has them, without a sign ("0" for a word)
  std::string_view name;     // what readStringField gives (the buffer's bytes, or the reader's copy)
  std::uint16_t length = 0;  // the record's bytes, its line end included
};

// The views of a plain record stay valid until the reader reads again or
// finds the second record after it, and may be read this far past their
// start, and to the next multiple of 8 past their end.
inline constexpr std::size_t kPlainRecordReadAhead = 32;

// Where a PlainRecordReader puts together the names whose LFs are dropped:
// two places, used in turn, so that the last record taken keeps its name
// while the next is found. Each holds the buffer's bytes and the room after
// them that a view may be read to, and that the copy writes to in 16-byte
// pieces.
struct PlainRecordNames {
  static constexpr size_t kRoom = 2 * kReadBlockSize + kPlainRecordReadAhead + 8;
  static_assert(kPlainRecordReadAhead + 8 >= 16);
  std::array<std::array<char, kRoom>, 2> places;
  unsigned next = 0;  // the one the next name goes to
};

// Plain records on one channel, taken one after another.
class PlainRecordReader {
 public:
  // Finds nothing when `channel` is not open or the fast path is off.
  PlainRecordReader(FieldReader& reader, int channel);
  PlainRecordReader(const PlainRecordReader&) = delete;
  PlainRecordReader& operator=(const PlainRecordReader&) = delete;

  // Whether the next record is a plain one whose line end and the byte after
  // it are buffered, that byte not the end of the data (so that the end test
  // after it is false); sets `record` when it is. Consumes and reads nothing.
  bool peek(PlainRecord& record);

  // Consumes the record that peek just found, as its reads would.
  void take(const PlainRecord& record);

  // When the bytes left are the start of a plain record cut short by the
  // buffer's end, or a whole one with nothing after it, reads the next block
  // behind them, as the reads of that record or the end test after it would
  // have, and returns whether it got bytes; otherwise reads nothing and
  // returns false. An end or a failure it meets comes when those
  // reads would meet it. The views of the records found before are gone.
  bool readAhead();

 private:
  FieldReader& reader_;
  InputChannel* channel_;  // nullptr: nothing to find
  PlainRecordNames names_;
};

}  // namespace ranker
