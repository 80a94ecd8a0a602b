// The word-at-a-time scans against their byte-at-a-time forms, on every
// machine: the forms this machine does not use run here too, so that each
// is checked wherever the tests run, and a big-endian machine checks the
// word forms in its own byte order.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "input/delimiter_scan.h"

namespace ranker::testing {
namespace {

// Bytes near the ones the scans look for, so that every flag is met often:
// control bytes, the delimiters, digits, high bytes and their neighbours.
std::vector<std::uint8_t> trickyBytes(std::mt19937& rng, size_t size) {
  static constexpr std::uint8_t kNear[] = {0x00, 0x01, 0x0D, 0x1A, 0x1F, 0x20, 0x21, ',',  '"',  '-',  '.',  '/',  '0',
                                           '5',  '9',  ':',  'A',  0x7F, 0x80, 0x9F, 0xA0, 0xAC, 0xB0, 0xFF, 0xE0, '+'};
  std::vector<std::uint8_t> bytes(size);
  std::uniform_int_distribution<int> pick(0, 99);
  for (auto& b : bytes) {
    const int r = pick(rng);
    // Mostly runs of plain letters and digits, which the scans skip in whole words.
    b = r < 60   ? static_cast<std::uint8_t>('a' + r % 26)
        : r < 80 ? static_cast<std::uint8_t>('0' + r % 10)
                 : kNear[r % sizeof kNear];
  }
  return bytes;
}

// Every form of a scan finds the first byte of its set that `has` finds,
// in `bytes` followed as in a block by a 0 and bytes a scan may read past
// it, whose values (here the first of `bytes` again) must not matter.
template <class Set>
void expectEveryFormAlike(std::vector<std::uint8_t> bytes, size_t from, Set set, const char* what) {
  const size_t size = bytes.size();
  bytes.push_back(0);
  for (size_t i = 0; i < kScanReadsPast; ++i) bytes.push_back(i < size ? bytes[i] : ',');
  const std::uint8_t* at = bytes.data() + from;
  size_t expected = 0;
  while (from + expected < size && !set.has(at[expected])) ++expected;
  ASSERT_EQ(firstOfByBytes(at, set), expected) << what;
  ASSERT_EQ(firstOfByWords(at, set), expected) << what;
#if defined(RANKER_HAVE_SSE2_BYTES)
  ASSERT_EQ(firstOfBySse2(at, set), expected) << what;
#endif
  ASSERT_EQ(firstOf(at, set), expected) << what;
}

TEST(WordScans, EveryFormOfEachScanFindsTheSameByte) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const std::vector<std::uint8_t> bytes = trickyBytes(rng, 1 + rng() % 80);
    for (size_t from = 0; from <= bytes.size(); ++from) {
      expectEveryFormAlike(bytes, from, UnquotedEnds{false}, "a string field");
      expectEveryFormAlike(bytes, from, UnquotedEnds{true}, "a numeric field");
      expectEveryFormAlike(bytes, from, QuotedEnds{}, "inside quotation marks");
    }
  }
}

// Each byte value in each place of a word (and of a 16-byte block): a borrow
// or a carry between the bytes would flag a byte that is no delimiter.
TEST(WordScans, TheWordScanFlagsEachByteOnItsOwn) {
  for (int value = 0; value < 256; ++value) {
    for (int neighbour : {0x00, 0x1F, 0x20, 0x2C, 0x7F, 0x80, 0xFF}) {
      for (size_t at = 0; at < 16; ++at) {
        std::vector<std::uint8_t> bytes(16, static_cast<std::uint8_t>(neighbour));
        bytes[at] = static_cast<std::uint8_t>(value);
        const std::string where =
            std::to_string(value) + " at " + std::to_string(at) + " among " + std::to_string(neighbour);
        expectEveryFormAlike(bytes, 0, UnquotedEnds{false}, where.c_str());
        expectEveryFormAlike(bytes, 0, UnquotedEnds{true}, where.c_str());
        expectEveryFormAlike(bytes, 0, QuotedEnds{}, where.c_str());
      }
    }
  }
}

}  // namespace
}  // namespace ranker::testing
