#include "input/plain_record.h"

#include <bit>
#include <cstring>
#include <span>

#include "input/delimiter_scan.h"
#include "input/digits_scan.h"
#include "input/input_channel.h"

namespace ranker {
namespace {

static_assert(kPlainRecordReadAhead <= kBufferReadAhead);

bool isDigit(std::uint8_t byte) { return static_cast<unsigned>(byte - '0') < 10u; }

// The index of the first byte in [from, size) that is a quotation mark or
// below 0x20, or the size: where a quoted name of printable bytes ends.
size_t closingQuote(std::span<const std::uint8_t> bytes, size_t from) {
  while (from < bytes.size() && bytes[from] >= 0x20 && bytes[from] != '"') ++from;
  return from;
}

// After the closing quotation mark at `mark`: the spaces the field's end
// skips, then the index of the byte that stands after them.
size_t afterSpaces(std::span<const std::uint8_t> bytes, size_t mark) {
  size_t i = mark + 1;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  return i;
}

// The plain record at the front of `bytes`, when its line end and the byte
// after it are among them too.
bool findPlainRecord(std::span<const std::uint8_t> bytes, PlainRecord& r) {
  size_t i = 0;
  const bool minus = i < bytes.size() && bytes[i] == '-';
  if (minus) ++i;
  const size_t digitsStart = i;
  std::int32_t n = 0;
  if (!digitsBeforeComma(bytes, i, n)) return false;
  const size_t digits = i - digitsStart;

  // A name of bytes from 0x20 up, no comma, ended by the CR: nothing in it
  // is a delimiter, a layout byte or a quotation mark that would open a
  // quoted field, and only trailing spaces are trimmed. Or a quoted name:
  // bytes from 0x20 up between two quotation marks (commas and spaces
  // kept), then spaces, then the CR.
  size_t nameStart = i + 1;
  if (nameStart >= bytes.size() || bytes[nameStart] == ' ') return false;
  size_t nameLength = 0;
  size_t cr = 0;
  if (bytes[nameStart] == '"') {
    const size_t mark = closingQuote(bytes, ++nameStart);
    if (mark == bytes.size() || bytes[mark] != '"') return false;
    nameLength = mark - nameStart;
    cr = afterSpaces(bytes, mark);
  } else {
    cr = firstDelimiterLike(bytes.data(), nameStart, bytes.size(), false);
    nameLength = cr - nameStart;
    while (nameLength > 0 && bytes[nameStart + nameLength - 1] == ' ') --nameLength;
  }
  if (cr >= bytes.size() || bytes[cr] != '\r') return false;
  const size_t next = afterLineEnd(bytes, cr);
  // The end test must find the next byte here, and not the end mark.
  if (next == 0 || next >= bytes.size() || bytes[next] == 0x1A) return false;

  const auto* text = reinterpret_cast<const char*>(bytes.data());
  r.points = minus ? -n : n;  // "-0" is 0
  r.digits = std::string_view(text + digitsStart, digits);
  r.name = std::string_view(text + nameStart, nameLength);
  r.length = static_cast<std::uint16_t>(next);
  return true;
}

// Whether the reads of the record at the front of `bytes` and the end test
// after it would read the next block: `bytes` are the start of a plain
// record cut short by their end (nothing, a minus sign, digits, then a
// comma, a name, quoted or not, without its line end), or a plain record
// with nothing after its line end.
bool isCutPlainRecord(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= kReadBlockSize) return false;
  size_t i = 0;
  if (i < bytes.size() && bytes[i] == '-') ++i;
  const size_t digitsStart = i;
  while (i < bytes.size() && isDigit(bytes[i])) ++i;
  if (i - digitsStart > kMaxPlainDigits) return false;
  if (i == bytes.size()) return true;
  if (bytes[i] != ',') return false;
  if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
    i = closingQuote(bytes, i + 2);
    if (i == bytes.size()) return true;
    if (bytes[i] != '"') return false;
    i = afterSpaces(bytes, i);
  } else {
    i = firstDelimiterLike(bytes.data(), i + 1, bytes.size(), false);
  }
  if (i == bytes.size()) return true;
  if (bytes[i] != '\r') return false;
  const size_t after = i + 1;
  return after == bytes.size() || (bytes[after] == '\n' && after + 1 == bytes.size());
}

}  // namespace

InputChannel* FieldReader::plainRecordChannel(int channel) {
  if (!fastPaths_.plainRecords || channel < 1 || channel > 255) return nullptr;
  return channels_[static_cast<size_t>(channel)].get();
}

PlainRecordReader::PlainRecordReader(FieldReader& reader, int channel)
    : reader_(reader), channel_(reader.plainRecordChannel(channel)) {}

bool PlainRecordReader::peek(PlainRecord& record) const {
  return channel_ != nullptr && findPlainRecord(channel_->buffered(), record);
}

void PlainRecordReader::take(const PlainRecord& record) {
  channel_->consume(record.length);
  reader_.currentChannel_ = 0;  // as the read statements leave it
  ++reader_.counts_.plainRecords;
}

bool PlainRecordReader::readAhead() {
  return channel_ != nullptr && !channel_->endReached() && isCutPlainRecord(channel_->buffered()) &&
         channel_->readBlockAhead();
}

}  // namespace ranker
