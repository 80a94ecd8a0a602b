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

#include "bytes/byte_words.h"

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

// Adds the sixteen bits of `bits` from bit `start` on.
inline void addBits(std::uint64_t bits, size_t start, KeptBlanks kept) {
  kept[start / 64] |= bits << (start % 64);
  if (start % 64 > 48) kept[start / 64 + 1] |= bits >> (64 - start % 64);
}

}  // namespace kept_blanks_detail

// All bits of [0, n) set as the bytes and cells give them, the rest 0.
// REQUIRES: n <= 64 * kKeptBlankWords.
inline void keptBlanksByBytes(const std::uint8_t* bytes, const std::uint8_t* cells, size_t n, KeptBlanks kept) {
  kept_blanks_detail::clear(kept);
  kept_blanks_detail::addByBytes(bytes, cells, 0, n, kept);
}

// Eight at a time.
inline void keptBlanksByWords(const std::uint8_t* bytes, const std::uint8_t* cells, size_t n, KeptBlanks kept) {
  using namespace byte_words;
  kept_blanks_detail::clear(kept);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t flags =
        bytesEqualTo(loadWordFirstLowest(bytes + i), ' ') & bytesEqualTo(loadWordFirstLowest(cells + i), ' ');
    kept[i / 64] |= std::uint64_t{flagBits(flags)} << (i % 64);
  }
  kept_blanks_detail::addByBytes(bytes, cells, i, n, kept);
}

#if defined(RANKER_HAVE_SSE2_BYTES)
inline void keptBlanksBySse2(const std::uint8_t* bytes, const std::uint8_t* cells, size_t n, KeptBlanks kept) {
  using namespace byte_words::sse2;
  // The sixteen bits of the bytes from `at` on.
  const auto sixteen = [&](size_t at) -> std::uint64_t {
    return flagBits(_mm_and_si128(bytesEqualTo(load(bytes + at), ' '), bytesEqualTo(load(cells + at), ' ')));
  };
  kept_blanks_detail::clear(kept);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) kept[i / 64] |= sixteen(i) << (i % 64);
  if (i < n && n >= 16) {
    // The last sixteen, overlapping bytes whose bits are set already.
    kept_blanks_detail::addBits(sixteen(n - 16), n - 16, kept);
    return;
  }
  kept_blanks_detail::addByBytes(bytes, cells, i, n, kept);
}
#endif

inline void keptBlanks(const std::uint8_t* bytes, const std::uint8_t* cells, size_t n, KeptBlanks kept) {
#if defined(RANKER_HAVE_SSE2_BYTES)
  keptBlanksBySse2(bytes, cells, n, kept);
#else
  keptBlanksByWords(bytes, cells, n, kept);
#endif
}

// The kept and the drawn bytes of a run of n bytes, each with a stop bit at
// n, so that a search from any index up to n ends there at the latest.
struct RunBlanks {
  KeptBlanks kept;
  KeptBlanks drawn;

  bool isDrawn(size_t i) const { return ((drawn[i / 64] >> (i % 64)) & 1) != 0; }
  // Whether 8 bytes from an index that is a multiple of 8 are all kept
  // blanks, as some are in every stretch of more than 14.
  bool hasKeptEight(size_t n) const {
    for (size_t w = 0; w <= n / 64; ++w) {
      if (byte_words::bytesEqualTo(kept[w], 0xFF) != 0) return true;
    }
    return false;
  }
  // 1 more than the last drawn byte's index before n, or 0 when none is.
  size_t afterLastDrawn(size_t n) const {
    const size_t last = n / 64;
    std::uint64_t word = drawn[last] & ((std::uint64_t{1} << (n % 64)) - 1);  // without the stop bit
    for (size_t w = last;; word = drawn[--w]) {
      if (word != 0) return 64 * w + 64 - static_cast<size_t>(std::countl_zero(word));
      if (w == 0) return 0;
    }
  }
  size_t nextKept(size_t from) const { return nextSet(kept, from); }
  size_t nextDrawn(size_t from) const { return nextSet(drawn, from); }

 private:
  static size_t nextSet(const KeptBlanks mask, size_t from) {
    size_t w = from / 64;
    std::uint64_t word = mask[w] & (~std::uint64_t{0} << (from % 64));
    while (word == 0) word = mask[++w];
    return w * 64 + static_cast<size_t>(std::countr_zero(word));
  }
};

// REQUIRES: n < 64 * kKeptBlankWords.
inline void runBlanks(const std::uint8_t* bytes, const std::uint8_t* cells, size_t n, RunBlanks& run) {
  keptBlanks(bytes, cells, n, run.kept);
  // The words past the stop bit's are never searched.
  const size_t last = n / 64;
  for (size_t w = 0; w < last; ++w) run.drawn[w] = ~run.kept[w];
  run.drawn[last] = ~run.kept[last] & ((std::uint64_t{1} << (n % 64)) - 1);
  const std::uint64_t stop = std::uint64_t{1} << (n % 64);
  run.kept[last] |= stop;
  run.drawn[last] |= stop;
}

}  // namespace ranker
