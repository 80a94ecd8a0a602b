#include "numtext/rank_arithmetic.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "errors/arithmetic_conditions.h"
#include "numtext/ext_float.h"

namespace ranker {
namespace {

// A single that is a whole number m with |m| < 2^24, divided by 2^shift with
// 0 <= shift <= 39; m and shift, m odd unless shift is 0.
bool shortRatio(float value, std::int64_t& m, int& shift) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  if (biased == 0 || biased == 0xFF) return false;  // zero, subnormal, infinity, NaN
  std::uint32_t significand = (bits & 0x7FFFFF) | 0x800000;
  int exponent = biased - 150;  // value = significand * 2^exponent
  const int zeros = std::countr_zero(significand);
  significand >>= zeros;
  exponent += zeros;
  if (exponent > 0) {
    // Whole, and below 2^24 only when the significand's bits still fit.
    if (exponent + std::bit_width(significand) > 24) return false;
    significand <<= exponent;
    exponent = 0;
  }
  if (exponent < -39) return false;
  m = (bits >> 31) != 0 ? -std::int64_t{significand} : std::int64_t{significand};
  shift = -exponent;
  return true;
}

}  // namespace

bool floorQuotientInIntegers(float dividend, float divisor, float& rank) {
  constexpr float kWholeLimit = 16777216.0f;
  if (!(std::fabs(dividend) < kWholeLimit)) return false;
  const auto a = static_cast<std::int32_t>(dividend);
  if (static_cast<float>(a) != dividend) return false;
  std::int64_t m = 0;
  int shift = 0;
  if (!shortRatio(divisor, m, shift)) return false;
  // dividend / divisor = n / m, |n| < 2^24 * 2^39.
  const std::int64_t n = a * (std::int64_t{1} << shift);
  std::int64_t q = n / m;
  if (n % m != 0 && ((n < 0) != (m < 0))) --q;
  // The sign of a zero quotient follows the operands, as in the division.
  if (q == 0) {
    rank = std::signbit(dividend) != std::signbit(divisor) ? -0.0f : 0.0f;
  } else {
    rank = static_cast<float>(q);  // to nearest, as the 64-bit floor is stored
  }
  return true;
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

}  // namespace ranker
