// Which texts the printer writes to redirected output unchanged, one
// position per byte: those without the layout bytes 0x09-0x0D.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "bytes/byte_words.h"

namespace ranker {

// The bytes of the word that lie in 0x09-0x0D, flagged (byte_words.h).
constexpr std::uint64_t layoutBytes(std::uint64_t word) { return byte_words::bytesBetween(word, 0x09, 0x0D); }
// Whether any byte of the word lies in 0x09-0x0D.
constexpr bool hasLayoutByte(std::uint64_t word) { return layoutBytes(word) != 0; }

// Walks `n` bytes from `from` a word at a time and says whether none is a
// layout byte; with kCopy it also stores each word it loads at `to`, so that
// a text is tested and copied in one pass. Texts of 8 bytes or more go as
// whole words, the last one overlapping the one before; shorter ones as one
// word of their bytes. REQUIRES with kCopy: room for n bytes at `to`, apart
// from the text.
template <bool kCopy>
[[gnu::always_inline]] inline bool plainWords(char* to, const char* from, size_t n) {
  if (n >= 8) {
    if (n <= 16) {
      const std::uint64_t head = byte_words::loadWord(from);
      const std::uint64_t tail = byte_words::loadWord(from + n - 8);
      if constexpr (kCopy) {
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
      }
      return (layoutBytes(head) | layoutBytes(tail)) == 0;
    }
    for (size_t i = 0;; i += 8) {
      if (i > n - 8) i = n - 8;
      const std::uint64_t word = byte_words::loadWord(from + i);
      if constexpr (kCopy) std::memcpy(to + i, &word, 8);
      if (hasLayoutByte(word)) return false;
      if (i == n - 8) return true;
    }
  }
  std::uint64_t word = 0;  // a zero byte is plain
  if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    if constexpr (kCopy) {
      std::memcpy(to, &head, 4);
      std::memcpy(to + n - 4, &tail, 4);
    }
    word = head | (std::uint64_t{tail} << 32);
  } else {
    for (size_t i = 0; i < n; ++i) {
      if constexpr (kCopy) to[i] = from[i];
      word |= std::uint64_t{static_cast<std::uint8_t>(from[i])} << (8 * i);
    }
  }
  return !hasLayoutByte(word);
}

// Whether `text` has no layout byte, looked at eight bytes at a time (one
// at a time in a constant expression).
[[gnu::always_inline]] constexpr bool isPlainText(std::string_view text) {
  if (std::is_constant_evaluated()) {
    for (char c : text) {
      if (hasLayoutByte(static_cast<std::uint8_t>(c))) return false;
    }
    return true;
  }
  return plainWords<false>(nullptr, text.data(), text.size());
}

// Copies `text` to `to` and says whether it is plain (isPlainText), each
// byte loaded once for both. When it is not, the bytes at `to` are
// unspecified. REQUIRES: room for text.size() bytes at `to`, apart from the text.
//   copyPlainText(to, "Alice") -> true; copyPlainText(to, "Al\tice") -> false
[[gnu::always_inline]] inline bool copyPlainText(char* to, std::string_view text) {
  return plainWords<true>(to, text.data(), text.size());
}

}  // namespace ranker
