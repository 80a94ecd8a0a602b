#include "report/record_lane.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "input/delimiter_scan.h"
#include "input/field_reader.h"
#include "report/rank_titles.h"

namespace ranker {
namespace {

// Below 10^7 a whole number prints as its digits and ranks in integers.
constexpr size_t kMaxDigits = 7;
// A name that starts a line and fits on it.
constexpr size_t kMaxNameLength = 80;
constexpr int kLineWidth = 80;
// Bytes a row adds beyond its name and its stars, at most: the moves with
// their line ends, the points, the title or the star count and its text.
constexpr size_t kRowBytesBeyondName = 80;

struct UsualRecord {
  std::int32_t points = 0;
  std::string_view digits;  // as the file has them
  std::string_view name;
  size_t next = 0;  // where the record after it starts
};

// 1 to 7 digits from `i` on and the comma after them: their value in `n`
// and `i` at the comma.
bool parseDigitsBeforeComma(const std::uint8_t* bytes, size_t& i, size_t count, std::int32_t& n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (i + 8 <= count) {
      // Eight bytes at once, the first in the lowest byte of the word.
      constexpr std::uint64_t kOnes = 0x0101010101010101u;
      std::uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      const std::uint64_t commas = word ^ (kOnes * ',');
      const std::uint64_t flags = (commas - kOnes) & ~commas & (kOnes * 0x80);
      if (flags == 0) return false;
      const auto digits = static_cast<unsigned>(std::countr_zero(flags)) / 8;  // the first comma
      if (digits == 0) return false;
      // The digits moved to the top, '0's below them: an eight-digit number.
      const std::uint64_t text = (word << (8 * (8 - digits))) | ((kOnes * '0') >> (8 * digits));
      const std::uint64_t high = text & (kOnes * 0xF0);
      const std::uint64_t carried = (text + kOnes * 0x06) & (kOnes * 0xF0);
      if ((high | (carried >> 4)) != kOnes * 0x33) return false;
      std::uint64_t value = text - kOnes * '0';
      value = value * 10 + (value >> 8);
      value = (((value & 0x000000FF000000FFu) * (100 + (std::uint64_t{1000000} << 32))) +
               (((value >> 16) & 0x000000FF000000FFu) * (1 + (std::uint64_t{10000} << 32)))) >>
              32;
      n = static_cast<std::int32_t>(value);
      i += digits;
      return true;
    }
  }
  const size_t start = i;
  while (i < count && i - start <= kMaxDigits && static_cast<unsigned>(bytes[i] - '0') < 10u) {
    n = n * 10 + (bytes[i++] - '0');
  }
  return i > start && i - start <= kMaxDigits && i < count && bytes[i] == ',';
}

// The record at the reader's position, when it is a usual one whose next
// record starts inside the block too.
bool scanUsualRecord(const InputChannel& ch, UsualRecord& r) {
  const std::uint8_t* bytes = ch.readBuffer.data();
  const size_t count = ch.bufferCount;
  size_t i = ch.bufferPosition;
  const bool minus = i < count && bytes[i] == '-';
  if (minus) ++i;
  const size_t digitsStart = i;
  std::int32_t n = 0;
  if (!parseDigitsBeforeComma(bytes, i, count, n)) return false;
  const size_t digits = i - digitsStart;

  // A name of bytes from 0x20 up, no comma, ended by the CR: nothing in it
  // is a delimiter, a layout byte or a quotation mark that would open a
  // quoted field, and only trailing spaces are trimmed.
  const size_t nameStart = i + 1;
  if (nameStart >= count || bytes[nameStart] == ' ' || bytes[nameStart] == '"') return false;
  const size_t nameEnd = firstDelimiterLike(bytes, nameStart, count, false);
  if (nameEnd == count || bytes[nameEnd] != '\r') return false;
  const size_t next = afterCrInBlock(ch, nameEnd);
  // The end test must find the next byte in the block, and not the end mark.
  if (next == 0 || next >= count || bytes[next] == 0x1A) return false;

  size_t nameLength = nameEnd - nameStart;
  while (nameLength > 0 && bytes[nameStart + nameLength - 1] == ' ') --nameLength;
  if (nameLength > kMaxNameLength) return false;

  r.points = minus ? -n : n;  // "-0" is 0
  r.digits = std::string_view(reinterpret_cast<const char*>(bytes) + digitsStart, digits);
  r.name = std::string_view(reinterpret_cast<const char*>(bytes) + nameStart, nameLength);
  r.next = next;
  return true;
}

// Whether the bytes from the reader's position to the block's end are the
// start of a usual record cut short, so that the record steps would have to
// read the next block while they read this record: nothing, a minus sign,
// digits, then a comma, a name without its line end, or only the CR of it.
bool isCutUsualRecord(const InputChannel& ch) {
  const std::uint8_t* bytes = ch.readBuffer.data();
  const size_t count = ch.bufferCount;
  size_t i = ch.bufferPosition;
  if (count - i >= kReadBlockSize) return false;
  if (i < count && bytes[i] == '-') ++i;
  const size_t digitsStart = i;
  while (i < count && static_cast<unsigned>(bytes[i] - '0') < 10u) ++i;
  if (i - digitsStart > kMaxDigits) return false;
  if (i == count) return true;
  if (bytes[i] != ',') return false;
  i = firstDelimiterLike(bytes, i + 1, count, false);
  return i == count || (bytes[i] == '\r' && i + 1 == count);
}

// --- building a row in place -------------------------------------------------
//
// A row is written straight into the printer's buffer. Pieces are stored in
// whole words, so a piece may write a little past its own end; the next piece
// overwrites that, and the room asked for covers it.

constexpr size_t kSlack = 32;  // how far past its end a piece may write

void store8(char* to, const void* from) { std::memcpy(to, from, 8); }

// Exactly `words` words, spelled out so that they stay plain stores.
template <size_t words>
void putFixedWords(char* w, const char* from) {
  if constexpr (words > 0) {
    store8(w, from);
    putFixedWords<words - 1>(w + 8, from + 8);
  }
}

char* putSpaces(char* w, size_t n) {  // n <= kSlack
  static constexpr char kSpaces[kSlack + 1] = "                                ";
  putFixedWords<kSlack / 8>(w, kSpaces);
  return w + n;
}

char* putLineEnd(char* w) {
  w[0] = '\r';
  w[1] = '\n';
  return w + 2;
}

// `n` bytes from `from`, which may be read up to the next multiple of 8.
char* putWords(char* w, const char* from, size_t n) {
  for (size_t i = 0; i < n; i += 8) store8(w + i, from + i);
  return w + n;
}

// A move to `column` (from 1) from `position`, as moveToColumn does it.
// Without branches: whether the line ends depends on the name's length.
char* putMove(char* w, size_t& position, size_t column) {
  const bool wraps = position > column - 1;
  putLineEnd(w);
  w += wraps ? 2 : 0;
  w = putSpaces(w, column - 1 - (wraps ? 0 : position));
  position = column - 1;
  return w;
}

// The number item of a whole number below 10^7 in magnitude: the sign
// position, the digits and a space.
char* putNumberItem(char* w, size_t& position, std::int32_t n) {
  auto magnitude = static_cast<std::uint32_t>(n < 0 ? -n : n);
  size_t digits = 1;
  for (std::uint32_t limit = 10; digits < kMaxDigits && magnitude >= limit; limit *= 10) ++digits;
  *w = n < 0 ? '-' : ' ';
  char* digit = w + digits;
  do {
    *digit-- = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  w[digits + 1] = ' ';
  position += digits + 2;
  return w + digits + 2;
}

// The ladder's titles by rank (0 for every rank below 1), each padded to whole words.
struct PaddedTitle {
  char text[24] = {};
  size_t size = 0;
};
constexpr std::array<PaddedTitle, 20> makePaddedTitles() {
  std::array<PaddedTitle, 20> titles{};
  const auto copy = [](PaddedTitle& to, std::string_view from) {
    for (size_t i = 0; i < from.size(); ++i) to.text[i] = from[i];
    to.size = from.size();
  };
  copy(titles[0], kCivilianTitle);
  for (const RankTitle& entry : kRankTitleTable) copy(titles[static_cast<size_t>(entry.rank)], entry.title);
  return titles;
}
constexpr std::array<PaddedTitle, 20> kPaddedTitles = makePaddedTitles();
static_assert([] {
  for (const PaddedTitle& t : kPaddedTitles) {
    if (t.size == 0 || t.size > sizeof t.text) return false;
  }
  return true;
}());

}  // namespace

std::uint32_t takeUsualRecords(Program& p, std::uint32_t record) {
  ConsolePrinter& printer = p.rt.printer;
  ProgramVariables& v = p.vars;
  const auto& slot = p.reader.channels[1];
  if (!p.reader.shortcuts || !slot || slot->endReached) return record;
  if (!printer.outputRedirected || printer.glyphLines || printer.lineWidth != kLineWidth ||
      printer.redirectedPosition != 0) {
    return record;
  }
  // Ranks in integers: a whole number of points per rank from 1 to 2^24.
  if (!(v.pointsPerRank >= 1.0f && v.pointsPerRank < 16777216.0f) || v.pointsPerRank != std::floor(v.pointsPerRank)) {
    return record;
  }
  const auto pointsPerRank = static_cast<std::int32_t>(v.pointsPerRank);
  InputChannel& ch = *slot;
  ByteBuffer& out = printer.pending;

  // The variables are those of the last record taken; nothing reads them
  // before the lane ends.
  UsualRecord r;
  UsualRecord last;
  std::int32_t lastRank = 0;
  std::int32_t lastTitledRank = 0;
  bool titled = false;
  bool taken = false;
  for (;;) {
    if (!scanUsualRecord(ch, r)) {
      // A usual record across the block's end: the next block is read here,
      // where the record steps would have read it, and the record is looked
      // for again in both.
      if (!isCutUsualRecord(ch) || !readBlockAhead(ch)) break;
      continue;
    }
    // floor(points / pointsPerRank), as floorQuotient takes it for whole numbers.
    std::int32_t rank = r.points / pointsPerRank;
    if (r.points % pointsPerRank != 0 && r.points < 0) --rank;
    const size_t stars = rank >= 20 ? static_cast<size_t>(rank - 15) : 0;
    // The record steps hand the output to the sink inside a row that reaches
    // the threshold; such a row is left to them.
    const size_t room = r.name.size() + kRowBytesBeyondName + stars + 2 * (stars / kLineWidth + 1) + kSlack;
    if (out.size() + room >= kFlushThreshold) break;

    ++record;
    ch.bufferPosition = static_cast<std::uint16_t>(r.next);
    last = r;
    lastRank = rank;
    taken = true;

    char* const start = out.spare(room);
    char* w = start;
    size_t position = r.name.size();
    // The block holds the name; its words may run past the block's end only by copying them one by one.
    const auto* blockEnd = reinterpret_cast<const char*>(ch.readBuffer.data()) + ch.readBuffer.size();
    if (r.name.size() <= kSlack && r.name.data() + kSlack <= blockEnd) {
      putFixedWords<kSlack / 8>(w, r.name.data());  // the same four words for every short name
      w += r.name.size();
    } else if (r.name.data() + (r.name.size() + 7) / 8 * 8 <= blockEnd) {
      w = putWords(w, r.name.data(), r.name.size());
    } else {
      std::memcpy(w, r.name.data(), r.name.size());
      w += r.name.size();
    }
    w = putMove(w, position, 18);
    if (r.digits[0] != '0' && r.digits.data() + 8 <= blockEnd) {
      // Without leading zeros the file's digits are the printed ones.
      *w = r.points < 0 ? '-' : ' ';
      store8(w + 1, r.digits.data());
      w[1 + r.digits.size()] = ' ';
      w += r.digits.size() + 2;
      position += r.digits.size() + 2;
    } else {
      w = putNumberItem(w, position, r.points);
    }
    if (stars == 0) {
      const PaddedTitle& title = kPaddedTitles[static_cast<size_t>(rank >= 1 ? rank : 0)];
      lastTitledRank = rank;
      titled = true;
      w = putMove(w, position, 26);
      putFixedWords<sizeof title.text / 8>(w, title.text);
      w += title.size;
    } else {
      w = putMove(w, position, 25);
      w = putNumberItem(w, position, static_cast<std::int32_t>(stars));
      std::memcpy(w, kStarGeneralText.data(), kStarGeneralText.size());
      w += kStarGeneralText.size();
      position += kStarGeneralText.size();
      // One-byte items: a full line ends before the next star.
      for (size_t left = stars; left > 0;) {
        if (position == static_cast<size_t>(kLineWidth)) {
          w = putLineEnd(w);
          position = 0;
        }
        const size_t run = std::min(left, static_cast<size_t>(kLineWidth) - position);
        std::memset(w, '*', run);
        w += run;
        position += run;
        left -= run;
      }
    }
    w = putLineEnd(w);
    out.commit(static_cast<size_t>(w - start));
  }
  if (taken) {
    v.points = static_cast<float>(last.points);
    v.playerName.assign(last.name);
    v.rankValue = static_cast<float>(lastRank);
    if (titled) {
      v.rankTitle =
          lastTitledRank >= 1 ? kRankTitleTable[static_cast<size_t>(19 - lastTitledRank)].title : kCivilianTitle;
    }
    if (lastRank >= 20) {
      v.starRank = v.rankValue;
      v.starCount = v.starRank + -15.0f;
      v.starCounter = v.starCount + 1.0f;
    }
  }
  return record;
}

}  // namespace ranker
