#include "standings/entry_texts.h"

#include <charconv>
#include <cmath>

#include "report/rank_titles.h"

namespace ranker {
namespace {

// A number item without its sign position's space and its trailing space.
std::string_view itemNumber(const NumberItemText& item) {
  std::string_view text = item.view();
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string shortestNumber(float value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string_view pointsText(const Standing& s) { return itemNumber(s.pointsItem); }

std::string titleText(const Standing& s) {
  if (!s.starRow) return std::string(s.title);
  std::string title(itemNumber(s.starCountItem));
  title += ' ';
  // "Star General " without its trailing space.
  title += kStarGeneralText.substr(0, kStarGeneralText.size() - 1);
  return title;
}

}  // namespace ranker
