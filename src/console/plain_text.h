// Which texts the printer writes to redirected output unchanged, one
// position per byte: those without the layout bytes 0x09-0x0D.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "bytes/byte_words.h"

namespace ranker {

// Whether any byte of the word lies in 0x09-0x0D.
constexpr bool hasLayoutByte(std::uint64_t word) { return byte_words::bytesBetween(word, 0x09, 0x0D) != 0; }

// Whether `text` has no layout byte, looked at eight bytes at a time (one
// at a time in a constant expression).
[[gnu::always_inline]] constexpr bool isPlainText(std::string_view text) {
  if (std::is_constant_evaluated()) {
    for (char c : text) {
      if (hasLayoutByte(static_cast<std::uint8_t>(c))) return false;
    }
    return true;
  }
  const char* bytes = text.data();
  const size_t size = text.size();
  std::uint64_t word = 0;  // a zero byte is plain
  if (size >= 8) {
    // Whole words, the last one overlapping the one before.
    for (size_t i = 0;; i += 8) {
      if (i > size - 8) i = size - 8;
      if (hasLayoutByte(byte_words::loadWord(bytes + i))) return false;
      if (i == size - 8) return true;
    }
  }
  if (size >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, bytes, 4);
    std::memcpy(&tail, bytes + size - 4, 4);
    word = head | (std::uint64_t{tail} << 32);
  } else {
    for (size_t i = 0; i < size; ++i) word |= std::uint64_t{static_cast<std::uint8_t>(bytes[i])} << (8 * i);
  }
  return !hasLayoutByte(word);
}

}  // namespace ranker
