// Where text goes on a line of `width` columns: the fit rule for an item and
// the move to a column, for every way of printing (the printer's items and
// moves, and its rows written in one go). `position` is the number of
// characters already on the line.
#pragma once

#include <cstddef>

namespace ranker {

// The fit rule: whether an item of `length` bytes starts a new line first.
// An item that does not fit in the rest of the line does, unless the line
// is empty: it is then written from column 1 whatever its length.
//   startsNewLine(70, 80, 10) -> false; startsNewLine(71, 80, 10) -> true
//   startsNewLine(0, 80, 100) -> false
// REQUIRES: position >= 0, width >= 0.
constexpr bool startsNewLine(int position, int width, size_t length) {
  return static_cast<size_t>(position) + length > static_cast<size_t>(width) && position > 0;
}

// A move to column ((n - 1) mod width) + 1 (column 1 for n < 1): whether the
// line ends first (the position is past the column), and the spaces written
// then. With width 80:
//   columnMove(5, 80, 18) -> {false, 12}; columnMove(17, 80, 18) -> {false, 0}
//   columnMove(18, 80, 18) -> {true, 17}; columnMove(3, 80, 81) -> {true, 0}
struct ColumnMove {
  bool endsLine;
  int spaces;
};
constexpr ColumnMove columnMove(int position, int width, int n) {
  int target = n >= 1 ? n - 1 : 0;
  if (target >= width) target %= width;
  if (position > target) return {true, target};
  return {false, target - position};
}

}  // namespace ranker
