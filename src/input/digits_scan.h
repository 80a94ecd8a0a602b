// The points of a plain record: 1 to 7 digits and the comma after them.
// Two forms that give the same result: a byte at a time, and eight bytes in
// a word where words are little-endian; digitsBeforeComma takes the word
// where it can. Tests compare the two on every machine that has both.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace ranker {

// Below 10^7 every whole number is a single, exactly.
inline constexpr size_t kMaxPlainDigits = 7;

// 1 to 7 digits from `i` on and the comma after them: their value in `n`
// and `i` at the comma. The general form, a byte at a time.
inline bool digitsBeforeCommaByBytes(std::span<const std::uint8_t> bytes, size_t& i, std::int32_t& n) {
  const size_t start = i;
  n = 0;
  while (i < bytes.size() && i - start <= kMaxPlainDigits && static_cast<unsigned>(bytes[i] - '0') < 10u)
    n = n * 10 + (bytes[i++] - '0');
  return i > start && i - start <= kMaxPlainDigits && i < bytes.size() && bytes[i] == ',';
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define RANKER_HAVE_WORD_DIGITS 1
// The same for the eight bytes from `i` on at once, the first in the lowest
// byte of the word: only where words are little-endian.
// REQUIRES: i + 8 <= bytes.size().
inline bool digitsBeforeCommaInAWord(std::span<const std::uint8_t> bytes, size_t& i, std::int32_t& n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  std::uint64_t word;
  std::memcpy(&word, bytes.data() + i, sizeof word);
  const std::uint64_t commas = word ^ (kOnes * ',');
  const std::uint64_t flags = (commas - kOnes) & ~commas & (kOnes * 0x80);
  if (flags == 0) return false;
  const auto digits = static_cast<unsigned>(std::countr_zero(flags)) / 8;  // the first comma
  if (digits == 0) return false;
  // The digits moved to the top, '0's below them: an eight-digit number.
  const std::uint64_t text = (word << (8 * (8 - digits))) | ((kOnes * '0') >> (8 * digits));
  const std::uint64_t high = text & (kOnes * 0xF0);
  const std::uint64_t carried = (text + kOnes * 0x06) & (kOnes * 0xF0);
  if ((high | (carried >> 4)) != kOnes * 0x33) return false;
  std::uint64_t value = text - kOnes * '0';
  value = value * 10 + (value >> 8);
  value = (((value & 0x000000FF000000FFu) * (100 + (std::uint64_t{1000000} << 32))) +
           (((value >> 16) & 0x000000FF000000FFu) * (1 + (std::uint64_t{10000} << 32)))) >>
          32;
  n = static_cast<std::int32_t>(value);
  i += digits;
  return true;
}

#endif

inline bool digitsBeforeComma(std::span<const std::uint8_t> bytes, size_t& i, std::int32_t& n) {
#if defined(RANKER_HAVE_WORD_DIGITS)
  if (i + 8 <= bytes.size()) return digitsBeforeCommaInAWord(bytes, i, n);
#endif
  return digitsBeforeCommaByBytes(bytes, i, n);
}

}  // namespace ranker
