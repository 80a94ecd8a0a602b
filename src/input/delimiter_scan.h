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

#include "bytes/byte_words.h"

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

// The same, eight bytes at a time.
inline size_t firstDelimiterLikeByWords(const std::uint8_t* bytes, size_t from, size_t count, bool spaceToo) {
  using namespace byte_words;
  const std::uint8_t also = spaceToo ? ' ' : ',';
  size_t i = from;
  for (; i + 8 <= count; i += 8) {
    const std::uint64_t word = loadWord(bytes + i);
    const std::uint64_t flags = bytesBelow(word, 0x20) | bytesEqualTo(word, ',') | bytesEqualTo(word, also);
    if (flags != 0) return i + firstFlagged(flags);
  }
  return firstDelimiterLikeByBytes(bytes, i, count, spaceToo);
}

#if defined(RANKER_HAVE_SSE2_BYTES)
// The same, sixteen bytes at a time.
inline size_t firstDelimiterLikeBySse2(const std::uint8_t* bytes, size_t from, size_t count, bool spaceToo) {
  using namespace byte_words::sse2;
  const std::uint8_t also = spaceToo ? ' ' : ',';
  size_t i = from;
  for (; i + 16 <= count; i += 16) {
    const __m128i x = load(bytes + i);
    const unsigned mask =
        flagBits(_mm_or_si128(bytesBelow(x, 0x20), _mm_or_si128(bytesEqualTo(x, ','), bytesEqualTo(x, also))));
    if (mask != 0) return i + static_cast<size_t>(std::countr_zero(mask));
  }
  return firstDelimiterLikeByWords(bytes, i, count, spaceToo);
}
#endif

inline size_t firstDelimiterLike(const std::uint8_t* bytes, size_t from, size_t count, bool spaceToo) {
#if defined(RANKER_HAVE_SSE2_BYTES)
  return firstDelimiterLikeBySse2(bytes, from, count, spaceToo);
#else
  return firstDelimiterLikeByWords(bytes, from, count, spaceToo);
#endif
}

}  // namespace ranker
