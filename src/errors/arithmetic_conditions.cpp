/*
 * Maps a floating-point condition to its run error number and throws it.
 */
#include "errors/arithmetic_conditions.h"

#include "errors/run_error.h"

namespace ranker {

void raiseArithmeticCondition(ArithmeticCondition condition) {
  switch (condition) {
    case ArithmeticCondition::kDivisionByZero: raiseRunError(kDivisionByZero);
    case ArithmeticCondition::kInvalidOperation:
    case ArithmeticCondition::kOverflow: break;
  }
  // A value outside the enumeration ends here too, so no path returns.
  raiseRunError(kOverflow);
}

}  // namespace ranker
