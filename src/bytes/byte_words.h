// Byte tests eight bytes at a time in a 64-bit word, and sixteen at a time
// in an SSE2 register where the target has one. Each test flags every byte
// of the word that passes it: 0x80 in that byte of the result (0xFF in an
// SSE2 result), 0 in the others. Each byte is tested on its own, with no
// carry or borrow crossing into the next, so the flags are exact: the first
// flag in memory order marks the first byte that passes, in either byte order.
//
// The word tests are the classic ones of Sean Eron Anderson's "Bit Twiddling
// Hacks" ("Determine if a word has a zero byte", "... a byte less than n",
// "... a byte between m and n"), in their exact forms: the low seven bits of
// each byte are added to or taken from a constant that cannot carry out of
// the byte, and the high bit is tested apart.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RANKER_HAVE_SSE2_BYTES 1
#endif

namespace ranker::byte_words {

// `byte` in each of the eight bytes.
constexpr std::uint64_t everyByte(std::uint8_t byte) { return 0x0101010101010101u * byte; }

inline constexpr std::uint64_t kHighBits = everyByte(0x80);
inline constexpr std::uint64_t kLowBits = everyByte(0x7F);

// The eight bytes from `at` in memory's byte order.
inline std::uint64_t loadWord(const void* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The eight bytes from `at`, the first in the lowest bits on either byte order.
inline std::uint64_t loadWordFirstLowest(const void* at) {
  const std::uint64_t word = loadWord(at);
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(word);
  return word;
}

// The bytes that are 0.
constexpr std::uint64_t zeroBytes(std::uint64_t word) { return ~(((word & kLowBits) + kLowBits) | word | kLowBits); }

// The bytes equal to `byte`.
constexpr std::uint64_t bytesEqualTo(std::uint64_t word, std::uint8_t byte) {
  return zeroBytes(word ^ everyByte(byte));
}

// The bytes below `bound`. REQUIRES: 1 <= bound <= 0x80.
constexpr std::uint64_t bytesBelow(std::uint64_t word, std::uint8_t bound) {
  // The low seven bits plus 0x80 - bound reach 0x80 when they are bound or more.
  return ~((word & kLowBits) + everyByte(static_cast<std::uint8_t>(0x80 - bound))) & ~word & kHighBits;
}

// The bytes from `low` to `high`. REQUIRES: low <= high <= 0x7F.
constexpr std::uint64_t bytesBetween(std::uint64_t word, std::uint8_t low, std::uint8_t high) {
  const std::uint64_t seven = word & kLowBits;
  const std::uint64_t notAbove = everyByte(static_cast<std::uint8_t>(0x80 + high)) - seven;
  const std::uint64_t notBelow = seven + everyByte(static_cast<std::uint8_t>(0x80 - low));
  return notAbove & notBelow & ~word & kHighBits;
}

// The flags of a word loaded by loadWordFirstLowest as eight bits, byte k's
// on bit k: byte k's flag, shifted to its 0x01, is multiplied onto bit
// 56 + k alone, and the products do not overlap.
constexpr unsigned flagBits(std::uint64_t flags) {
  return static_cast<unsigned>(((flags >> 7) * 0x0102040810204080u) >> 56);
}

// The index in memory order of the first byte flagged in a word loaded by
// loadWord. REQUIRES: flags != 0.
constexpr size_t firstFlagged(std::uint64_t flags) {
  const int bit = std::endian::native == std::endian::little ? std::countr_zero(flags) : std::countl_zero(flags);
  return static_cast<size_t>(bit) / 8;
}

#if defined(RANKER_HAVE_SSE2_BYTES)
namespace sse2 {

inline __m128i load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

inline __m128i bytesEqualTo(__m128i bytes, std::uint8_t byte) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(byte)));
}

// REQUIRES: bound >= 1.
inline __m128i bytesBelow(__m128i bytes, std::uint8_t bound) {
  // Unsigned: at most bound - 1 when the larger of the two is bound - 1.
  const __m128i highest = _mm_set1_epi8(static_cast<char>(bound - 1));
  return _mm_cmpeq_epi8(_mm_max_epu8(bytes, highest), highest);
}

// REQUIRES: 1 <= low <= high <= 0x7E.
inline __m128i bytesBetween(__m128i bytes, std::uint8_t low, std::uint8_t high) {
  // Signed compares: the bytes from 0x80 on are below low - 1 >= 0.
  return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}

// The flags as sixteen bits, byte k's on bit k.
inline unsigned flagBits(__m128i flags) { return static_cast<unsigned>(_mm_movemask_epi8(flags)); }

}  // namespace sse2
#endif

}  // namespace ranker::byte_words
