/*
 * Turns configuration text into the points per rank.
 */
#include "report/game_files.h"

#include "numtext/number_scanner.h"

namespace ranker {

float pointsPerRankOf(std::string_view configField) {
  // readGame passes an already cut prefix; cutting it again changes nothing.
  return roundToSingle(scanDouble(pointsPerRankPrefix(configField)));
}

}  // namespace ranker
