// Which texts the printer writes to redirected output unchanged, one
// position per byte: those without the layout bytes 0x09-0x0D.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace ranker {

// Whether any byte of the word lies in 0x09-0x0D. Each byte is tested on its
// own (nothing carries between bytes): below 0x80, and 9 <= low 7 bits <= 13.
constexpr bool hasLayoutByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t low = word & (kOnes * 0x7F);
  return (((kOnes * (127 + 14) - low) & ~word & (low + kOnes * (127 - 8))) & (kOnes * 0x80)) != 0;
}

// Whether `text` has no layout byte, looked at eight bytes at a time (one
// at a time in a constant expression).
constexpr bool isPlainText(std::string_view text) {
  if (std::is_constant_evaluated()) {
    for (char c : text) {
      if (c >= 0x09 && c <= 0x0D) return false;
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
      std::memcpy(&word, bytes + i, sizeof word);
      if (hasLayoutByte(word)) return false;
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
