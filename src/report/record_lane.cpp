#include "report/record_lane.h"

#include <cmath>
#include <string_view>

#include "input/delimiter_scan.h"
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
  std::string_view name;
  size_t next = 0;  // where the record after it starts
};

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
  while (i < count && i - digitsStart <= kMaxDigits && static_cast<unsigned>(bytes[i] - '0') < 10u) {
    n = n * 10 + (bytes[i++] - '0');
  }
  const size_t digits = i - digitsStart;
  if (digits == 0 || digits > kMaxDigits || i == count || bytes[i] != ',') return false;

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
  r.name = std::string_view(reinterpret_cast<const char*>(bytes) + nameStart, nameLength);
  r.next = next;
  return true;
}

// The printed form of a whole number below 10^7 in magnitude and the space after it.
void appendNumberItem(ByteBuffer& out, std::int32_t n) {
  char text[kMaxDigits + 2];
  char* const end = text + sizeof text;
  char* start = end;
  *--start = ' ';
  auto magnitude = static_cast<std::uint32_t>(n < 0 ? -n : n);
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  *--start = n < 0 ? '-' : ' ';
  out.append(std::string_view(start, static_cast<size_t>(end - start)));
}

// Printed width of appendNumberItem(n).
size_t numberItemWidth(std::int32_t n) {
  auto magnitude = static_cast<std::uint32_t>(n < 0 ? -n : n);
  size_t digits = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  return digits + 2;
}

// A move to column `column` (from 1) on redirected output, from `position`.
void moveTo(ByteBuffer& out, size_t& position, size_t column) {
  if (position > column - 1) {
    out.append("\r\n");
    position = 0;
  }
  out.append(column - 1 - position, ' ');
  position = column - 1;
}

}  // namespace

std::uint32_t takeUsualRecords(Program& p, std::uint32_t record) {
  ConsolePrinter& printer = p.rt.printer;
  ProgramVariables& v = p.vars;
  const auto& slot = p.reader.channels[1];
  if (!p.reader.shortcuts || !slot || slot->endReached) return record;
  if (!printer.outputRedirected || printer.lineWidth != kLineWidth || printer.redirectedPosition != 0) return record;
  // Ranks in integers: a whole number of points per rank from 1 to 2^24.
  if (!(v.pointsPerRank >= 1.0f && v.pointsPerRank < 16777216.0f) || v.pointsPerRank != std::floor(v.pointsPerRank)) {
    return record;
  }
  const auto pointsPerRank = static_cast<std::int32_t>(v.pointsPerRank);
  InputChannel& ch = *slot;
  ByteBuffer& out = printer.pending;

  UsualRecord r;
  std::string_view lastName;
  bool taken = false;
  while (scanUsualRecord(ch, r)) {
    // floor(points / pointsPerRank), as floorQuotient takes it for whole numbers.
    std::int32_t rank = r.points / pointsPerRank;
    if (r.points % pointsPerRank != 0 && r.points < 0) --rank;
    const std::int32_t stars = rank >= 20 ? rank - 15 : 0;
    // The record steps hand the output to the sink inside a row that reaches
    // the threshold; such a row is left to them.
    const size_t stretch = stars == 0 ? 0 : static_cast<size_t>(stars) + 2 * (static_cast<size_t>(stars) / kLineWidth + 1);
    if (out.size() + r.name.size() + kRowBytesBeyondName + stretch >= kFlushThreshold) break;

    ++record;
    ch.bufferPosition = static_cast<std::uint16_t>(r.next);
    v.points = static_cast<float>(r.points);
    v.rankValue = static_cast<float>(rank);
    lastName = r.name;
    taken = true;

    size_t position = r.name.size();
    out.append(r.name);
    moveTo(out, position, 18);
    appendNumberItem(out, r.points);
    position += numberItemWidth(r.points);
    if (stars == 0) {
      v.rankTitle = rank >= 1 ? kRankTitleTable[static_cast<size_t>(19 - rank)].title : kCivilianTitle;
      moveTo(out, position, 26);
      out.append(v.rankTitle);
    } else {
      v.starRank = v.rankValue;
      v.starCount = v.starRank + -15.0f;
      v.starCounter = v.starCount + 1.0f;
      moveTo(out, position, 25);
      appendNumberItem(out, stars);
      position += numberItemWidth(stars);
      out.append(kStarGeneralText);
      position += kStarGeneralText.size();
      // One-byte items: a full line ends before the next star.
      for (size_t left = static_cast<size_t>(stars); left > 0;) {
        if (position == static_cast<size_t>(kLineWidth)) {
          out.append("\r\n");
          position = 0;
        }
        const size_t run = std::min(left, static_cast<size_t>(kLineWidth) - position);
        out.append(run, '*');
        position += run;
        left -= run;
      }
    }
    out.append("\r\n");
  }
  if (taken) v.playerName.assign(lastName);
  return record;
}

}  // namespace ranker
