#include "report/report_rows.h"

#include "numtext/format_single.h"
#include "numtext/rank_arithmetic.h"
#include "report/rank_titles.h"
#include "report/standing.h"

namespace ranker {
namespace {

// The ladder's texts go out as plain items.
constexpr bool ladderIsPlain() {
  for (const RankTitle& entry : kRankTitleTable) {
    if (!isPlainText(entry.title)) return false;
  }
  return isPlainText(kCivilianTitle) && isPlainText(kStarGeneralText) && isPlainText(kStarText);
}
static_assert(ladderIsPlain());

void printNameAndPoints(const ProgramVariables& v, ConsolePrinter& printer) {
  printItem(printer, v.playerName);
  moveToColumn(printer, kPointsColumn);
  printPlainItem(printer, "");
  printNumberItem(printer, v.points);
}

void printStarRow(ProgramVariables& v, ConsolePrinter& printer) {
  v.starRank = v.rankValue;
  printNameAndPoints(v, printer);
  moveToColumn(printer, kStarCountColumn);
  printPlainItem(printer, "");
  v.starCount = v.starRank + kStarCountOffset;
  printNumberItem(printer, v.starCount);
  printPlainItem(printer, kStarGeneralText);
  // One star a turn while the counter is at most the star count. Counted in
  // integers, so that no wider arithmetic of the host can keep the counter
  // growing; the counter ends as the single counter would.
  const std::uint32_t stars = starsShown(v.starCount);
  for (std::uint32_t i = 0; i < stars; ++i) printPlainItem(printer, kStarText);
  v.starCounter = stars < kMostStars ? static_cast<float>(stars + 1) : static_cast<float>(kMostStars);
  printLine(printer, "");
}

}  // namespace

void printNumberItem(ConsolePrinter& printer, float value) {
  // Signs, digits, the point, "E+", "1.#INF": never a layout byte.
  printPlainItem(printer, numberItemText(value).view());
}

void printHeaderBlock(ConsolePrinter& printer) {
  for (std::string_view line : kHeaderBlock) printLine(printer, line);
}

void computeRank(ProgramVariables& v) { v.rankValue = floorQuotient(v.points, v.pointsPerRank); }

void selectTitle(ProgramVariables& v, ConsolePrinter& printer) {
  if (v.rankValue >= kFirstStarRank) {
    printStarRow(v, printer);
    return;
  }
  v.rankTitle = titleForRank(v.rankValue).text();
}

void printTitleRow(const ProgramVariables& v, ConsolePrinter& printer) {
  printNameAndPoints(v, printer);
  moveToColumn(printer, kTitleColumn);
  printPlainItem(printer, "");
  printPlainItem(printer, v.rankTitle);
  endLine(printer);
}

}  // namespace ranker
