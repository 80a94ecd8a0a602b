// Finding where an unquoted field ends inside a block: the first byte below
// 0x20, a comma or (in a numeric field) a space. Three forms that give the
// same index: a byte at a time, eight bytes in a word (either byte order),
// and sixteen at once with SSE2 where the target has it. firstDelimiterLike
// takes the fastest the target has; tests compare all of them everywhere.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RANKER_HAVE_SSE2_SCAN 1
#endif

namespace ranker {

inline bool isDelimiterLike(std::uint8_t byte, bool spaceToo) {
  return byte < 0x20 || byte == ',' || (spaceToo && byte == ' ');
}

// The index of the first byte in [from, count) that is delimiter-like, or count.
inline size_t firstDelimiterLikeByBytes(const std::uint8_t* bytes, size_t from, size_t count, bool spaceToo) {
  size_t i = from;
  while (i < count && !isDelimiterLike(bytes[i], spaceToo)) ++i;
  return i;
}

// The same, eight bytes at a time. Each byte's flag is computed on its own,
// without carries between bytes, so that the first flag in memory order is
// the first delimiter in either byte order.
inline size_t firstDelimiterLikeByWords(const std::uint8_t* bytes, size_t from, size_t count, bool spaceToo) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kLows = kOnes * 0x7F;
  constexpr std::uint64_t kHighs = kOnes * 0x80;
  const std::uint64_t also = spaceToo ? kOnes * ' ' : kOnes * ',';
  // 0x80 in each byte of `x` that is 0.
  const auto zeros = [](std::uint64_t x) { return ~(((x & kLows) + kLows) | x | kLows); };
  size_t i = from;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    // Below 0x20: the high bit clear, and the low seven bits plus 0x60 below 0x80.
    const std::uint64_t below = ~((word & kLows) + kOnes * 0x60) & ~word & kHighs;
    const std::uint64_t flags = below | zeros(word ^ (kOnes * ',')) | zeros(word ^ also);
    if (flags != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(flags) : std::countl_zero(flags);
      return i + static_cast<size_t>(bit) / 8;
    }
  }
  return firstDelimiterLikeByBytes(bytes, i, count, spaceToo);
}

#if defined(RANKER_HAVE_SSE2_SCAN)
// The same, sixteen bytes at a time.
inline size_t firstDelimiterLikeBySse2(const std::uint8_t* bytes, size_t from, size_t count, bool spaceToo) {
  const __m128i highestBelow = _mm_set1_epi8(0x1F);
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i also = _mm_set1_epi8(spaceToo ? ' ' : ',');
  size_t i = from;
  for (; i + 16 <= count; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i below = _mm_cmpeq_epi8(_mm_max_epu8(x, highestBelow), highestBelow);
    const __m128i hits = _mm_or_si128(below, _mm_or_si128(_mm_cmpeq_epi8(x, comma), _mm_cmpeq_epi8(x, also)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return i + static_cast<size_t>(std::countr_zero(mask));
  }
  return firstDelimiterLikeByWords(bytes, i, count, spaceToo);
}
#endif

inline size_t firstDelimiterLike(const std::uint8_t* bytes, size_t from, size_t count, bool spaceToo) {
#if defined(RANKER_HAVE_SSE2_SCAN)
  return firstDelimiterLikeBySse2(bytes, from, count, spaceToo);
#else
  return firstDelimiterLikeByWords(bytes, from, count, spaceToo);
#endif
}

// Where reading goes on after the line end whose CR stands at `cr` (an LF
// right after it goes with it), or 0 when `bytes` do not show what follows.
inline size_t afterLineEnd(std::span<const std::uint8_t> bytes, size_t cr) {
  if (cr + 1 >= bytes.size() || bytes[cr + 1] == 0x1A) return 0;
  return bytes[cr + 1] == '\n' ? cr + 2 : cr + 1;
}

}  // namespace ranker
