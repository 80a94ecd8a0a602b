#include "numtext/ext_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace ranker {
namespace {

// In the normal range the hardware's correctly rounded integer conversion
// and an exact ldexp make a reference for the 64-bit-to-double rounding.
TEST(ExtFloat, RoundingToDoubleAndSingleMatchesTheHardwareInTheNormalRange) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t sig = rng() | (std::uint64_t{1} << 63);
    if (i % 3 == 0) sig = (sig & ~std::uint64_t{0x7FF}) | 0x400;                // exact ties for doubles
    if (i % 3 == 1) sig = (sig & ~std::uint64_t{0xFFFFFFFFFF}) | 0x8000000000;  // ties for singles
    const int exponent = static_cast<int>(rng() % 400) - 200 - 63;
    bool overflow = true;
    const double d = extToDouble(ExtFloat{false, sig, exponent}, overflow);
    ASSERT_FALSE(overflow);
    ASSERT_EQ(d, std::ldexp(static_cast<double>(sig), exponent));
    const int small = static_cast<int>(rng() % 200) - 100 - 63;
    const float f = extToSingle(ExtFloat{true, sig, small}, overflow);
    ASSERT_FALSE(overflow);
    ASSERT_EQ(f, -std::ldexp(static_cast<float>(sig), small));
  }
}

TEST(ExtFloat, SubnormalsAndOverflowEdges) {
  bool overflow = false;
  const std::uint64_t top = std::uint64_t{1} << 63;
  // 2^-1075 exactly: a tie between 0 and the smallest subnormal goes to 0.
  EXPECT_EQ(extToDouble(ExtFloat{false, top, -1075 - 63}, overflow), 0.0);
  // A little above the tie rounds up.
  EXPECT_EQ(extToDouble(ExtFloat{false, top | 1, -1075 - 63}, overflow), std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(std::signbit(extToDouble(ExtFloat{true, top, -2000}, overflow)));
  // 1.5 * 2^-1074 ties to even: 2 * 2^-1074.
  EXPECT_EQ(extToDouble(ExtFloat{false, top | (top >> 1), -1074 - 63}, overflow),
            2 * std::numeric_limits<double>::denorm_min());
  // The largest single, and the first magnitude that overflows: 2^128 - 2^103.
  const std::uint64_t largest = 0xFFFFFF0000000000u;
  EXPECT_EQ(extToSingle(ExtFloat{false, largest, 127 - 63}, overflow), std::numeric_limits<float>::max());
  EXPECT_FALSE(overflow);
  extToSingle(ExtFloat{false, 0xFFFFFF8000000000u, 127 - 63}, overflow);
  EXPECT_TRUE(overflow);
  extToSingle(ExtFloat{false, 0xFFFFFF7FFFFFFFFFu, 127 - 63}, overflow);
  EXPECT_FALSE(overflow);
  // A subnormal single rounding up into the normal range.
  EXPECT_EQ(extToSingle(ExtFloat{false, ~std::uint64_t{0}, -127 - 63}, overflow), std::numeric_limits<float>::min());
}

TEST(ExtFloat, FloorRoundsTowardMinusInfinity) {
  auto floorOf = [](float x) {
    bool overflow = false;
    return extToSingle(extFloor(extFromSingle(x)), overflow);
  };
  EXPECT_EQ(floorOf(7.9f), 7.0f);
  EXPECT_EQ(floorOf(-0.5f), -1.0f);
  EXPECT_EQ(floorOf(-3.0f), -3.0f);
  EXPECT_EQ(floorOf(0.25f), 0.0f);
  EXPECT_FALSE(std::signbit(floorOf(0.25f)));
  EXPECT_TRUE(std::signbit(floorOf(-0.0f)));
  EXPECT_EQ(floorOf(-1e-30f), -1.0f);
  EXPECT_EQ(floorOf(1e30f), 1e30f);
  EXPECT_EQ(floorOf(-16777215.5f), -16777216.0f);
}

// The host's double result, stored: where the hardware computes in wider
// registers (x87), the store rounds it to a double as the reference needs.
double storedDouble(double value) {
  volatile double stored = value;
  return stored;
}

TEST(ExtFloat, ProductsAndQuotientsOfSinglesAreRoundedOnce) {
  std::mt19937 rng(11);
  for (int i = 0; i < 100000; ++i) {
    const float a = std::bit_cast<float>(static_cast<std::uint32_t>((rng() & 0x3FFFFFFF) | 0x20000000));
    const float b = std::bit_cast<float>(static_cast<std::uint32_t>((rng() & 0x3FFFFFFF) | 0x20000000));
    bool overflow = false;
    // A product of two 24-bit significands is exact in 64 bits, so the
    // hardware's double product rounded once more is the reference.
    ASSERT_EQ(extToDouble(extMultiply(extFromSingle(a), extFromSingle(b)), overflow),
              storedDouble(static_cast<double>(a) * static_cast<double>(b)));
    // A quotient rounded to 64 bits and then to 53 may differ from the
    // correctly rounded double quotient by a double rounding, never by more.
    const double twice = extToDouble(extDivide(extFromSingle(a), extFromSingle(b)), overflow);
    const double once = storedDouble(static_cast<double>(a) / static_cast<double>(b));
    ASSERT_TRUE(twice == once || twice == std::nextafter(once, 0.0) || twice == std::nextafter(once, 1e300))
        << a << " / " << b;
  }
}

}  // namespace
}  // namespace ranker

namespace ranker {
namespace {

// The quotient q of a / b is right when |q*b - a| is at most half a unit of
// q's last place times b, with ties only toward an even q: checked exactly
// in 128-bit integers for 24-bit operands.
TEST(ExtFloat, QuotientIsTheNearest64BitValue) {
  std::mt19937 rng(5);
  for (int i = 0; i < 300000; ++i) {
    const std::uint32_t aSig = static_cast<std::uint32_t>(rng() | 0x800000) & 0xFFFFFF;
    const std::uint32_t bSig = static_cast<std::uint32_t>(rng() | 0x800000) & 0xFFFFFF;
    const ExtFloat a = extFromUint(aSig);
    const ExtFloat b = extFromUint(bSig);
    const ExtFloat q = extDivide(a, b);
    // a = aSig, b = bSig, q = Q * 2^e with e < 0: compare Q*bSig with aSig*2^-e.
    const int k = -q.exponent;
    ASSERT_GT(k, 0);
    ASSERT_LT(k, 100);
    const Uint128 qb = Uint128{q.significand} * bSig;
    const Uint128 target = Uint128{aSig} << k;
    const Uint128 error = qb > target ? qb - target : target - qb;
    const Uint128 twice = error * 2;
    ASSERT_TRUE(twice < bSig || (twice == bSig && (q.significand & 1) == 0)) << aSig << " / " << bSig;
  }
}

}  // namespace
}  // namespace ranker
