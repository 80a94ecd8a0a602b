// The floating-point conditions that are run errors rather than values: no
// infinity and no NaN ever reaches a variable.
#pragma once

namespace ranker {

enum class ArithmeticCondition {
  kInvalidOperation,  // 0/0, inf/inf, a NaN operand: 6 "Overflow"
  kDivisionByZero,    // a non-zero number divided by zero: 11 "Division by zero"
  kOverflow,          // a result too large for its destination: 6 "Overflow"
};

// Raises the run error of `condition`. When one operation meets several, the
// caller reports the invalid operation before the division by zero, and the
// division by zero before the overflow.
[[noreturn]] void raiseArithmeticCondition(ArithmeticCondition condition);

}  // namespace ranker
