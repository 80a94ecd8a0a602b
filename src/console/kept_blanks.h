// Which bytes of a run shown on a line fall as blanks on cells that are
// blank already: those the terminal need not be sent. One bit a byte, bit
// i % 64 of word i / 64 for byte i. Three forms that give the same bits: a
// byte at a time, eight bytes in a word (either byte order), and sixteen at
// once with SSE2 where the target has it. keptBlanks takes the fastest the
// target has; tests compare all of them everywhere.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RANKER_HAVE_SSE2_KEPT_BLANKS 1
#endif

namespace ranker {

// A line holds at most 255 cells.
inline constexpr size_t kKeptBlankWords = 4;
using KeptBlanks = std::uint64_t[kKeptBlankWords];

namespace kept_blanks_detail {

inline void clear(KeptBlanks kept) {
  for (std::uint64_t& word : std::span(kept, kKeptBlankWords)) word = 0;
}

// Adds the bits of bytes [from, n) to the cleared ones there.
inline void addByBytes(const std::uint8_t* bytes, const std::uint8_t* cells, size_t from, size_t n, KeptBlanks kept) {
  for (size_t i = from; i < n; ++i) {
    if (bytes[i] == ' ' && cells[i] == ' ') kept[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

}  // namespace kept_blanks_detail

// All bits of [0, n) set as the bytes and cells give them, the rest 0.
// REQUIRES: n <= 64 * kKeptBlankWords.
inline void keptBlanksByBytes(const std::uint8_t* bytes, const std::uint8_t* cells, size_t n, KeptBlanks kept) {
  kept_blanks_detail::clear(kept);
  kept_blanks_detail::addByBytes(bytes, cells, 0, n, kept);
}

// Eight at a time: each byte's flag on its own, without carries between
// bytes, and gathered into eight bits in memory order.
inline void keptBlanksByWords(const std::uint8_t* bytes, const std::uint8_t* cells, size_t n, KeptBlanks kept) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kLows = kOnes * 0x7F;
  constexpr std::uint64_t kSpaces = kOnes * ' ';
  // 0x80 in each byte of `x` that is 0.
  const auto zeros = [](std::uint64_t x) { return ~(((x & kLows) + kLows) | x | kLows); };
  const auto load = [](const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;  // the first byte in the lowest
  };
  kept_blanks_detail::clear(kept);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t flags = zeros(load(bytes + i) ^ kSpaces) & zeros(load(cells + i) ^ kSpaces);
    // Byte k's 0x01 lands on bit 56 + k alone: the products do not overlap.
    const std::uint64_t eight = ((flags >> 7) * 0x0102040810204080u) >> 56;
    kept[i / 64] |= eight << (i % 64);
  }
  kept_blanks_detail::addByBytes(bytes, cells, i, n, kept);
}

#if defined(RANKER_HAVE_SSE2_KEPT_BLANKS)
inline void keptBlanksBySse2(const std::uint8_t* bytes, const std::uint8_t* cells, size_t n, KeptBlanks kept) {
  const __m128i spaces = _mm_set1_epi8(' ');
  kept_blanks_detail::clear(kept);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(b, spaces), _mm_cmpeq_epi8(c, spaces));
    kept[i / 64] |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(both))) << (i % 64);
  }
  kept_blanks_detail::addByBytes(bytes, cells, i, n, kept);
}
#endif

inline void keptBlanks(const std::uint8_t* bytes, const std::uint8_t* cells, size_t n, KeptBlanks kept) {
#if defined(RANKER_HAVE_SSE2_KEPT_BLANKS)
  keptBlanksBySse2(bytes, cells, n, kept);
#else
  keptBlanksByWords(bytes, cells, n, kept);
#endif
}

// The first index in [from, n) whose bit is `value`, or n.
inline size_t nextWithBit(const KeptBlanks kept, size_t from, size_t n, bool value) {
  while (from < n) {
    std::uint64_t word = kept[from / 64];
    if (!value) word = ~word;
    word &= ~std::uint64_t{0} << (from % 64);
    if (word != 0) {
      const size_t at = from / 64 * 64 + static_cast<size_t>(std::countr_zero(word));
      return at < n ? at : n;
    }
    from = from / 64 * 64 + 64;
  }
  return n;
}

}  // namespace ranker
