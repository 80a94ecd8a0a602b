// One winner's standing: what the report's row of a record shows, apart from
// the name. The report prints its rows from the same rules, and the
// standings program writes these as data.
//
// With 10 points per rank:
//   150 points: rank 15, "Colonel"
//   215 points: rank 21, a star row of count " 6 " and 6 stars
#pragma once

#include <cstdint>
#include <string_view>

#include "numtext/format_single.h"

namespace ranker {

// A star row stops adding stars here: a single counter stepped by 1 no
// longer grows at 2^24.
inline constexpr std::uint32_t kMostStars = 16777216;

// The stars a star row prints for a star count: the whole stars up to the
// count, at most kMostStars; none for a count below 1.
constexpr std::uint32_t starsShown(float starCount) {
  return !(starCount >= 1.0f)                         ? 0
         : starCount < static_cast<float>(kMostStars) ? static_cast<std::uint32_t>(starCount)
                                                      : kMostStars;
}

struct Standing {
  float points = 0;
  float rank = 0;                // floor(points / pointsPerRank)
  NumberItemText pointsItem;     // the points' number item: sign position, digits, one space
  bool starRow = false;          // rank 20 or more
  std::string_view title;        // the ladder's title of a row below rank 20
  NumberItemText starCountItem;  // a star row's count item (rank - 15)
  std::uint32_t stars = 0;       // the stars a star row prints
};

// The standing of `points` with `pointsPerRank`; raises 11 or 6 as the rank
// computation of the report does.
Standing standingOf(float points, float pointsPerRank);

}  // namespace ranker
