// The number grammar: turns the number at the start of a text into a value.
//
// Decimal form: blanks (space, TAB, LF, CR) are skipped anywhere inside it;
// an optional sign, digits with at most one point, an optional exponent
// (E or D, optional sign, digits). Radix form: '&H' hexadecimal, '&O' or '&'
// octal, without blanks, 16- or 32-bit. A type suffix ('#', '!', '%', '&')
// may follow. Whatever cannot continue the number ends it and is ignored;
// a text without a number gives 0.
//
//   "100" -> 100     " 5 " -> 5       "1 2" -> 12      "1E2" -> 100
//   "&HF" -> 15      "&17" -> 15      "&HFFFF" -> -1   "&HFFFF&" -> 65535
//   "12abc" -> 12    "abc" -> 0       "" -> 0          "--5" -> 0
//   "1E309" raises 6 "Overflow"       "1.%" raises 13 "Type mismatch"
#pragma once

#include <cstdint>
#include <string_view>

namespace ranker {

// The double nearest the decimal value (scaled with 64-bit significands), or
// the exact radix value. Raises 13 "Type mismatch" for a suffix that does not
// suit the number, else 6 "Overflow" when the value does not round to a finite double.
double scanDouble(std::string_view text);

// scanDouble without its quick way for the usual field (1 to 8 bytes: digits,
// perhaps after a minus sign): the same value or the same error for every
// text. scanDouble hands every other text to it.
double scanDoubleInGeneral(std::string_view text);

// scanDouble rounded to the nearest single, ties to even. Also raises 6
// "Overflow" when the double does not round to a finite single.
float scanSingle(std::string_view text);

// The single nearest `value`, ties to even; raises 6 "Overflow" when it
// would not be finite. REQUIRES: `value` is finite.
float roundToSingle(double value);

// --- test seam: not for the program ---
// How many texts scanDouble has handed to scanDoubleInGeneral on this thread.
std::uint64_t TEST_generalScans();

}  // namespace ranker
