// The military rank ladder: the title of each rank below the star grades.
#pragma once

#include <array>
#include <string_view>

namespace ranker {

struct RankTitle {
  float rank;
  std::string_view title;
};

// Ranks 19 down to 1; every rank below 1 is "Civilian", and ranks of 20 and
// more are star rows ("Star General " and one star per rank above 15).
inline constexpr std::array<RankTitle, 19> kRankTitleTable = {{
    {19, "General ****"},
    {18, "Lieutenant General ***"},
    {17, "Major General **"},
    {16, "Brigadier General *"},
    {15, "Colonel"},
    {14, "Lieutenant Colonel"},
    {13, "Major"},
    {12, "Captain"},
    {11, "First Lieutenant"},
    {10, "Second Lieutenant"},
    {9, "Sergeant Major"},
    {8, "Master Sergeant"},
    {7, "Sergeant First Class"},
    {6, "Staff Sergeant"},
    {5, "Sergeant"},
    {4, "Corporal"},
    {3, "Lance Corporal"},
    {2, "Private First Class"},
    {1, "Private"},
}};

inline constexpr std::string_view kCivilianTitle = "Civilian";
inline constexpr std::string_view kStarGeneralText = "Star General ";
inline constexpr std::string_view kStarText = "*";

inline constexpr std::array<std::string_view, 5> kHeaderBlock = {
    "Vexmoor v1.6a Ranking Program",
    "By Maelgrin",
    "",
    "Player name       Points Rank",
    "~~~~~~~~~~~~~~~~~ ~~~~~~ ~~~~~~~~~~~~~~~~~~~~~~~",
};

}  // namespace ranker
