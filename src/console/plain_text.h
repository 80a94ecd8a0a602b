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

// Whether any byte of the two words lies in 0x09-0x0D: one sixteen-byte
// test where the target has SSE2.
[[gnu::always_inline]] inline bool hasLayoutByte(std::uint64_t first, std::uint64_t second) {
#if defined(RANKER_HAVE_SSE2_BYTES)
  const __m128i both = _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
  return byte_words::sse2::flagBits(byte_words::sse2::bytesBetween(both, 0x09, 0x0D)) != 0;
#else
  return (layoutBytes(first) | layoutBytes(second)) != 0;
#endif
}

// The words at `at` and `next` of `from`, stored at the same places of `to`
// with kCopy; whether both are plain.
template <bool kCopy>
[[gnu::always_inline]] inline bool plainPair(char* to, const char* from, size_t at, size_t next) {
  const std::uint64_t first = byte_words::loadWord(from + at);
  const std::uint64_t second = byte_words::loadWord(from + next);
  if constexpr (kCopy) {
    std::memcpy(to + at, &first, 8);
    std::memcpy(to + next, &second, 8);
  }
  return !hasLayoutByte(first, second);
}

// Walks `n` bytes from `from` and says whether none is a layout byte; with
// kCopy it also stores what it loads at `to`, so that a text is tested and
// copied in one pass. Texts of 8 bytes or more go as whole words, two at a
// time, the last two overlapping those before; shorter ones as one word of
// their bytes (of 1 to 3 bytes: the first, the middle and the last, which
// may be the same byte). REQUIRES with kCopy: room for n bytes at `to`,
// apart from the text.
template <bool kCopy>
[[gnu::always_inline]] inline bool plainWords(char* to, const char* from, size_t n) {
  if (n >= 8) {
    if (n <= 16) return plainPair<kCopy>(to, from, 0, n - 8);
    for (size_t i = 0;; i += 16) {
      if (i > n - 16) i = n - 16;
      if (!plainPair<kCopy>(to, from, i, i + 8)) return false;
      if (i == n - 16) return true;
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
  } else if (n > 0) {
    const char first = from[0], middle = from[n / 2], last = from[n - 1];
    if constexpr (kCopy) {
      to[0] = first;
      to[n / 2] = middle;
      to[n - 1] = last;
    }
    word = static_cast<std::uint8_t>(first) | std::uint32_t{static_cast<std::uint8_t>(middle)} << 8 |
           std::uint32_t{static_cast<std::uint8_t>(last)} << 16;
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
