// The printed form of a single: a sign position ('-' or a space) and at most
// 7 significant digits, in fixed notation below 10^7 when no digit falls
// below the 10^-7 place, in exponent notation otherwise.
//
//   0 -> " 0"           -5 -> "-5"             0.5 -> " .5"
//   1234.5 -> " 1234.5" 9999999 -> " 9999999"  10000000 -> " 1E+07"
//   12345678 -> " 1.234568E+07"                0.01234567 -> " 1.234567E-02"
//   1E-7 -> " .0000001" 1.1E-7 -> " 1.1E-07"   123456.75 -> " 123456.8"
//   infinity -> " 1.#INF"   the default NaN -> "-1.#IND"   other NaNs -> " 1.#NAN"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ranker {

// 2 to 13 bytes, no trailing space. The exact value is rounded to 16
// significant digits, and then, when more than 7 remain, to 7 by the 8th
// digit alone (5 or more rounds up).
std::string formatSingle(float value);

// The text of a number item: formatSingle(value) followed by one space,
// 3 to 14 bytes, none of them a layout byte. 150 -> " 150 ".
struct NumberItemText {
  char bytes[16];
  std::size_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};
NumberItemText numberItemText(float value);

// formatSingle without its quick way for whole numbers below 10^7: the same
// text for every value. formatSingle and numberItemText hand every other
// value to it.
std::string formatSingleInGeneral(float value);

// --- test seam: not for the program ---
// How many values formatSingle and numberItemText have handed to their
// general way on this thread.
std::uint64_t TEST_generalFormats();

}  // namespace ranker
