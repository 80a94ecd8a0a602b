// Decimal digits four at a time in a 32-bit word: a short text's digits
// tested and turned into their value together. The bytes stand in the word
// in memory order with the first in the lowest byte, on either byte order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ranker::digit_words {

inline constexpr std::uint32_t kZeros = 0x30303030;  // '0' in each byte

// The two or four bytes from `at`, the first in the lowest bits.
inline std::uint32_t loadPairFirstLowest(const char* at) {
  std::uint16_t pair;
  std::memcpy(&pair, at, sizeof pair);
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap16(pair);
  return pair;
}
inline std::uint32_t loadQuarterFirstLowest(const char* at) {
  std::uint32_t quarter;
  std::memcpy(&quarter, at, sizeof quarter);
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(quarter);
  return quarter;
}

// The `size` bytes from `at` ending in the word's highest byte: byte k of
// the text in byte 4 - size + k, the bytes below the text 0. Reads only the
// text's bytes. REQUIRES: 1 <= size <= 4.
inline std::uint32_t loadRightAligned(const char* at, std::size_t size) {
  if (size == 4) return loadQuarterFirstLowest(at);
  if (size == 1) return std::uint32_t{static_cast<std::uint8_t>(at[0])} << 24;
  // Two pairs, the second ending at the text's end; where they overlap
  // they hold the same byte.
  return loadPairFirstLowest(at + size - 2) << 16 | loadPairFirstLowest(at) << (32 - 8 * size);
}

// Whether each byte of `offsets` (a word's bytes less their digits' '0') is
// a digit's offset, 0 to 9. The subtraction that made it borrows only out of
// a byte that was below what it lost, and the lowest such byte, which no
// borrow reached, is left with its high bit set. Without a borrow, a byte
// of 10 or more reaches the high bit when 0x76 is added to it, and the
// addition carries only out of a byte whose high bit is already set.
constexpr bool allDigitOffsets(std::uint32_t offsets) { return ((offsets | (offsets + 0x76767676)) & 0x80808080) == 0; }

// The value of four digit offsets (0 to 9 each), the first, in the lowest
// byte, the most significant: 0 to 9999. One multiplication by 10 makes
// each pair of digits in its first byte, 0 to 99; a second one puts 100
// times the first pair plus the second in the upper half, the products
// beyond 32 bits dropped.
constexpr std::uint32_t valueOfFourDigits(std::uint32_t offsets) {
  const std::uint32_t pairs = (offsets * 10 + (offsets >> 8)) & 0x00FF00FF;
  return (pairs * (100 << 16 | 1)) >> 16;
}

}  // namespace ranker::digit_words
