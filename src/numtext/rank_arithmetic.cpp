#include "numtext/rank_arithmetic.h"

#include <cmath>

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

  const ExtFloat quotient = extDivide(extFromSingle(dividend), extFromSingle(divisor));
  bool overflow = false;
  const float rank = extToSingle(extFloor(quotient), overflow);
  if (overflow) raiseArithmeticCondition(ArithmeticCondition::kOverflow);
  return rank;
}

}  // namespace ranker
