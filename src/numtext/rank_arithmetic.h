// The rank arithmetic: floor(points / pointsPerRank) as the report needs it.
#pragma once

namespace ranker {

// The quotient of two singles formed with a 64-bit significand (rounded to
// nearest, not to single), floored, then stored as the nearest single.
// Raises 11 "Division by zero" for a non-zero dividend over zero, 6 "Overflow"
// for 0/0 (and any other invalid operation) and for a floored quotient beyond
// the single range. Never returns an infinity or a NaN.
//   floorQuotient(150, 10) == 15    floorQuotient(-5, 10) == -1
float floorQuotient(float dividend, float divisor);

}  // namespace ranker
