#include "numtext/exact_digits.h"

#include <cstdint>
#include <cstring>

namespace ranker {
namespace {

constexpr std::uint32_t kLimbBase = 1000000000;  // 9 decimal digits a limb
constexpr int kLimbDigits = 9;
// 2^24 * 5^149 is below 10^112: 13 limbs hold the largest product.
constexpr int kMaxLimbs = 13;

// A whole number in base 10^9, least significant limb first.
struct DecimalLimbs {
  std::uint32_t limb[kMaxLimbs];
  int count = 0;

  explicit DecimalLimbs(std::uint32_t value) {
    limb[0] = value % kLimbBase;
    limb[1] = value / kLimbBase;
    count = limb[1] != 0 ? 2 : 1;
  }

  // factor is at most 2^32 - 1, so limb * factor + carry stays below 2^62.
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t t = std::uint64_t{limb[i]} * factor + carry;
      limb[i] = static_cast<std::uint32_t>(t % kLimbBase);
      carry = t / kLimbBase;
    }
    while (carry != 0) {
      limb[count++] = static_cast<std::uint32_t>(carry % kLimbBase);
      carry /= kLimbBase;
    }
  }

  void multiplyByPowerOf(std::uint32_t base, std::uint32_t largestPower, int largestExponent, int exponent) {
    for (; exponent >= largestExponent; exponent -= largestExponent) multiply(largestPower);
    std::uint32_t rest = 1;
    for (int i = 0; i < exponent; ++i) rest *= base;
    if (rest != 1) multiply(rest);
  }
};

}  // namespace

ExactDigits exactDigits(float magnitude) {
  std::uint32_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 23);
  std::uint32_t m = bits & 0x7FFFFF;
  int q = -149;
  if (biased != 0) {
    m |= 0x800000;
    q = biased - 150;
  }

  // The value is the whole number m * 2^q when q >= 0, and m * 5^-q / 10^-q
  // when q < 0: the digits of m * 5^-q with the point -q places from the end.
  DecimalLimbs n(m);
  if (q >= 0) {
    n.multiplyByPowerOf(2, 0x80000000u, 31, q);
  } else {
    n.multiplyByPowerOf(5, 1220703125u, 13, -q);  // 5^13
  }

  ExactDigits d;
  const std::uint32_t top = n.limb[n.count - 1];
  int topDigits = 1;
  for (std::uint32_t p = 10; p <= top && topDigits < kLimbDigits; p *= 10) ++topDigits;
  const int totalDigits = topDigits + kLimbDigits * (n.count - 1);
  d.power = totalDigits - 1 + (q < 0 ? q : 0);

  // The digits from the most significant on; limb i holds the digits from
  // place kLimbDigits * i.
  int written = 0;
  for (int i = n.count - 1; i >= 0; --i) {
    if (written == ExactDigits::kCount) {
      if (n.limb[i] != 0) d.restIsZero = false;
      continue;
    }
    const int width = i == n.count - 1 ? topDigits : kLimbDigits;
    std::uint32_t value = n.limb[i];
    char text[kLimbDigits];
    for (int k = width - 1; k >= 0; --k) {
      text[k] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    for (int k = 0; k < width; ++k) {
      if (written < ExactDigits::kCount) {
        d.digits[written++] = text[k];
      } else if (text[k] != '0') {
        d.restIsZero = false;
      }
    }
  }
  while (written < ExactDigits::kCount) d.digits[written++] = '0';
  return d;
}

}  // namespace ranker
