// Each word-at-a-time byte test against the same test a byte at a time: every
// byte value at every position of a word, among other bytes, so that a carry
// or a borrow between bytes, or a changed constant, flags a wrong byte. The
// SSE2 forms run wherever the target has them.
#include "bytes/byte_words.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

namespace ranker::testing {
namespace {

using namespace byte_words;

// Bytes around the edges of the tests: 0, the ends of the ranges tested, the
// high bit alone and with them.
std::vector<int> neighbours(std::initializer_list<int> edges) {
  std::vector<int> bytes = {0x00, 0x01, 0x20, 0x2C, 0x7E, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
  for (int e : edges) {
    for (int b : {e - 1, e, e + 1}) {
      if (b >= 0 && b <= 0x7F) {
        bytes.push_back(b);
        bytes.push_back(b | 0x80);
      }
    }
  }
  return bytes;
}

// `test` on words of eight bytes of `background` with `value` at each
// position, against `passes` byte by byte: 0x80 exactly in the bytes that pass.
void checkWordTest(const std::function<std::uint64_t(std::uint64_t)>& test, const std::function<bool(int)>& passes,
                   const std::vector<int>& backgrounds, const char* name) {
  for (int background : backgrounds) {
    for (int value = 0; value < 256; ++value) {
      for (size_t at = 0; at < 8; ++at) {
        std::array<std::uint8_t, 8> bytes;
        bytes.fill(static_cast<std::uint8_t>(background));
        bytes[at] = static_cast<std::uint8_t>(value);
        std::array<std::uint8_t, 8> flags;
        const std::uint64_t word = test(loadWord(bytes.data()));
        std::memcpy(flags.data(), &word, sizeof word);
        for (size_t k = 0; k < 8; ++k) {
          if (flags[k] != (passes(bytes[k]) ? 0x80 : 0x00)) {
            FAIL() << name << ": " << value << " at " << at << " among " << background << ", byte " << k;
          }
        }
      }
    }
  }
}

TEST(ByteWords, ZeroBytesAndBytesEqualTo) {
  checkWordTest(
      zeroBytes, [](int b) { return b == 0; }, neighbours({}), "zeroBytes");
  for (int byte = 0; byte < 256; ++byte) {
    const auto target = static_cast<std::uint8_t>(byte);
    checkWordTest([&](std::uint64_t w) { return bytesEqualTo(w, target); }, [&](int b) { return b == byte; },
                  {byte ^ 0x01, byte ^ 0x80, byte ^ 0xFF, 0x00, 0xFF}, "bytesEqualTo");
  }
}

TEST(ByteWords, BytesBelowEveryBound) {
  for (int bound = 1; bound <= 0x80; ++bound) {
    const auto b8 = static_cast<std::uint8_t>(bound);
    checkWordTest([&](std::uint64_t w) { return bytesBelow(w, b8); }, [&](int b) { return b < bound; },
                  neighbours({bound}), "bytesBelow");
  }
}

TEST(ByteWords, BytesBetween) {
  const int edges[] = {0x00, 0x01, 0x08, 0x09, 0x0D, 0x0E, 0x1F, 0x20, 0x40, 0x7E, 0x7F};
  for (int low : edges) {
    for (int high : edges) {
      if (high < low) continue;
      const auto l8 = static_cast<std::uint8_t>(low);
      const auto h8 = static_cast<std::uint8_t>(high);
      checkWordTest([&](std::uint64_t w) { return bytesBetween(w, l8, h8); },
                    [&](int b) { return b >= low && b <= high; }, neighbours({low, high}), "bytesBetween");
    }
  }
}

// Flags in memory order: gathered bit k is byte k's, and the first flagged
// byte is the first set in memory.
TEST(ByteWords, FlagBitsAndFirstFlaggedFollowMemoryOrder) {
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    std::array<std::uint8_t, 8> bytes{};
    for (size_t k = 0; k < 8; ++k) bytes[k] = (pattern >> k) & 1 ? 0x80 : 0x00;
    ASSERT_EQ(flagBits(loadWordFirstLowest(bytes.data())), pattern);
    if (pattern != 0) {
      ASSERT_EQ(firstFlagged(loadWord(bytes.data())), static_cast<size_t>(std::countr_zero(pattern))) << pattern;
    }
  }
}

#if defined(RANKER_HAVE_SSE2_BYTES)
// The same for the sixteen bytes of an SSE2 register, by its flag bits.
template <class Sse2Test>
void checkSse2Test(const Sse2Test& test, const std::function<bool(int)>& passes, const std::vector<int>& backgrounds,
                   const char* name) {
  for (int background : backgrounds) {
    for (int value = 0; value < 256; ++value) {
      for (size_t at = 0; at < 16; ++at) {
        std::array<std::uint8_t, 16> bytes;
        bytes.fill(static_cast<std::uint8_t>(background));
        bytes[at] = static_cast<std::uint8_t>(value);
        const __m128i flags = test(sse2::load(bytes.data()));
        std::array<std::uint8_t, 16> flagBytes;
        std::memcpy(flagBytes.data(), &flags, sizeof flags);
        unsigned expected = 0;
        for (size_t k = 0; k < 16; ++k) {
          if (flagBytes[k] != (passes(bytes[k]) ? 0xFF : 0x00)) {
            FAIL() << name << ": " << value << " at " << at << " among " << background << ", byte " << k;
          }
          if (passes(bytes[k])) expected |= 1u << k;
        }
        if (sse2::flagBits(flags) != expected) FAIL() << name << ": flag bits of " << value << " at " << at;
      }
    }
  }
}

TEST(ByteWords, Sse2Tests) {
  for (int byte : {0x00, 0x20, 0x2C, 0x7F, 0x80, 0xFF}) {
    const auto target = static_cast<std::uint8_t>(byte);
    checkSse2Test([&](__m128i x) { return sse2::bytesEqualTo(x, target); }, [&](int b) { return b == byte; },
                  neighbours({byte & 0x7F}), "sse2::bytesEqualTo");
  }
  for (int bound = 1; bound <= 0xFF; ++bound) {
    const auto b8 = static_cast<std::uint8_t>(bound);
    checkSse2Test([&](__m128i x) { return sse2::bytesBelow(x, b8); }, [&](int b) { return b < bound; },
                  {bound - 1, bound, bound ^ 0x80, 0x00, 0xFF}, "sse2::bytesBelow");
  }
  const int edges[] = {0x01, 0x08, 0x09, 0x0D, 0x1F, 0x20, 0x40, 0x7E};
  for (int low : edges) {
    for (int high : edges) {
      if (high < low) continue;
      const auto l8 = static_cast<std::uint8_t>(low);
      const auto h8 = static_cast<std::uint8_t>(high);
      checkSse2Test([&](__m128i x) { return sse2::bytesBetween(x, l8, h8); },
                    [&](int b) { return b >= low && b <= high; }, neighbours({low, high}), "sse2::bytesBetween");
    }
  }
}
#endif

}  // namespace
}  // namespace ranker::testing
