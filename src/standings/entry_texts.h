// The texts of a standing that every format writes: numbers as data, the
// points as the report prints them, the title with its star count.
#pragma once

#include <string>
#include <string_view>

#include "report/standing.h"

namespace ranker {

// The shortest decimal text that reads back as the same single, in the
// form JSON and spreadsheets read: 150 -> "150", 0.1f -> "0.1",
// 1e30f -> "1e+30". A value that is not finite gives "null".
std::string shortestNumber(float value);

// The points as the report prints them, without the sign position's space
// and the trailing space: " 150 " -> "150", "-2.5 " -> "-2.5".
std::string_view pointsText(const Standing& s);

// The ladder's title, or for a star row its count and "Star General":
// "Colonel", "5 Star General".
std::string titleText(const Standing& s);

}  // namespace ranker
