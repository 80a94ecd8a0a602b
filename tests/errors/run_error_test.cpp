// Run errors: their texts and the arithmetic conditions that raise them.
#include "errors/run_error.h"

#include <gtest/gtest.h>

#include "errors/arithmetic_conditions.h"

namespace ranker::testing {
namespace {

TEST(RunErrorText, KnownAndUnknownCodes) {
  EXPECT_EQ(runErrorText(11), "Division by zero");
  EXPECT_EQ(runErrorText(75), "Path/File access error");
  EXPECT_EQ(runErrorText(0), "Unprintable error");
  EXPECT_EQ(runErrorText(1), "Unprintable error");
  EXPECT_EQ(runErrorText(99), "Unprintable error");
  // The code is wider than a byte: 0x0101 cut to its low byte would be 1, which has no text of its
  // own.
  EXPECT_EQ(runErrorText(0x0101), "Out of stack space");
}

TEST(ArithmeticConditions, RaiseTheirRunErrors) {
  auto codeOf = [](ArithmeticCondition c) {
    try {
      raiseArithmeticCondition(c);
    } catch (const RunError& e) {
      return static_cast<int>(e.code);
    }
    // Reached only when nothing was raised; -1 matches none of the codes expected below, so a
    // silent return fails the test.
    return -1;
  };
  EXPECT_EQ(codeOf(ArithmeticCondition::kInvalidOperation), 6);
  EXPECT_EQ(codeOf(ArithmeticCondition::kDivisionByZero), 11);
  // Overflow shares code 6 with the invalid operation.
  EXPECT_EQ(codeOf(ArithmeticCondition::kOverflow), 6);
}

}  // namespace
}  // namespace ranker::testing
