// isPlainText against the byte-at-a-time test, for every byte value at every
// position of texts of each length the word forms treat apart (under 4 bytes,
// 4 to 7, whole words and the overlapping last word).
#include "console/plain_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ranker::testing {
namespace {

bool plainByBytes(std::string_view text) {
  for (char c : text) {
    if (c >= 0x09 && c <= 0x0D) return false;
  }
  return true;
}

TEST(PlainText, EveryByteAtEveryPosition) {
  // The neighbours of the layout bytes, and the same with the high bit set.
  for (int background : {0x61, 0x00, 0x08, 0x0E, 0x20, 0x88, 0x89, 0x8D, 0x8E, 0xFF}) {
    for (size_t size = 1; size <= 24; ++size) {
      for (size_t at = 0; at < size; ++at) {
        for (int value = 0; value < 256; ++value) {
          std::string text(size, static_cast<char>(background));
          text[at] = static_cast<char>(value);
          if (isPlainText(text) != plainByBytes(text)) {
            FAIL() << value << " at " << at << " of " << size << " among " << background;
          }
        }
      }
    }
  }
  EXPECT_TRUE(isPlainText(""));
  static_assert(isPlainText("General") && !isPlainText("a\tb"));
}

// The ladder's texts are checked at compile time (report_rows.cpp): the
// test there must be the one of run time, for every byte value.
TEST(PlainText, AtCompileTimeAsAtRunTime) {
  static constexpr std::array<bool, 256> kAtCompileTime = [] {
    std::array<bool, 256> plain{};
    for (int value = 0; value < 256; ++value) {
      const char text[3] = {'a', static_cast<char>(value), 'b'};
      plain[static_cast<size_t>(value)] = isPlainText(std::string_view(text, 3));
    }
    return plain;
  }();
  for (int value = 0; value < 256; ++value) {
    const std::string text = {'a', static_cast<char>(value), 'b'};
    EXPECT_EQ(kAtCompileTime[static_cast<size_t>(value)], isPlainText(text)) << value;
    EXPECT_EQ(isPlainText(text), plainByBytes(text)) << value;
  }
}

}  // namespace
}  // namespace ranker::testing
