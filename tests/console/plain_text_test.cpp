// isPlainText and copyPlainText against the byte-at-a-time test, for every
// byte value at every position of texts of each length the word forms treat
// apart (under 4 bytes, 4 to 7, one or two words, more words with the last
// overlapping the one before).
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

// copyPlainText as well: the same answer, and where the text is plain its
// bytes at the destination and not one byte written around them.
TEST(PlainText, EveryByteAtEveryPosition) {
  constexpr size_t kGuard = 16;
  const std::string guard(kGuard, '#');
  // The neighbours of the layout bytes, and the same with the high bit set.
  for (int background : {0x61, 0x00, 0x08, 0x0E, 0x20, 0x88, 0x89, 0x8D, 0x8E, 0xFF}) {
    for (size_t size = 1; size <= 40; ++size) {
      std::string text(size, static_cast<char>(background));
      const std::string untouched(size + 2 * kGuard, '#');
      std::string to = untouched;
      for (size_t at = 0; at < size; ++at) {
        for (int value = 0; value < 256; ++value) {
          text[at] = static_cast<char>(value);
          const bool plain = plainByBytes(text);
          if (isPlainText(text) != plain) {
            FAIL() << value << " at " << at << " of " << size << " among " << background;
          }
          to = untouched;
          if (copyPlainText(to.data() + kGuard, text) != plain) {
            FAIL() << "copy: " << value << " at " << at << " of " << size << " among " << background;
          }
          const std::string_view written(to);
          if (plain && (written.substr(kGuard, size) != text || written.substr(0, kGuard) != guard ||
                        written.substr(kGuard + size) != guard)) {
            FAIL() << "copied: " << value << " at " << at << " of " << size << " among " << background;
          }
        }
        text[at] = static_cast<char>(background);
      }
    }
  }
  EXPECT_TRUE(isPlainText(""));
  std::string to = "#";
  EXPECT_TRUE(copyPlainText(to.data(), ""));
  EXPECT_EQ(to, "#");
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
