#include "numtext/rank_arithmetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <utility>
#include <variant>

#include "errors/run_error.h"

namespace ranker {
namespace {

std::variant<float, int> rankOf(float points, float pointsPerRank) {
  try {
    return floorQuotient(points, pointsPerRank);
  } catch (const RunError& e) {
    return static_cast<int>(e.code);
  }
}

TEST(FloorQuotient, Cases) {
  struct Case {
    float points, perRank;
    std::variant<float, int> expected;
  };
  const Case cases[] = {
      {150, 10, 15.0f},   {149, 10, 14.0f},    {-0.5f, 1, -1.0f},  {-5, 10, -1.0f},
      {-30, 10, -3.0f},   {0, 10, 0.0f},       {10, 0.5f, 20.0f},  {150, -10, -15.0f},
      {-150, -10, 15.0f}, {0, 0, 6},           {150, 0, 11},       {-150, 0, 11},
      {1E+38f, .01f, 6},  {1E-30f, 999, 0.0f}, {3E38f, 1E-38f, 6}, {16777217.0f, 1, 16777216.0f},
  };
  for (const Case& c : cases) {
    const auto got = rankOf(c.points, c.perRank);
    EXPECT_EQ(got.index(), c.expected.index()) << c.points << " / " << c.perRank;
    if (got.index() == c.expected.index()) {
      EXPECT_EQ(got, c.expected) << c.points << " / " << c.perRank;
    }
  }
}

TEST(FloorQuotient, NeverGivesAnInfinityOrANaN) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(rankOf(inf, 10), (std::variant<float, int>{6}));
  EXPECT_EQ(rankOf(inf, inf).index(), 1u);
  EXPECT_EQ(rankOf(nan, 10).index(), 1u);
  EXPECT_EQ(rankOf(10, nan).index(), 1u);
  EXPECT_EQ(rankOf(10, inf), (std::variant<float, int>{0.0f}));
}

// 22762778 / 663 = 34332.9985; as a single quotient that rounds to 34333,
// in the 64-bit significand it stays below and floors to 34332.
TEST(FloorQuotient, ExtendedQuotientFloorsBelowTheSingleQuotient) {
  const float points = 22762778.0f;
  const float perRank = 663.0f;
  volatile float singleQuotient = points / perRank;
  EXPECT_EQ(std::floor(singleQuotient), 34333.0f);
  EXPECT_EQ(floorQuotient(points, perRank), 34332.0f);
}

// For integers below 2^24 the quotient is never within 2^-64 of the next
// integer, so the floor equals exact integer division.
TEST(FloorQuotient, IntegerOperandsMatchIntegerDivision) {
  std::mt19937 rng(9);
  for (int i = 0; i < 200000; ++i) {
    const std::int64_t a = static_cast<std::int64_t>(rng() % (1 << 24)) - (1 << 23);
    const std::int64_t b = static_cast<std::int64_t>(rng() % 5000) + 1;
    std::int64_t q = a / b;
    if (a % b != 0 && a < 0) --q;
    ASSERT_EQ(floorQuotient(static_cast<float>(a), static_cast<float>(b)), static_cast<float>(q)) << a << "/" << b;
    // The same quotient of operands that are not whole numbers goes through
    // the 64-bit division.
    ASSERT_EQ(floorQuotient(std::ldexp(static_cast<float>(a), -40), std::ldexp(static_cast<float>(b), -40)),
              static_cast<float>(q))
        << a << "/" << b;
  }
}

// The integer form agrees with the 64-bit quotient, zeros' signs included,
// wherever it takes the operands, and it takes every whole dividend below
// 2^24 over every whole number below 2^24 divided by 2^0 to 2^39. Divisors
// with more halvings come in too: there the integers would not hold the
// ratio, and the form must leave them alone or agree.
TEST(FloorQuotient, InIntegersAgreesWithTheExtendedQuotient) {
  std::mt19937 rng(18);
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  int taken = 0;
  for (int i = 0; i < 300000; ++i) {
    const std::int32_t a =
        i < 4 ? (i % 2 == 0 ? 1 : -1) * ((1 << 24) - 1) : static_cast<std::int32_t>(rng() % (1u << 25)) - (1 << 24);
    const int width = 1 + static_cast<int>(rng() % 24);
    std::int32_t m = static_cast<std::int32_t>(rng() % (1u << width));
    if (m == 0) m = 1;
    if (rng() % 2 == 0) m = -m;
    const int shift = static_cast<int>(rng() % 61);
    if (a == -(1 << 24)) continue;
    const float dividend = static_cast<float>(a);
    const float divisor = std::ldexp(static_cast<float>(m), -shift);
    float rank = 0;
    const bool inIntegers = floorQuotientInIntegers(dividend, divisor, rank);
    if (shift <= 39) {
      ASSERT_TRUE(inIntegers) << a << " / " << m << " * 2^-" << shift;
    }
    if (!inIntegers) continue;
    ++taken;
    bool overflow = false;
    const float extended = floorQuotientExtended(dividend, divisor, overflow);
    ASSERT_FALSE(overflow);
    ASSERT_EQ(bits(rank), bits(extended)) << a << " / " << m << " * 2^-" << shift;
  }
  EXPECT_GT(taken, 190000);
  // Zeros keep the signs of the division.
  for (const float zero : {0.0f, -0.0f}) {
    for (const float divisor : {2.5f, -2.5f, 10.0f, -10.0f}) {
      float rank = 1;
      ASSERT_TRUE(floorQuotientInIntegers(zero, divisor, rank));
      bool overflow = false;
      EXPECT_EQ(bits(rank), bits(floorQuotientExtended(zero, divisor, overflow))) << zero << " / " << divisor;
    }
  }
  // What it leaves to the 64-bit quotient.
  float rank = 0;
  for (const auto& [dividend, divisor] : std::initializer_list<std::pair<float, float>>{{16777216.0f, 10},
                                                                                        {1.5f, 10},
                                                                                        {150, 16777216.0f},
                                                                                        {150, 1e-20f},
                                                                                        {150, 1e-40f},
                                                                                        {150, 0.0f},
                                                                                        {150, -0.0f},
                                                                                        {0, 0.0f},
                                                                                        {-16777216.0f, 10},
                                                                                        {150, 0x1p-40f}}) {
    EXPECT_FALSE(floorQuotientInIntegers(dividend, divisor, rank)) << dividend << " / " << divisor;
  }
}

// The points per rank of games (100, 2.5, 0.1, -10) and the points of
// winners' files take the integer prefix, and it gives floorQuotient's rank:
// a whole points per rank in the 32-bit division, the others as a ratio over
// a power of two, none of them in the 64-bit quotient. A prefix that stops
// taking them, or takes them the other way, fails here.
TEST(FloorQuotient, TheUsualOperandsTakeTheIntegerPrefix) {
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  const std::uint64_t extendedBefore = TEST_extendedQuotients();
  for (const float divisor : {100.0f, 10.0f, 2.5f, 0.1f, -10.0f, 0.75f, 1.0f, 16777215.0f, -16777215.0f, 3.0f}) {
    const bool whole = divisor == std::trunc(divisor);
    for (const float dividend : {150.0f, -7.0f, 0.0f, -0.0f, 16777215.0f, -16777215.0f, 999999.0f}) {
      float rank = 1;
      ASSERT_TRUE(floorQuotientInIntegers(dividend, divisor, rank)) << dividend << " / " << divisor;
      bool overflow = false;
      EXPECT_EQ(bits(rank), bits(floorQuotientExtended(dividend, divisor, overflow))) << dividend << " / " << divisor;
      const std::uint64_t scaledBefore = TEST_scaledQuotients();
      EXPECT_EQ(bits(rank), bits(floorQuotient(dividend, divisor))) << dividend << " / " << divisor;
      EXPECT_EQ(TEST_scaledQuotients(), scaledBefore + (whole ? 0 : 1)) << dividend << " / " << divisor;
    }
  }
  EXPECT_EQ(TEST_extendedQuotients(), extendedBefore);
  EXPECT_EQ(floorQuotient(150, 2.5f), 60.0f);
  EXPECT_EQ(floorQuotient(-7, 0.1f), -70.0f);
  EXPECT_EQ(floorQuotient(-7, 10), -1.0f);
  EXPECT_EQ(floorQuotient(7, -10), -1.0f);
  EXPECT_EQ(floorQuotient(-70, -10), 7.0f);
  EXPECT_EQ(TEST_extendedQuotients(), extendedBefore);
  float rank = 0;
  EXPECT_FALSE(floorQuotientInIntegers(1.5f, 10, rank));
  // Those that leave the prefix reach the 64-bit quotient, each once.
  for (const auto& [dividend, divisor] : std::initializer_list<std::pair<float, float>>{
           {1.5f, 10}, {16777216.0f, 10}, {150, 1e-20f}, {150, 16777216.0f}, {-16777216.0f, 2.5f}}) {
    const std::uint64_t before = TEST_extendedQuotients();
    (void)floorQuotient(dividend, divisor);
    EXPECT_EQ(TEST_extendedQuotients(), before + 1) << dividend << " / " << divisor;
  }
}

}  // namespace
}  // namespace ranker
