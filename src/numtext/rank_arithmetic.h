// The rank arithmetic: floor(points / pointsPerRank) as the report needs it.
#pragma once

#include <cstdint>

namespace ranker {

// The quotient of two singles formed with a 64-bit significand (rounded to
// nearest, not to single), floored, then stored as the nearest single.
// Raises 11 "Division by zero" for a non-zero dividend over zero, 6 "Overflow"
// for 0/0 (and any other invalid operation) and for a floored quotient beyond
// the single range. Never returns an infinity or a NaN.
//   floorQuotient(150, 10) == 15    floorQuotient(-5, 10) == -1
float floorQuotient(float dividend, float divisor);

// The two steps of floorQuotient, which must agree where the first answers.
//
// Its prefix, in integers, for the usual operands: a whole dividend below 2^24
// in magnitude over a whole number below 2^24 (150 / 10), in one 32-bit
// division, or over such a number divided by a power of two up to 2^39 (2.5,
// 0.1, -0.75), both then multiplied by 2^39 into 64-bit integers. The quotient
// is then a ratio n / m with |n| < 2^63: either whole, or at least 1/|m| from
// a whole number, further than the 64-bit rounding can move it, so that the
// floor of the integer division is the floor of the rounded quotient. Sets
// `rank` and returns true; returns false for other operands.
bool floorQuotientInIntegers(float dividend, float divisor, float& rank);
// Its fallback, with the 64-bit quotient itself. REQUIRES: both finite, the divisor not 0.
// Sets `overflow` for a floored quotient beyond the single range.
float floorQuotientExtended(float dividend, float divisor, bool& overflow);

// --- test seams: not for the program ---
// On this thread: how many operands floorQuotientInIntegers has tried as a
// ratio over a power of two, their divisor being no whole number for the
// 32-bit division, and how many floorQuotient has left to its 64-bit
// quotient.
std::uint64_t TEST_scaledQuotients();
std::uint64_t TEST_extendedQuotients();

}  // namespace ranker
