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

// Out of line: a star row is rare, and the usual record's frame stays small without it.
[[gnu::noinline]] void printStarRow(ProgramVariables& v, ConsolePrinter& printer) {
  v.starRank = v.rankValue;
  v.starCount = starCountOf(v.starRank);
  // One star a turn while the counter is at most the star count. Counted in
  // integers, so that no wider arithmetic of the host can keep the counter
  // growing; the counter ends as the single counter would.
  const std::uint32_t stars = starsShown(v.starCount);
  v.starCounter = stars < kMostStars ? static_cast<float>(stars + 1) : static_cast<float>(kMostStars);
  const NumberItemText points = numberItemText(v.points);
  const NumberItemText starCount = numberItemText(v.starCount);
  printRow(printer, RowItem{v.playerName}, RowColumn{kPointsColumn}, RowPlainItem{""}, RowPlainItem{points.view()},
           RowColumn{kStarCountColumn}, RowPlainItem{""}, RowPlainItem{starCount.view()},
           RowPlainItem{kStarGeneralText}, RowRepeat{kStarText[0], stars},
           RowPlainItem{""});  // printLine's item, before the line's end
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
  if (isStarRank(v.rankValue)) {
    printStarRow(v, printer);
    return;
  }
  v.rankTitle = titleForRank(v.rankValue).text();
}

void printTitleRow(const ProgramVariables& v, ConsolePrinter& printer) {
  const NumberItemText points = numberItemText(v.points);
  printRow(printer, RowItem{v.playerName}, RowColumn{kPointsColumn}, RowPlainItem{""}, RowPlainItem{points.view()},
           RowColumn{kTitleColumn}, RowPlainItem{""}, RowPlainItem{v.rankTitle});
}

}  // namespace ranker
