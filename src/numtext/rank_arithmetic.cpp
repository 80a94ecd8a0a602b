#include "numtext/rank_arithmetic.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "errors/arithmetic_conditions.h"
#include "numtext/ext_float.h"

namespace ranker {
namespace {

// The operands that floorQuotientInIntegers has tried as a ratio over a
// power of two, and those that floorQuotient has left to the 64-bit
// quotient, on this thread (see TEST_scaledQuotients, TEST_extendedQuotients).
thread_local std::uint64_t scaledQuotients = 0;
thread_local std::uint64_t extendedQuotients = 0;

// floor(n / m). REQUIRES: m != 0, and n / m representable.
template <typename Int>
Int floorDivide(Int n, Int m) {
  const Int q = n / m;
  return n % m != 0 && (n < 0) != (m < 0) ? q - 1 : q;
}

}  // namespace

bool floorQuotientInIntegers(float dividend, float divisor, float& rank) {
  // Both below 2^24 in magnitude, which leaves out infinities and NaNs, and
  // the divisor not zero: the bits of magnitudes compare as they do.
  const auto magnitudeBits = [](float x) { return std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFF; };
  constexpr std::uint32_t kWholeLimitBits = 0x4B800000;  // 2^24
  if (magnitudeBits(dividend) >= kWholeLimitBits || magnitudeBits(divisor) - 1 >= kWholeLimitBits - 1) return false;
  const auto a = static_cast<std::int32_t>(dividend);
  if (static_cast<float>(a) != dividend) return false;
  // The sign of a zero quotient follows the operands, as in the division;
  // any other is stored to nearest, as the 64-bit floor is.
  const auto store = [&](auto q) {
    rank = q != 0 ? static_cast<float>(q) : std::signbit(dividend) != std::signbit(divisor) ? -0.0f : 0.0f;
    return true;
  };
  const auto b = static_cast<std::int32_t>(divisor);
  if (static_cast<float>(b) == divisor) return store(floorDivide(a, b));
  // m / 2^k with k <= 39 becomes a whole number below 2^63 when multiplied
  // by 2^39, exactly; so does the dividend.
  ++scaledQuotients;
  constexpr float kScale = 549755813888.0f;  // 2^39
  const float scaledDivisor = divisor * kScale;
  const auto m = static_cast<std::int64_t>(scaledDivisor);
  if (static_cast<float>(m) != scaledDivisor) return false;  // also for a divisor below 2^-39
  return store(floorDivide(std::int64_t{a} * (std::int64_t{1} << 39), m));
}

float floorQuotientExtended(float dividend, float divisor, bool& overflow) {
  const ExtFloat quotient = extDivide(extFromSingle(dividend), extFromSingle(divisor));
  return extToSingle(extFloor(quotient), overflow);
}

float floorQuotient(float dividend, float divisor) {
  float rank = 0.0f;
  if (floorQuotientInIntegers(dividend, divisor, rank)) [[likely]] {
    return rank;
  }
  ++extendedQuotients;
  if (std::isnan(dividend) || std::isnan(divisor) || (std::isinf(dividend) && std::isinf(divisor))) {
    raiseArithmeticCondition(ArithmeticCondition::kInvalidOperation);
  }
  if (divisor == 0.0f) {
    raiseArithmeticCondition(dividend == 0.0f ? ArithmeticCondition::kInvalidOperation
                                              : ArithmeticCondition::kDivisionByZero);
  }
  if (std::isinf(dividend)) raiseArithmeticCondition(ArithmeticCondition::kOverflow);
  if (std::isinf(divisor)) return std::signbit(dividend) != std::signbit(divisor) ? -0.0f : 0.0f;
  bool overflow = false;
  rank = floorQuotientExtended(dividend, divisor, overflow);
  if (overflow) raiseArithmeticCondition(ArithmeticCondition::kOverflow);
  return rank;
}

std::uint64_t TEST_scaledQuotients() { return scaledQuotients; }
std::uint64_t TEST_extendedQuotients() { return extendedQuotients; }

}  // namespace ranker
