/*
 * Derives the rank from the points, then fills either the star fields or the title; the others
 * keep their defaults.
 */
#include "report/standing.h"

#include "numtext/rank_arithmetic.h"
#include "report/rank_titles.h"

namespace ranker {

Standing standingOf(float points, float pointsPerRank) {
  Standing s;
  s.points = points;
  s.rank = floorQuotient(points, pointsPerRank);
  s.pointsItem = numberItemText(points);
  s.starRow = isStarRank(s.rank);
  if (s.starRow) {
    const float starCount = starCountOf(s.rank);
    s.starCountItem = numberItemText(starCount);
    s.stars = starsShown(starCount);
  } else {
    // Refers to the constant ladder table, so the view outlives this call.
    s.title = titleForRank(s.rank).text();
  }
  return s;
}

}  // namespace ranker
