// A binary floating-point number with a 64-bit significand (the precision of
// the x87 extended format), computed in integers so that every host gives the
// same bits. Exponents are unbounded for the magnitudes the program meets.
#pragma once

#include <cstdint>

#include "numtext/uint128.h"

namespace ranker {

// value = (negative ? -1 : 1) * significand * 2^exponent. The significand has
// bit 63 set, or is 0 for a zero (which keeps its sign).
struct ExtFloat {
  bool negative = false;
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
};

bool isZero(const ExtFloat& x);

// Exact conversions.
ExtFloat extFromUint(std::uint64_t value);
// REQUIRES: `value` is finite.
ExtFloat extFromSingle(float value);

// The exact product rounded to 64 bits, to nearest with ties to even.
ExtFloat extMultiply(const ExtFloat& a, const ExtFloat& b);
// The exact quotient rounded to 64 bits, to nearest with ties to even.
// REQUIRES: `b` is not zero.
ExtFloat extDivide(const ExtFloat& a, const ExtFloat& b);
// The largest integer not above `x`: 7.9 gives 7, -0.5 gives -1, -0 stays -0.
ExtFloat extFloor(const ExtFloat& x);

// Rounds to the nearest double or single, ties to even, with subnormals. A
// magnitude that rounds beyond the format's largest finite value sets
// `overflow` and returns 0.
double extToDouble(const ExtFloat& x, bool& overflow);
float extToSingle(const ExtFloat& x, bool& overflow);

}  // namespace ranker
