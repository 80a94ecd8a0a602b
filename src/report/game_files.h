// The game's two files as the report reads them: their names, the field of
// the configuration that gives the points per rank, and how it is converted.
#pragma once

#include <cstddef>
#include <string_view>

namespace ranker {

inline constexpr char kConfigFileName[] = "VXM.CFG";
inline constexpr char kWinnersFileName[] = "WINNERS.VXM";
// The configuration field whose first three characters give the points per rank.
inline constexpr int kPointsPerRankField = 25;
inline constexpr std::size_t kPointsPerRankPrefix = 3;

// The configuration field's leading characters that are converted: the
// first three, or the whole field when it is shorter.
constexpr std::string_view pointsPerRankPrefix(std::string_view configField) {
  return configField.substr(0, kPointsPerRankPrefix);
}

// The points per rank that the configuration field gives: its prefix read
// as a number (0 when it holds none), rounded to single. "1000" gives 100.
float pointsPerRankOf(std::string_view configField);

}  // namespace ranker
