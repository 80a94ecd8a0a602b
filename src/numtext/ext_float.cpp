/*
 * Converts, multiplies, divides and floors numbers by handling sign, 64-bit significand and
 * exponent separately. Values enter through extFromUint and extFromSingle, where normalized moves
 * the leading bit to bit 63; the later steps rely on that position to choose their shifts.
 * Products and narrowing conversions round through roundShift, while extDivide rounds from its
 * remainder. Results leave through extToDouble or extToSingle, which hand their format's limits to
 * roundToFormat and add the sign bit afterwards.
 */
#include "numtext/ext_float.h"

#include <bit>
#include <cstring>

namespace ranker {
namespace {

ExtFloat normalized(bool negative, std::uint64_t value, std::int32_t exponent) {
  // Zero has no leading bit to move: the count would be 64, and shifting a 64-bit value by 64 is
  // undefined.
  if (value == 0) return ExtFloat{negative, 0, 0};
  int shift = std::countl_zero(value);
  return ExtFloat{negative, value << shift, exponent - shift};
}

// Rounds `value` / 2^shift to nearest, ties to even. REQUIRES: shift <= 127.
Uint128 roundShift(Uint128 value, int shift) {
  if (shift <= 0) return value;
  Uint128 kept = value >> shift;
  Uint128 rest = value - (kept << shift);
  Uint128 half = Uint128{1} << (shift - 1);
  // With shift 2, 11 gives 3 (rest 3 is over half of 4), while the ties 10 and 14 give the even 2
  // and 4.
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  return kept;
}

// Rounds to `precision` bits with the smallest normal exponent `minExponent`
// (value 2^minExponent) and the largest biased exponent `maxBiased`; returns
// the IEEE bits without the sign, or sets `overflow`.
std::uint64_t roundToFormat(const ExtFloat& x, int precision, int minExponent, int bias, int maxBiased,
                            bool& overflow) {
  overflow = false;
  if (x.significand == 0) return 0;
  const int lead = x.exponent + 63;  // exponent of the leading bit
  int shift = 64 - precision;
  // Below the normal range the wider shift pins q at minExponent - (precision - 1), so m counts
  // units of the smallest subnormal. For a double, 2^-1074 has shift 63 and m = 1.
  if (lead < minExponent) shift += minExponent - lead;
  if (shift > 64) return 0;  // below half of the smallest subnormal
  std::uint64_t m = static_cast<std::uint64_t>(roundShift(x.significand, shift));
  int q = x.exponent + shift;  // value = m * 2^q
  const std::uint64_t hidden = std::uint64_t{1} << (precision - 1);
  if (m == hidden << 1) {  // the rounding carried into a new bit
    m = hidden;
    ++q;
  }
  if (m < hidden) return m;  // subnormal: q is the subnormal exponent
  const int biased = q + (precision - 1) + bias;
  // Tested after rounding, so a value that only rounds up to the next power of two past the range
  // overflows too.
  if (biased >= maxBiased) {
    overflow = true;
    return 0;
  }
  return (static_cast<std::uint64_t>(biased) << (precision - 1)) | (m - hidden);
}

}  // namespace

bool isZero(const ExtFloat& x) { return x.significand == 0; }

ExtFloat extFromUint(std::uint64_t value) { return normalized(false, value, 0); }

ExtFloat extFromSingle(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  // A biased exponent of 0 means no hidden bit; zero also comes this way and keeps its sign.
  if (biased == 0) return normalized(negative, fraction, -149);
  return normalized(negative, fraction | 0x800000, biased - 150);
}

ExtFloat extMultiply(const ExtFloat& a, const ExtFloat& b) {
  const bool negative = a.negative != b.negative;
  if (isZero(a) || isZero(b)) return ExtFloat{negative, 0, 0};
  Uint128 product = Uint128{a.significand} * b.significand;
  // Two significands with bit 63 set multiply to at least 2^126, so the leading bit is 126 or 127
  // and either shift leaves 64 bits.
  int shift = (product >> 127) != 0 ? 64 : 63;
  Uint128 rounded = roundShift(product, shift);
  std::int32_t exponent = a.exponent + b.exponent + shift;
  if ((rounded >> 64) != 0) {  // carried into bit 64
    rounded >>= 1;
    ++exponent;
  }
  return ExtFloat{negative, static_cast<std::uint64_t>(rounded), exponent};
}

ExtFloat extDivide(const ExtFloat& a, const ExtFloat& b) {
  const bool negative = a.negative != b.negative;
  if (isZero(a)) return ExtFloat{negative, 0, 0};
  const Uint128 dividend = Uint128{a.significand} << 64;
  Uint128 q = dividend / b.significand;  // 2^63 < q < 2^65
  const Uint128 r = dividend % b.significand;
  std::int32_t exponent = a.exponent - b.exponent - 64;
  bool roundUp;
  if ((q >> 64) != 0) {
    // One bit too many: the lowest bit of q is the rounding bit.
    const bool roundBit = (q & 1) != 0;
    q >>= 1;
    ++exponent;
    // A set rounding bit means at least half; a remainder puts it above half, otherwise the tie
    // goes to the even q.
    roundUp = roundBit && (r != 0 || (q & 1) != 0);
  } else {
    const Uint128 twice = r << 1;
    roundUp = twice > b.significand || (twice == b.significand && (q & 1) != 0);
  }
  if (roundUp) ++q;
  if ((q >> 64) != 0) {
    q >>= 1;
    ++exponent;
  }
  return ExtFloat{negative, static_cast<std::uint64_t>(q), exponent};
}

ExtFloat extFloor(const ExtFloat& x) {
  if (isZero(x) || x.exponent >= 0) return x;
  // Also keeps the shifts below under 64 bits.
  if (x.exponent <= -64) {  // 0 < |x| < 1
    return x.negative ? normalized(true, 1, 0) : ExtFloat{false, 0, 0};
  }
  const int fractionBits = -x.exponent;
  std::uint64_t whole = x.significand >> fractionBits;
  const bool hasFraction = (x.significand & ((std::uint64_t{1} << fractionBits) - 1)) != 0;
  // The shift cut toward zero, so a negative value with a fraction goes one further: -2.5 gives 2,
  // then 3, hence -3.
  if (x.negative && hasFraction) ++whole;
  if (whole == 0) return ExtFloat{false, 0, 0};
  return normalized(x.negative, whole, 0);
}

double extToDouble(const ExtFloat& x, bool& overflow) {
  std::uint64_t bits = roundToFormat(x, 53, -1022, 1023, 2047, overflow);
  if (overflow) return 0.0;
  // Set even when the magnitude rounded to 0, which yields -0.0.
  if (x.negative) bits |= std::uint64_t{1} << 63;
  double result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

float extToSingle(const ExtFloat& x, bool& overflow) {
  std::uint32_t bits = static_cast<std::uint32_t>(roundToFormat(x, 24, -126, 127, 255, overflow));
  if (overflow) return 0.0f;
  if (x.negative) bits |= std::uint32_t{1} << 31;
  float result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

}  // namespace ranker
