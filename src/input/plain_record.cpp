#include "input/plain_record.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string_view>

#include "input/delimiter_scan.h"
#include "input/digits_scan.h"
#include "input/input_channel.h"

namespace ranker {
namespace {

static_assert(kPlainRecordReadAhead <= kBufferReadAhead);

// What a look at the buffered bytes finds at their front: a plain record
// (and the byte after it), none, or the start of one cut short by their end,
// so that its reads or the end test after it would read on.
enum class Scan { found, notPlain, cut };

// What a part of a record's scan finds, and where it ends when it is found.
struct ScanTo {
  Scan scan;
  size_t at = 0;
};

bool isDigit(std::uint8_t byte) { return static_cast<unsigned>(byte - '0') < 10u; }

bool isExponentLetter(std::uint8_t byte) { return byte == 'D' || byte == 'E' || byte == 'd' || byte == 'e'; }

// The bytes that begin no number: the number scanner stops at one at once,
// and none is a type suffix, so that the text it begins is 0. Digits, signs,
// the point, the radix prefix, the suffixes and the exponent letters are not
// among them, nor blanks, controls and the comma.
constexpr std::array<bool, 256> kBeginsNoNumber = [] {
  std::array<bool, 256> begins{};
  for (unsigned byte = ' ' + 1; byte < 256; ++byte) begins[byte] = true;
  for (const char c : std::string_view(",0123456789+-.&#!%DEde")) begins[static_cast<std::uint8_t>(c)] = false;
  return begins;
}();

bool beginsNoNumber(std::uint8_t byte) { return kBeginsNoNumber[byte]; }

// Whether `bytes` begin with a text the number scanner gives 0 for, without
// a type suffix to check: a byte that begins no number, or an exponent
// letter (which the scanner takes even with no digits before it) and such a
// byte after it, where the exponent's sign or digits would be. An exponent
// letter that ends `bytes` may begin one.
bool beginsAWordOfNoNumber(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return false;
  if (beginsNoNumber(bytes[0])) return true;
  return isExponentLetter(bytes[0]) && (bytes.size() == 1 || beginsNoNumber(bytes[1]));
}

// The index of the first byte in [from, size) that is a quotation mark or
// below 0x20, or the size: where a quoted name of printable bytes ends.
size_t closingQuote(std::span<const std::uint8_t> bytes, size_t from) {
  while (from < bytes.size() && bytes[from] >= 0x20 && bytes[from] != '"') ++from;
  return from;
}

// After the mark at `mark`: the spaces a field's end skips, then the index
// of the byte that stands after them.
size_t afterSpaces(std::span<const std::uint8_t> bytes, size_t mark) {
  size_t i = mark + 1;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  return i;
}

// The digits of a word's points, with the room a view may be read to.
inline constexpr char kZeroDigits[kPlainRecordReadAhead + 8] = "0";

// Points that are a word the number scanner gives 0 for, as a file with LF
// line ends has them (the name before, an LF kept, the points after): from
// a byte that begins no number up to a space or a comma, LFs kept, no other
// byte below 0x20. After a space come spaces, then a comma or the byte that
// begins the name. When found, `at` is where the name begins.
[[gnu::noinline]] ScanTo scanWordPoints(std::span<const std::uint8_t> bytes, PlainRecord& r) {
  size_t i = 0;
  for (;;) {
    i = firstDelimiterLike(bytes.data(), i, bytes.size(), true);
    if (i == bytes.size()) return {Scan::cut};
    if (bytes[i] != '\n') break;
    ++i;  // an LF stays in the field (a CR right after it, dropped, ends the loop and is declined below)
  }
  if (bytes[i] == ' ') {
    i = afterSpaces(bytes, i);
    if (i == bytes.size()) return {Scan::cut};
  }
  // A comma, consumed; or after spaces the byte that begins the name (an LF
  // among them, which the name drops). A CR would end a line.
  if (bytes[i] == ',')
    ++i;
  else if (bytes[i] < 0x20 && bytes[i] != '\n')
    return {Scan::notPlain};
  r.points = 0;
  r.digits = std::string_view(kZeroDigits, 1);
  return {Scan::found, i};
}

// The points field: up to 7 digits, a minus sign before them, and the
// comma; or a word (scanWordPoints). When found, `at` is where the name begins.
[[gnu::always_inline]] inline ScanTo scanPoints(std::span<const std::uint8_t> bytes, PlainRecord& r) {
  size_t i = 0;
  const bool minus = i < bytes.size() && bytes[i] == '-';
  if (minus) ++i;
  const size_t digitsStart = i;
  std::int32_t n = 0;
  if (!digitsBeforeComma(bytes, i, n)) [[unlikely]] {
    size_t end = digitsStart;
    while (end < bytes.size() && isDigit(bytes[end])) ++end;
    if (end == bytes.size() && end - digitsStart <= kMaxPlainDigits) return {Scan::cut};
    if (!minus && beginsAWordOfNoNumber(bytes)) return scanWordPoints(bytes, r);
    return {Scan::notPlain};
  }
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  r.points = minus ? -n : n;  // "-0" is 0
  r.digits = std::string_view(text + digitsStart, i - digitsStart);
  return {Scan::found, i + 1};
}

// An unquoted name from `nameStart` whose bytes hold LFs, which the field
// drops: its bytes without them in the next of `names`, spaces trimmed at
// its end. When found, `at` is the byte below 0x20 or the comma that ends it.
[[gnu::noinline]] ScanTo composeName(std::span<const std::uint8_t> bytes, size_t nameStart, PlainRecord& r,
                                     PlainRecordNames& names) {
  // LFs first: what the field keeps begins with the byte after them, which
  // must not be a space or a quotation mark that the string's rules treat
  // apart (nor a CR, dropped after an LF).
  size_t from = nameStart;
  while (bytes[from] == '\n') {
    if (++from == bytes.size()) return {Scan::cut};
  }
  if (bytes[from] == ' ' || bytes[from] == '"' || bytes[from] == '\r') return {Scan::notPlain};
  char* const scratch = names.places[names.next].data();
  size_t length = 0;
  size_t end = 0;
  for (;;) {
    const size_t stop = firstDelimiterLike(bytes.data(), from, bytes.size(), false);
    // In whole 16-byte pieces: the buffer may be read, and `scratch` written, that far on.
    for (size_t k = 0; k < stop - from; k += 16) std::memcpy(scratch + length + k, bytes.data() + from + k, 16);
    length += stop - from;
    if (stop == bytes.size()) return {Scan::cut};
    if (bytes[stop] != '\n') {
      end = stop;
      break;
    }
    from = stop + 1;
    if (from == bytes.size()) return {Scan::cut};
    if (bytes[from] == '\r') return {Scan::notPlain};  // dropped with the LF
  }
  while (length > 0 && scratch[length - 1] == ' ') --length;
  std::memset(scratch + length, 0, kPlainRecordReadAhead + 8);
  r.name = std::string_view(scratch, length);
  names.next ^= 1;
  return {Scan::found, end};
}

// The plain record at the front of `bytes`: the points, then a name of
// bytes from 0x20 up, no comma: nothing in it is a delimiter, a layout byte
// or a quotation mark that would open a quoted field, only trailing spaces
// are trimmed, and LFs are dropped. Or a quoted name: bytes from 0x20 up
// between two quotation marks (commas and spaces kept), then spaces. Then a
// comma or a line end, and a byte after it that is not the end mark, for
// the end test to find.
[[gnu::always_inline]] inline Scan scanPlainRecord(std::span<const std::uint8_t> bytes, PlainRecord& r,
                                                   PlainRecordNames& names) {
  const ScanTo points = scanPoints(bytes, r);
  if (points.scan != Scan::found) return points.scan;
  const size_t nameStart = points.at;
  if (nameStart >= bytes.size()) return Scan::cut;
  if (bytes[nameStart] == ' ') return Scan::notPlain;
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  size_t end = 0;
  if (bytes[nameStart] == '"') {
    const size_t mark = closingQuote(bytes, nameStart + 1);
    if (mark == bytes.size()) return Scan::cut;
    if (bytes[mark] != '"') return Scan::notPlain;
    r.name = std::string_view(text + nameStart + 1, mark - nameStart - 1);
    end = afterSpaces(bytes, mark);
    if (end == bytes.size()) return Scan::cut;
  } else {
    end = firstDelimiterLike(bytes.data(), nameStart, bytes.size(), false);
    if (end == bytes.size()) return Scan::cut;
    if (bytes[end] == '\n') [[unlikely]] {
      const ScanTo name = composeName(bytes, nameStart, r, names);
      if (name.scan != Scan::found) return name.scan;
      end = name.at;
    } else {
      size_t nameLength = end - nameStart;
      while (nameLength > 0 && bytes[nameStart + nameLength - 1] == ' ') --nameLength;
      r.name = std::string_view(text + nameStart, nameLength);
    }
  }
  size_t next = end + 1;
  if (bytes[end] == '\r') {
    next = afterLineEnd(bytes, end);
    if (next == 0) return end + 1 == bytes.size() ? Scan::cut : Scan::notPlain;
  } else if (bytes[end] != ',') {
    return Scan::notPlain;
  }
  // The end test must find the next byte here, and not the end mark.
  if (next >= bytes.size()) return Scan::cut;
  if (bytes[next] == 0x1A) return Scan::notPlain;
  r.length = static_cast<std::uint16_t>(next);
  return Scan::found;
}

}  // namespace

InputChannel* FieldReader::plainRecordChannel(int channel) {
  if (!fastPaths_.plainRecords || channel < 1 || channel > 255) return nullptr;
  return channels_[static_cast<size_t>(channel)].get();
}

PlainRecordReader::PlainRecordReader(FieldReader& reader, int channel)
    : reader_(reader), channel_(reader.plainRecordChannel(channel)) {}

bool PlainRecordReader::peek(PlainRecord& record) {
  return channel_ != nullptr && scanPlainRecord(channel_->buffered(), record, names_) == Scan::found;
}

void PlainRecordReader::take(const PlainRecord& record) {
  channel_->consume(record.length);
  reader_.currentChannel_ = 0;  // as the read statements leave it
  ++reader_.counts_.plainRecords;
}

bool PlainRecordReader::readAhead() {
  if (channel_ == nullptr || channel_->endReached()) return false;
  const std::span<const std::uint8_t> bytes = channel_->buffered();
  PlainRecord ignored;
  return bytes.size() < kReadBlockSize && scanPlainRecord(bytes, ignored, names_) == Scan::cut &&
         channel_->readBlockAhead();
}

}  // namespace ranker
