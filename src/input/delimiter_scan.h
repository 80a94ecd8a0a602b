// Finding where a stretch of a field ends inside a block: the first byte of
// a set, which the block's 0 after its bytes always is (see InputChannel).
// For an unquoted field the set is every byte below 0x20, the comma and (in
// a numeric field) the space; for the inside of a quoted field the
// quotation mark, NUL and the end mark 0x1A. Three forms that give the same
// index: a byte at a time, eight bytes in a word (either byte order), and
// sixteen at once with SSE2 where the target has it. firstOf takes the
// fastest the target has; tests compare all of them everywhere.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes/byte_words.h"

namespace ranker {

// The sets, each as a byte test, a word test and an SSE2 test that agree.
struct UnquotedEnds {
  bool spaceToo;  // a numeric field's

  bool has(std::uint8_t byte) const { return byte < 0x20 || byte == ',' || (spaceToo && byte == ' '); }
  std::uint64_t flags(std::uint64_t word) const {
    using namespace byte_words;
    return bytesBelow(word, 0x20) | bytesEqualTo(word, ',') | bytesEqualTo(word, spaceToo ? ' ' : ',');
  }
#if defined(RANKER_HAVE_SSE2_BYTES)
  __m128i flags(__m128i x) const {
    using namespace byte_words::sse2;
    return _mm_or_si128(bytesBelow(x, 0x20), _mm_or_si128(bytesEqualTo(x, ','), bytesEqualTo(x, spaceToo ? ' ' : ',')));
  }
#endif
};

struct QuotedEnds {
  bool has(std::uint8_t byte) const { return byte == '"' || byte == 0 || byte == 0x1A; }
  std::uint64_t flags(std::uint64_t word) const {
    using namespace byte_words;
    return bytesEqualTo(word, '"') | zeroBytes(word) | bytesEqualTo(word, 0x1A);
  }
#if defined(RANKER_HAVE_SSE2_BYTES)
  __m128i flags(__m128i x) const {
    using namespace byte_words::sse2;
    return _mm_or_si128(bytesEqualTo(x, '"'), _mm_or_si128(bytesEqualTo(x, 0), bytesEqualTo(x, 0x1A)));
  }
#endif
};

// How far past the byte it stops at a scan may read: a scan reads whole
// words or blocks of sixteen, and stops at the first that holds a byte of
// its set.
inline constexpr size_t kScanReadsPast = 15;

// The index of the first byte of `set` from `bytes` on. REQUIRES: there is
// one, and the kScanReadsPast bytes after it may be read (their values do
// not matter).
template <class Set>
size_t firstOfByBytes(const std::uint8_t* bytes, Set set) {
  size_t i = 0;
  while (!set.has(bytes[i])) ++i;
  return i;
}

// The same, eight bytes at a time.
template <class Set>
[[gnu::always_inline]] inline size_t firstOfByWords(const std::uint8_t* bytes, Set set) {
  static_assert(kScanReadsPast >= sizeof(std::uint64_t) - 1);
  using namespace byte_words;
  for (size_t i = 0;; i += 8) {
    const std::uint64_t flags = set.flags(loadWord(bytes + i));
    if (flags != 0) return i + firstFlagged(flags);
  }
}

#if defined(RANKER_HAVE_SSE2_BYTES)
// The same, sixteen bytes at a time.
template <class Set>
[[gnu::always_inline]] inline size_t firstOfBySse2(const std::uint8_t* bytes, Set set) {
  using namespace byte_words::sse2;
  static_assert(kScanReadsPast >= sizeof(__m128i) - 1);
  for (size_t i = 0;; i += 16) {
    const unsigned mask = flagBits(set.flags(load(bytes + i)));
    if (mask != 0) return i + static_cast<size_t>(std::countr_zero(mask));
  }
}
#endif

template <class Set>
[[gnu::always_inline]] inline size_t firstOf(const std::uint8_t* bytes, Set set) {
#if defined(RANKER_HAVE_SSE2_BYTES)
  return firstOfBySse2(bytes, set);
#else
  return firstOfByWords(bytes, set);
#endif
}

}  // namespace ranker
