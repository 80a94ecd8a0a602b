// The environment is loaded whatever the caller left behind: another
// rounding direction and pending flags. What counts is how singles and
// doubles round, not what the x87 unit's control word says.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>

#include "numtext/float_environment.h"

namespace ranker {
namespace {

float singleOf(double value) {
  volatile double held = value;  // converted at run time, in the current rounding
  return static_cast<float>(held);
}

TEST(FloatEnvironment, RoundsToNearestAgainWithNoPendingFlag) {
  for (const int direction : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(direction), 0);
    volatile double one = 1.0;
    volatile double three = 3.0;
    volatile double third = one / three;  // inexact
    (void)third;
    ASSERT_NE(std::fetestexcept(FE_INEXACT), 0);

    setFloatingPointEnvironment();

    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << direction;
    // 0.1 lies between the singles 0x3DCCCCCC and 0x3DCCCCCD, nearer the
    // second; 2/3 between 0x3F2AAAAA and 0x3F2AAAAB, nearer the second.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(singleOf(0.1)), 0x3DCCCCCDu) << direction;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(singleOf(-2.0 / 3.0)), 0xBF2AAAABu) << direction;
    volatile double held = 1.0;
    EXPECT_EQ(held / three, 1.0 / 3.0) << direction;
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace
}  // namespace ranker
