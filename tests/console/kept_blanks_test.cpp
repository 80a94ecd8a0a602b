// The forms of the kept-blank scan against the byte-at-a-time one, on every
// machine: the forms this machine does not use run here too, and a
// big-endian machine checks the word form in its own byte order.
#include "console/kept_blanks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace ranker::testing {
namespace {

// Blanks, and the bytes a carry or borrow could mistake for one: one in
// `oneIn` is such a byte, so that long stretches of blanks come too.
std::vector<std::uint8_t> blanksAndNeighbours(std::mt19937& rng, size_t size, unsigned oneIn) {
  static constexpr std::uint8_t kNear[] = {0x00, 0x1F, 0x21, 0x60, 0xA0, 0xFF, 'A', 0x7F, 0x80};
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = rng() % oneIn != 0 ? ' ' : kNear[rng() % sizeof kNear];
  return bytes;
}

TEST(KeptBlanks, EveryFormSetsTheSameBits) {
  std::mt19937 rng(5);
  for (int round = 0; round < 4000; ++round) {
    const size_t n = rng() % 255;
    const unsigned oneIn = round % 2 == 0 ? 3 : 25;
    const auto bytes = blanksAndNeighbours(rng, n + 16, oneIn);
    const auto cells = blanksAndNeighbours(rng, n + 16, oneIn);
    KeptBlanks expected;
    keptBlanksByBytes(bytes.data(), cells.data(), n, expected);
    for (size_t i = 0; i < 64 * kKeptBlankWords; ++i) {
      const bool bit = (expected[i / 64] >> (i % 64)) & 1;
      ASSERT_EQ(bit, i < n && bytes[i] == ' ' && cells[i] == ' ') << i << " of " << n;
    }
    KeptBlanks words;
    keptBlanksByWords(bytes.data(), cells.data(), n, words);
    KeptBlanks chosen;
    keptBlanks(bytes.data(), cells.data(), n, chosen);
    for (size_t w = 0; w < kKeptBlankWords; ++w) {
      ASSERT_EQ(words[w], expected[w]) << n;
      ASSERT_EQ(chosen[w], expected[w]) << n;
    }
#if defined(RANKER_HAVE_SSE2_BYTES)
    KeptBlanks sse2;
    keptBlanksBySse2(bytes.data(), cells.data(), n, sse2);
    for (size_t w = 0; w < kKeptBlankWords; ++w) ASSERT_EQ(sse2[w], expected[w]) << n;
#endif
    RunBlanks run;
    runBlanks(bytes.data(), cells.data(), n, run);
    const auto keptAt = [&](size_t i) { return ((expected[i / 64] >> (i % 64)) & 1) != 0; };
    for (size_t from = 0; from <= n; ++from) {
      if (from < n) {
        ASSERT_EQ(run.isDrawn(from), !keptAt(from));
      }
      size_t kept = from;
      while (kept < n && !keptAt(kept)) ++kept;
      size_t drawn = from;
      while (drawn < n && keptAt(drawn)) ++drawn;
      ASSERT_EQ(run.nextKept(from), kept) << from << " of " << n;
      ASSERT_EQ(run.nextDrawn(from), drawn) << from << " of " << n;
    }
    size_t afterLast = n;
    while (afterLast > 0 && keptAt(afterLast - 1)) --afterLast;
    ASSERT_EQ(run.afterLastDrawn(n), afterLast) << n;
    bool keptEight = false;
    for (size_t at = 0; at + 8 <= n; at += 8) {
      size_t kept = 0;
      while (kept < 8 && keptAt(at + kept)) ++kept;
      keptEight = keptEight || kept == 8;
    }
    // The stop bit at n may complete the 8 that hold it; that is still true.
    if (n % 8 != 7) {
      ASSERT_EQ(run.hasKeptEight(n), keptEight) << n;
    } else if (keptEight) {
      ASSERT_TRUE(run.hasKeptEight(n)) << n;
    }
  }
}

// Each byte value at each position of the bytes or of the cells, the rest
// blanks, in runs of every length up to past two SSE2 blocks.
TEST(KeptBlanks, EveryByteAtEveryPosition) {
  const auto check = [](const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& cells, size_t n) {
    KeptBlanks expected, words;
    keptBlanksByBytes(bytes.data(), cells.data(), n, expected);
    keptBlanksByWords(bytes.data(), cells.data(), n, words);
#if defined(RANKER_HAVE_SSE2_BYTES)
    KeptBlanks sse2;
    keptBlanksBySse2(bytes.data(), cells.data(), n, sse2);
#endif
    for (size_t w = 0; w < kKeptBlankWords; ++w) {
      if (words[w] != expected[w]) return false;
#if defined(RANKER_HAVE_SSE2_BYTES)
      if (sse2[w] != expected[w]) return false;
#endif
    }
    return true;
  };
  for (size_t n = 1; n <= 40; ++n) {
    for (size_t at = 0; at < n; ++at) {
      for (int value = 0; value < 256; ++value) {
        std::vector<std::uint8_t> blanks(n, ' ');
        std::vector<std::uint8_t> one = blanks;
        one[at] = static_cast<std::uint8_t>(value);
        if (!check(one, blanks, n)) FAIL() << "byte " << value << " at " << at << " of " << n;
        if (!check(blanks, one, n)) FAIL() << "cell " << value << " at " << at << " of " << n;
      }
    }
  }
}

}  // namespace
}  // namespace ranker::testing
