// isPlainText against the byte-at-a-time test, for every byte value at every
// position of texts of each length the word forms treat apart (under 4 bytes,
// 4 to 7, whole words and the overlapping last word).
#include "console/plain_text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ranker::testing
