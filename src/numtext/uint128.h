// Unsigned 128-bit integers for the exact arithmetic of ExtFloat: the
// compiler's own type where the target has one, two 64-bit halves where it
// has not (the 32-bit targets). Both give the same results, which a test
// checks where both exist.
//
// The portable form offers what ExtFloat needs: +, -, *, ++ (all modulo
// 2^128), shifts by 0 to 127, &, comparisons, and / and % by a 64-bit
// divisor. Values convert from 64-bit integers; static_cast<std::uint64_t>
// keeps the low 64 bits.
#pragma once

#include <cstdint>

namespace ranker {

class PortableUint128 {
 public:
  constexpr PortableUint128() = default;
  constexpr PortableUint128(std::uint64_t low) : low_(low) {}  // NOLINT: converts as integers do
  static constexpr PortableUint128 fromHalves(std::uint64_t high, std::uint64_t low) {
    PortableUint128 v;
    v.high_ = high;
    v.low_ = low;
    return v;
  }

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }
  constexpr explicit operator std::uint64_t() const { return low_; }

  friend constexpr PortableUint128 operator+(PortableUint128 a, PortableUint128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return fromHalves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr PortableUint128 operator-(PortableUint128 a, PortableUint128 b) {
    return fromHalves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  friend constexpr PortableUint128 operator*(PortableUint128 a, PortableUint128 b) {
    PortableUint128 product = multiply64(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  constexpr PortableUint128& operator++() { return *this = *this + 1; }
  constexpr PortableUint128& operator>>=(int shift) { return *this = *this >> shift; }

  // REQUIRES: 0 <= shift <= 127.
  friend constexpr PortableUint128 operator<<(PortableUint128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return fromHalves(a.low_ << (shift - 64), 0);
    return fromHalves((a.high_ << shift) | (a.low_ >> (64 - shift)), a.low_ << shift);
  }
  friend constexpr PortableUint128 operator>>(PortableUint128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return fromHalves(0, a.high_ >> (shift - 64));
    return fromHalves(a.high_ >> shift, (a.low_ >> shift) | (a.high_ << (64 - shift)));
  }
  friend constexpr PortableUint128 operator&(PortableUint128 a, PortableUint128 b) {
    return fromHalves(a.high_ & b.high_, a.low_ & b.low_);
  }

  friend constexpr bool operator==(PortableUint128 a, PortableUint128 b) {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr bool operator<(PortableUint128 a, PortableUint128 b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>(PortableUint128 a, PortableUint128 b) { return b < a; }
  friend constexpr bool operator<=(PortableUint128 a, PortableUint128 b) { return !(b < a); }
  friend constexpr bool operator>=(PortableUint128 a, PortableUint128 b) { return !(a < b); }

  // REQUIRES: divisor != 0.
  friend constexpr PortableUint128 operator/(PortableUint128 a, std::uint64_t divisor) {
    std::uint64_t rest = 0;
    return divide(a, divisor, rest);
  }
  friend constexpr PortableUint128 operator%(PortableUint128 a, std::uint64_t divisor) {
    std::uint64_t rest = 0;
    divide(a, divisor, rest);
    return rest;
  }

 private:
  // The full product of two 64-bit numbers, from four 32-bit products.
  static constexpr PortableUint128 multiply64(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return fromHalves(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu));
  }

  // The quotient of (high:low) / divisor, which must be below 2^64 (high <
  // divisor), and its remainder: schoolbook division in 32-bit digits with
  // the divisor normalized so that its top bit is set.
  static constexpr std::uint64_t divide64(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                          std::uint64_t& rest) {
    int shift = 0;
    while ((divisor & (std::uint64_t{1} << 63)) == 0) {
      divisor <<= 1;
      ++shift;
    }
    if (shift != 0) {
      high = (high << shift) | (low >> (64 - shift));
      low <<= shift;
    }
    const std::uint64_t d1 = divisor >> 32, d0 = divisor & 0xFFFFFFFFu;
    const std::uint64_t l1 = low >> 32, l0 = low & 0xFFFFFFFFu;
    // Each step divides a three-digit number by the two-digit divisor.
    auto step = [&](std::uint64_t top, std::uint64_t digit) {
      std::uint64_t q = top / d1;
      std::uint64_t r = top - q * d1;
      while (q > 0xFFFFFFFFu || q * d0 > ((r << 32) | digit)) {
        --q;
        r += d1;
        if (r > 0xFFFFFFFFu) break;
      }
      return q;
    };
    const std::uint64_t q1 = step(high, l1);
    const std::uint64_t mid = ((high << 32) | l1) - q1 * divisor;
    const std::uint64_t q0 = step(mid, l0);
    const std::uint64_t remainder = ((mid << 32) | l0) - q0 * divisor;
    rest = remainder >> shift;
    return (q1 << 32) | q0;
  }

  static constexpr PortableUint128 divide(PortableUint128 a, std::uint64_t divisor, std::uint64_t& rest) {
    const std::uint64_t qHigh = a.high_ / divisor;
    const std::uint64_t qLow = divide64(a.high_ % divisor, a.low_, divisor, rest);
    return fromHalves(qHigh, qLow);
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Uint128;
#else
using Uint128 = PortableUint128;
#endif

}  // namespace ranker
