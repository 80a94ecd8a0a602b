#include "numtext/rank_arithmetic.h"

#include <cmath>
#include <cstdint>

#include "errors/arithmetic_conditions.h"
#include "numtext/ext_float.h"

namespace ranker {

float floorQuotient(float dividend, float divisor) {
  if (std::isnan(dividend) || std::isnan(divisor) || (std::isinf(dividend) && std::isinf(divisor))) {
    raiseArithmeticCondition(ArithmeticCondition::kInvalidOperation);
  }
  if (divisor == 0.0f) {
    raiseArithmeticCondition(dividend == 0.0f ? ArithmeticCondition::kInvalidOperation
                                              : ArithmeticCondition::kDivisionByZero);
  }
  if (std::isinf(dividend)) raiseArithmeticCondition(ArithmeticCondition::kOverflow);
  if (std::isinf(divisor)) return std::signbit(dividend) != std::signbit(divisor) ? -0.0f : 0.0f;

  // Whole numbers below 2^24 in magnitude: their quotient is either whole or
  // at least 1/|divisor| from the next whole number, far more than the
  // 64-bit rounding can move it, so integer division floors it exactly.
  constexpr float kExactLimit = 16777216.0f;
  if (std::fabs(dividend) < kExactLimit && std::fabs(divisor) < kExactLimit) {
    const auto a = static_cast<std::int32_t>(dividend);
    const auto b = static_cast<std::int32_t>(divisor);
    if (static_cast<float>(a) == dividend && static_cast<float>(b) == divisor) {
      std::int32_t q = a / b;
      if (a % b != 0 && ((a < 0) != (b < 0))) --q;
      // The sign of a zero quotient follows the operands, as in the division.
      if (q == 0) return std::signbit(dividend) != std::signbit(divisor) ? -0.0f : 0.0f;
      return static_cast<float>(q);
    }
  }
  const ExtFloat quotient = extDivide(extFromSingle(dividend), extFromSingle(divisor));
  bool overflow = false;
  const float rank = extToSingle(extFloor(quotient), overflow);
  if (overflow) raiseArithmeticCondition(ArithmeticCondition::kOverflow);
  return rank;
}

}  // namespace ranker
