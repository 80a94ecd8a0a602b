#include "report/plain_records.h"

#include <cmath>
#include <string_view>

#include "console/plain_row.h"
#include "input/plain_record.h"
#include "numtext/format_single.h"
#include "numtext/rank_arithmetic.h"
#include "report/rank_titles.h"
#include "report/report_rows.h"

namespace ranker {
namespace {

static_assert(kPlainRecordReadAhead >= PlainRow::kTextReadAhead);
static_assert(kTitleColumn <= PlainRow::kMaxColumn);

// The points per rank as a whole number from 1 to 2^24, when it is one: then
// floor(points / pointsPerRank) is the integer quotient, floored.
bool wholePointsPerRank(float pointsPerRank, std::int32_t& whole) {
  if (!(pointsPerRank >= 1.0f && pointsPerRank < 16777216.0f) || pointsPerRank != std::floor(pointsPerRank)) {
    return false;
  }
  whole = static_cast<std::int32_t>(pointsPerRank);
  return true;
}

// floorQuotient for whole numbers that singles hold exactly.
std::int32_t floorDivide(std::int32_t points, std::int32_t perRank) {
  const std::int32_t quotient = points / perRank;
  return points % perRank != 0 && points < 0 ? quotient - 1 : quotient;
}

// A points per rank that is no whole number (2.5, -10, 0.5) but that
// floorQuotient divides a plain record's points by without raising: finite,
// and far enough from 0 that no quotient of 7 digits overflows.
bool otherPointsPerRank(float pointsPerRank) {
  constexpr float kSmallest = 1e-20f;
  return std::isfinite(pointsPerRank) && std::fabs(pointsPerRank) >= kSmallest;
}

// The rank of a plain record's points as the rank computation has it, when
// the rows can show it: a whole number below 2^24 in magnitude.
bool rankOf(const PlainRecord& r, float pointsPerRank, std::int32_t wholePerRank, std::int32_t& rank) {
  if (wholePerRank != 0) {
    rank = floorDivide(r.points, wholePerRank);
    return true;
  }
  const float quotient = floorQuotient(static_cast<float>(r.points), pointsPerRank);
  if (!(quotient > -16777216.0f && quotient < 16777216.0f)) return false;
  rank = static_cast<std::int32_t>(quotient);
  return true;
}

// printNumberItem's text for the points: without leading zeros the file's
// digits are the printed ones, and so is a lone 0.
void pointsItem(PlainRow& row, const PlainRecord& r) {
  if (r.digits[0] != '0' || r.digits.size() == 1) return row.framedPaddedItem(r.points < 0 ? '-' : ' ', r.digits, ' ');
  row.item(numberItemText(static_cast<float>(r.points)).view());
}

// The record's row as printTitleRow or the star row of selectTitle prints
// it; false, with nothing written, when the printer's general path must.
bool writeRow(PlainRowWriter& rows, const PlainRecord& r, std::int32_t rank, const PaddedText& title) {
  const auto stars = rank >= kFirstStarRank ? static_cast<size_t>(rank + kStarCountOffset) : 0;
  PlainRow row;
  // The name, two number items of up to 9 bytes, the title or the star text, the stars.
  if (!rows.begin(r.name.size() + 18 + 32 + stars, row)) return false;
  row.paddedItem(r.name);
  row.moveToColumn(kPointsColumn);
  pointsItem(row, r);
  if (stars == 0) {
    row.moveToColumn(kTitleColumn);
    row.paddedItem(title.text());
  } else {
    row.moveToColumn(kStarCountColumn);
    row.item(numberItemText(static_cast<float>(stars)).view());
    row.paddedItem(kPaddedStarGeneralText.text());
    row.repeatedItem(kStarText[0], stars);
  }
  return rows.end(row);
}

}  // namespace

std::uint32_t takePlainRecords(Program& p, std::uint32_t record) {
  ProgramVariables& v = p.vars;
  std::int32_t perRank = 0;  // 0: not a whole number
  if (!wholePointsPerRank(v.pointsPerRank, perRank) && !otherPointsPerRank(v.pointsPerRank)) return record;
  // The variables as the record steps leave them; the name of the last
  // record taken is kept only before its view goes.
  std::string_view lastName;
  const auto keepLastName = [&] {
    if (lastName.data() != nullptr) v.playerName.assign(lastName);
    lastName = {};
  };
  PlainRecordReader records(p.reader, 1);
  PlainRowWriter rows(p.rt.printer);
  PlainRecord r;
  for (;;) {
    if (!records.peek(r)) {
      keepLastName();
      if (records.readAhead()) continue;
      return record;
    }
    std::int32_t rank = 0;
    if (!rankOf(r, v.pointsPerRank, perRank, rank)) {
      keepLastName();
      return record;
    }
    const bool titled = rank < kFirstStarRank;
    const PaddedText& title = titleForRank(titled ? rank : 0);
    const bool written = writeRow(rows, r, rank, title);
    records.take(r);
    ++record;
    v.points = static_cast<float>(r.points);
    v.rankValue = static_cast<float>(rank);
    if (!written) {
      // The printer's general path draws this row (on the display, on a
      // dumb terminal, near the flush threshold): the record steps' own
      // printing, after the reads that take has done at once.
      v.playerName.assign(r.name);
      lastName = {};
      selectTitle(v, p.rt.printer);
      if (v.rankValue < kFirstStarRank) printTitleRow(v, p.rt.printer);
      continue;
    }
    if (titled) {
      v.rankTitle = title.text();
    } else {
      v.starRank = v.rankValue;
      v.starCount = v.rankValue + kStarCountOffset;
      v.starCounter = v.starCount + 1.0f;
    }
    lastName = r.name;
  }
}

}  // namespace ranker
