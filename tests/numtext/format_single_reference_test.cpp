// formatSingle against a slow reference built on the exact decimal expansion
// of each single (big-integer arithmetic, no floating point), over a sweep
// of every exponent and the neighbourhoods of the notation boundaries.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numtext/format_single.h"

namespace ranker {
namespace {

// The decimal digits of m * 2^e exactly, and the power of ten of the last one.
struct Exact {
  std::string digits;  // no leading zeros
  int lastPower = 0;
};

Exact exactDecimal(std::uint32_t mantissa, int exponent) {
  // Little-endian base-10^9 limbs.
  std::vector<std::uint32_t> limbs{mantissa % 1000000000u, mantissa / 1000000000u};
  auto multiply = [&](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t t = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(t % 1000000000u);
      carry = t / 1000000000u;
    }
    while (carry) {
      limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
      carry /= 1000000000u;
    }
  };
  Exact result;
  if (exponent >= 0) {
    for (int i = 0; i < exponent; ++i) multiply(2);
  } else {
    for (int i = 0; i < -exponent; ++i) multiply(5);  // m * 2^-k = m * 5^k / 10^k
    result.lastPower = exponent;
  }
  std::string text;
  for (size_t i = limbs.size(); i-- > 0;) {
    std::string part = std::to_string(limbs[i]);
    if (!text.empty()) part.insert(0, 9 - part.size(), '0');
    if (!(text.empty() && limbs[i] == 0)) text += part;
  }
  result.digits = text;
  return result;
}

// Rounds the digit string to `keep` digits: half to even when `evenTies`,
// otherwise by the first dropped digit alone. A carry out of the first digit
// makes "1" one place higher.
void roundDigits(Exact& x, size_t keep, bool evenTies) {
  if (x.digits.size() <= keep) return;
  const std::string dropped = x.digits.substr(keep);
  x.lastPower += static_cast<int>(x.digits.size() - keep);
  x.digits.resize(keep);
  bool up;
  if (evenTies) {
    const bool aboveHalf =
        dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
    const bool half = dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string::npos;
    up = aboveHalf || (half && (x.digits.back() - '0') % 2 == 1);
  } else {
    up = dropped[0] >= '5';
  }
  if (!up) return;
  int i = static_cast<int>(keep) - 1;
  while (i >= 0 && x.digits[static_cast<size_t>(i)] == '9') x.digits[static_cast<size_t>(i--)] = '0';
  if (i >= 0) {
    ++x.digits[static_cast<size_t>(i)];
  } else {
    x.digits.insert(x.digits.begin(), '1');
    x.digits.pop_back();
    ++x.lastPower;
  }
}

void dropTrailingZeros(Exact& x) {
  while (x.digits.size() > 1 && x.digits.back() == '0') {
    x.digits.pop_back();
    ++x.lastPower;
  }
}

std::string reference(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  if (biased == 0 && mantissa == 0) return " 0";
  if (biased != 0) mantissa |= 0x800000;
  Exact x = exactDecimal(mantissa, (biased == 0 ? 1 : biased) - 150);
  roundDigits(x, 16, true);
  dropTrailingZeros(x);
  roundDigits(x, 7, false);
  dropTrailingZeros(x);
  const int n = static_cast<int>(x.digits.size());
  const int e = x.lastPower;
  const int p = e + n - 1;
  std::string body;
  if (e >= -7 && e + n <= 7) {
    // Place the digits against the decimal point, then trim what is not needed.
    std::string all = e >= 0 ? x.digits + std::string(static_cast<size_t>(e), '0') : x.digits;
    const int pointAt = e >= 0 ? static_cast<int>(all.size()) : n + e;  // digits before the point
    if (pointAt <= 0) {
      body = "." + std::string(static_cast<size_t>(-pointAt), '0') + all;
    } else if (pointAt >= static_cast<int>(all.size())) {
      body = all;
    } else {
      body = all.substr(0, static_cast<size_t>(pointAt)) + "." + all.substr(static_cast<size_t>(pointAt));
    }
  } else {
    body = x.digits.substr(0, 1);
    if (n > 1) body += "." + x.digits.substr(1);
    const int magnitude = p < 0 ? -p : p;
    body += std::string("E") + (p < 0 ? "-" : "+") + static_cast<char>('0' + magnitude / 10) +
            static_cast<char>('0' + magnitude % 10);
  }
  return std::string(1, negative ? '-' : ' ') + body;
}

TEST(FormatSingleReference, ReferenceAgreesWithTheWorkedExamples) {
  EXPECT_EQ(reference(123456.75f), " 123456.8");
  EXPECT_EQ(reference(0.01234567f), " 1.234567E-02");
  EXPECT_EQ(reference(std::numeric_limits<float>::denorm_min()), " 1.401298E-45");
  EXPECT_EQ(reference(-0.25f), "-.25");
  EXPECT_EQ(reference(100000.0f), " 100000");
}

TEST(FormatSingleReference, SweepOverEveryExponent) {
  std::mt19937 rng(437);
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (int i = 0; i < 2000; ++i) {
      const std::uint32_t bits = (static_cast<std::uint32_t>(rng()) & 0x807FFFFFu) | (exponent << 23);
      const float value = std::bit_cast<float>(bits);
      ASSERT_EQ(formatSingle(value), reference(value)) << std::hex << bits;
    }
  }
}

TEST(FormatSingleReference, EverySingleNearTheNotationBoundaries) {
  for (float edge : {1e7f, 1e-7f, 1.0f, 0.1f, 1e-6f, 9999999.0f, 16777216.0f}) {
    const std::uint32_t center = std::bit_cast<std::uint32_t>(edge);
    for (std::uint32_t bits = center - 3000; bits <= center + 3000; ++bits) {
      const float value = std::bit_cast<float>(bits);
      ASSERT_EQ(formatSingle(value), reference(value)) << std::hex << bits;
      ASSERT_EQ(formatSingle(-value), reference(-value)) << std::hex << bits;
    }
  }
}

}  // namespace
}  // namespace ranker
