// Derives every power-of-ten factor of the scanner with exact integer
// arithmetic and compares it with the table in use.
#include "numtext/pow10_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ranker {
namespace {

// A non-negative integer of any size, 32-bit limbs, least significant first.
struct BigUint {
  // May end in zero limbs after a subtraction; the methods that read the value allow for them.
  std::vector<std::uint32_t> limbs;

  static BigUint of(std::uint32_t v) { return BigUint{{v}}; }
  void multiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t t = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    // The carry stays below 2^32 even for the largest limb and factor, so one new limb holds it.
    if (carry) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  int bitLength() const {
    for (size_t i = limbs.size(); i-- > 0;) {
      // The test for a nonzero limb also protects __builtin_clz, which is undefined for 0. For 10
      // it gives 28, so the length is 32 - 28 = 4.
      if (limbs[i]) return static_cast<int>(i * 32) + 32 - __builtin_clz(limbs[i]);
    }
    return 0;
  }
  bool bit(int index) const {
    // Places below the lowest bit read as 0, which lets exactPositive pad short powers to 64 bits.
    if (index < 0) return false;
    const size_t limb = static_cast<size_t>(index / 32);
    return limb < limbs.size() && ((limbs[limb] >> (index % 32)) & 1) != 0;
  }
  bool isZero() const { return bitLength() == 0; }
  void doubleIt() { multiplySmall(2); }
  bool atLeast(const BigUint& other) const {
    const size_t n = std::max(limbs.size(), other.limbs.size());
    for (size_t i = n; i-- > 0;) {
      const std::uint32_t a = i < limbs.size() ? limbs[i] : 0;
      const std::uint32_t b = i < other.limbs.size() ? other.limbs[i] : 0;
      if (a != b) return a > b;
    }
    // Equality counts as at least, so a division that comes out even yields a 1 and leaves
    // remainder 0.
    return true;
  }
  // Needs *this >= other: a borrow out of the top limb would be lost.
  void subtract(const BigUint& other) {
    std::int64_t borrow = 0;
    for (size_t i = 0; i < limbs.size(); ++i) {
      std::int64_t t = std::int64_t{limbs[i]} - borrow - (i < other.limbs.size() ? other.limbs[i] : 0);
      borrow = t < 0;
      limbs[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
  }
};

BigUint tenTo(int k) {
  BigUint v = BigUint::of(1);
  for (int i = 0; i < k; ++i) v.multiplySmall(10);
  return v;
}

// Rounds the 64 leading bits with the next bit and a sticky flag, ties to even.
PowerOfTen rounded(std::uint64_t top, bool roundBit, bool sticky, std::int32_t exponent) {
  // An exact half, round bit set and nothing after it, goes up only when top is odd.
  if (roundBit && (sticky || (top & 1))) {
    // All ones wrap to 0, standing for 2^64, which is stored as 2^63 with the exponent one higher.
    if (++top == 0) {
      top = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return PowerOfTen{top, exponent};
}

PowerOfTen exactPositive(int k) {
  const BigUint v = tenTo(k);
  const int length = v.bitLength();
  std::uint64_t top = 0;
  for (int i = 0; i < 64; ++i) top = (top << 1) | (v.bit(length - 1 - i) ? 1 : 0);
  const bool roundBit = v.bit(length - 65);
  bool sticky = false;
  for (int i = 0; i < length - 65; ++i) sticky = sticky || v.bit(i);
  // The value is significand * 2^exponent: 10 has 4 bits, so its top bits are moved up 60 places
  // and the exponent is 4 - 64 = -60.
  return rounded(top, roundBit, sticky, length - 64);
}

// 1 / 10^k by long division, one binary digit at a time.
PowerOfTen exactNegative(int k) {
  const BigUint d = tenTo(k);
  BigUint r = BigUint::of(1);
  int position = 0;  // the digit just made is worth 2^-position
  auto nextDigit = [&] {
    // r stays below d between calls, so the doubled r is below 2d and one subtraction is enough.
    r.doubleIt();
    ++position;
    if (r.atLeast(d)) {
      r.subtract(d);
      return true;
    }
    return false;
  };
  // Skips the leading zeros up to the first 1. For 1/10 the remainders 2, 4, 8 fall short and 16
  // does not, so lead is 4.
  while (!nextDigit()) {
  }
  const int lead = position;
  std::uint64_t top = 1;
  for (int i = 1; i < 64; ++i) top = (top << 1) | (nextDigit() ? 1 : 0);
  // Must be drawn before the remainder is tested, since nextDigit changes r; whatever is left then
  // is the sticky part.
  const bool roundBit = nextDigit();
  return rounded(top, roundBit, !r.isZero(), -lead - 63);
}

TEST(PowerOfTenTable, EveryFactorIsTheExactPowerRoundedOnce) {
  for (size_t i = 0; i < kPositivePowers.size(); ++i) {
    const int k = kPowerOfTenExponents[i];
    const PowerOfTen want = exactPositive(k);
    EXPECT_EQ(kPositivePowers[i].significand, want.significand) << "1e" << k;
    EXPECT_EQ(kPositivePowers[i].exponent, want.exponent) << "1e" << k;
  }
  for (size_t i = 0; i < kNegativePowers.size(); ++i) {
    const int k = kPowerOfTenExponents[i];
    const PowerOfTen want = exactNegative(k);
    EXPECT_EQ(kNegativePowers[i].significand, want.significand) << "1e-" << k;
    EXPECT_EQ(kNegativePowers[i].exponent, want.exponent) << "1e-" << k;
  }
}

// Seven entries for the ones, seven for the eights, five for the 64s: a scale of 123, octal 173,
// is 64 + 56 + 3, at indexes 14, 13 and 2.
TEST(PowerOfTenTable, ExponentsFollowTheOctalDigitsOfTheScale) {
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(kPowerOfTenExponents[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(kPowerOfTenExponents[static_cast<size_t>(7 + i)], 8 * (i + 1));
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kPowerOfTenExponents[static_cast<size_t>(14 + i)], 64 * (i + 1));
}

}  // namespace
}  // namespace ranker
