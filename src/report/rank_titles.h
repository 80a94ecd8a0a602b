// The military rank ladder: the title of each rank below the star grades.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// The first rank that has a star row instead of a title.
inline constexpr int kFirstStarRank = 20;
// A star row's count of stars is its rank plus this.
inline constexpr int kStarCountOffset = -15;

// Whether the row of a rank is a star row; below kFirstStarRank it is a
// title row. The report and the standings decide it here.
constexpr bool isStarRank(float rank) { return rank >= kFirstStarRank; }
// A star row's star count, as a single: the rank plus kStarCountOffset.
constexpr float starCountOf(float rank) { return rank + kStarCountOffset; }

// A text of the ladder in storage of whole words, NUL after its bytes, so
// that a row can copy it word by word.
struct alignas(64) PaddedText {
  char bytes[32] = {};
  std::size_t size = 0;
  constexpr std::string_view text() const { return {bytes, size}; }
};

constexpr PaddedText padded(std::string_view text) {
  PaddedText p;
  for (std::size_t i = 0; i < text.size() && i < sizeof p.bytes; ++i) p.bytes[i] = text[i];
  p.size = text.size();
  return p;
}

// The ladder by rank: [0] "Civilian", [r] the title of rank r for r = 1..19.
inline constexpr std::array<PaddedText, 20> kTitleByRank = [] {
  std::array<PaddedText, 20> titles{};
  titles[0] = padded(kCivilianTitle);
  for (const RankTitle& entry : kRankTitleTable) titles[static_cast<std::size_t>(entry.rank)] = padded(entry.title);
  return titles;
}();
static_assert([] {
  for (const PaddedText& t : kTitleByRank) {
    if (t.size == 0 || t.size >= sizeof t.bytes) return false;
  }
  return true;
}());

// The title of a rank below kFirstStarRank: "Civilian" below 1. Every rank
// of the report is a whole number (see floorQuotient); this is the one way a
// row's title is chosen, for a rank as a single or as an integer.
constexpr const PaddedText& titleForRank(std::int32_t rank) {
  return kTitleByRank[rank < 1 ? 0 : static_cast<std::size_t>(rank)];
}
constexpr const PaddedText& titleForRank(float rank) {
  return titleForRank(rank < 1.0f ? 0 : static_cast<std::int32_t>(rank));
}

inline constexpr std::array<std::string_view, 5> kHeaderBlock = {
    "Vexmoor v1.6a Ranking Program",
    "By Maelgrin",
    "",
    "Player name       Points Rank",
    "~~~~~~~~~~~~~~~~~ ~~~~~~ ~~~~~~~~~~~~~~~~~~~~~~~",
};

}  // namespace ranker
