// The two forms of the 128-bit integers agree: the portable one (two 64-bit
// halves, what 32-bit targets use) against the compiler's own, over the
// extremes and random operands.
#include "numtext/uint128.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ranker::testing {
namespace {

// 2^64 is the smallest value with a nonzero high half, so subtracting 1 must borrow across the
// halves and leave 0 and all ones. Since 2^64 = 3 * 0x5555555555555555 + 1, the remainder is 1;
// (2^64 - 1)^2 = 2^128 - 2^65 + 1 has the high half 2^64 - 2.
TEST(PortableUint128, SmallValuesAsIntegers) {
  const PortableUint128 a = PortableUint128::fromHalves(1, 0);  // 2^64
  EXPECT_EQ((a - 1).high(), 0u);
  EXPECT_EQ((a - 1).low(), ~std::uint64_t{0});
  EXPECT_EQ(((PortableUint128{3} << 100) >> 100).low(), 3u);
  EXPECT_EQ((a / 3).low(), 0x5555555555555555u);
  EXPECT_EQ(static_cast<std::uint64_t>(a % 3), 1u);
  EXPECT_EQ((PortableUint128{~std::uint64_t{0}} * ~std::uint64_t{0}).high(), ~std::uint64_t{0} - 1);
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Native;

// Both conversions go through the halves alone, so no operator under test takes part in carrying a
// value across.
Native native(const PortableUint128& v) { return (Native{v.high()} << 64) | v.low(); }
PortableUint128 portable(Native v) {
  return PortableUint128::fromHalves(static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v));
}

TEST(PortableUint128, AgreesWithTheCompilersType) {
  std::mt19937_64 rng(128);
  std::vector<std::uint64_t> halves = {0,
                                       1,
                                       2,
                                       3,
                                       0x7FFFFFFFu,
                                       0x80000000u,
                                       0xFFFFFFFFu,
                                       0x100000000u,
                                       std::uint64_t{1} << 63,
                                       (std::uint64_t{1} << 63) + 1,
                                       ~std::uint64_t{0},
                                       ~std::uint64_t{0} - 1,
                                       0xFFFFFFFF00000000u,
                                       0x00000000FFFFFFFFu};
  // Shifting by 0 to 63 varies the bit length; unshifted draws would almost never be short.
  for (int i = 0; i < 40; ++i) halves.push_back(rng() >> (rng() % 64));
  std::vector<Native> values;
  for (std::uint64_t high : halves) {
    for (std::uint64_t low : halves) values.push_back((Native{high} << 64) | low);
  }
  for (int i = 0; i < 20000; ++i) values.push_back((Native{rng()} << 64) | rng());
  for (size_t i = 0; i < values.size(); ++i) {
    const Native a = values[i];
    // 7919 is prime and does not divide the 54 * 54 + 20000 = 22916 values, so each one serves
    // exactly once as b. Index 0 pairs with 13, index 3 with 23770 - 22916 = 854.
    const Native b = values[(i * 7919 + 13) % values.size()];
    const PortableUint128 pa = portable(a);
    const PortableUint128 pb = portable(b);
    ASSERT_TRUE(native(pa + pb) == a + b) << i;
    ASSERT_TRUE(native(pa - pb) == a - b) << i;
    ASSERT_TRUE(native(pa * pb) == a * b) << i;
    ASSERT_EQ(pa < pb, a < b) << i;
    ASSERT_EQ(pa == pb, a == b) << i;
    ASSERT_TRUE(native(pa & pb) == (a & b)) << i;
    // Kept to 0 to 127, since shifting the compiler's type by 128 or more is undefined.
    const int shift = static_cast<int>(b % 128);
    ASSERT_TRUE(native(pa << shift) == a << shift) << i;
    ASSERT_TRUE(native(pa >> shift) == a >> shift) << i;
    // Cutting b down by 0 to 63 bits varies the divisor's length. A result of 0 becomes 1 on every
    // third i; on the others the continue skips the divisions, so checks that need no divisor
    // belong above it.
    const std::uint64_t divisor = static_cast<std::uint64_t>(b >> (b % 64)) | (i % 3 == 0 ? 1 : 0);
    if (divisor == 0) continue;
    ASSERT_TRUE(native(pa / divisor) == a / divisor) << i;
    ASSERT_TRUE(native(pa % divisor) == a % divisor) << i;
  }
}

// The division ExtFloat makes: a 64-bit significand shifted up by 64, by
// a normalized 64-bit significand.
TEST(PortableUint128, DividesASignificandByASignificand) {
  std::mt19937_64 rng(64);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t a = rng() | (std::uint64_t{1} << 63);
    const std::uint64_t b =
        (i % 5 == 0 ? ~std::uint64_t{0} - static_cast<std::uint64_t>(i) : rng()) | (std::uint64_t{1} << 63);
    // With both top bits set the quotient lies between 2^63 and 2^65, so it may outgrow one half:
    // a = b gives exactly 2^64, high half 1.
    const PortableUint128 dividend = PortableUint128{a} << 64;
    ASSERT_TRUE(native(dividend / b) == (Native{a} << 64) / b) << a << " / " << b;
    ASSERT_TRUE(native(dividend % b) == (Native{a} << 64) % b) << a << " % " << b;
  }
}
#endif

}  // namespace
}  // namespace ranker::testing
