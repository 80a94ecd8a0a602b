// Finding where an unquoted field ends inside a block, eight bytes at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "input/input_channel.h"

namespace ranker {

// The index of the first byte from `from` on that is below 0x20, a comma or
// (when `spaceToo`) a space; `count` when there is none.
inline size_t firstDelimiterLike(const std::uint8_t* bytes, size_t from, size_t count, bool spaceToo) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const std::uint64_t also = spaceToo ? kOnes * ' ' : kOnes * ',';
  size_t i = from;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    const std::uint64_t commas = word ^ (kOnes * ',');
    const std::uint64_t others = word ^ also;
    const std::uint64_t flags =
        (((word - kOnes * 0x20) & ~word) | ((commas - kOnes) & ~commas) | ((others - kOnes) & ~others)) & kHighs;
    if (flags != 0) {
      // The first flagged byte is a true one: borrows only run upwards.
      return i + static_cast<size_t>(std::endian::native == std::endian::little ? std::countr_zero(flags)
                                                                                : std::countl_zero(flags)) / 8;
    }
  }
  while (i < count && bytes[i] >= 0x20 && bytes[i] != ',' && !(spaceToo && bytes[i] == ' ')) ++i;
  return i;
}

// Where reading goes on after the line end whose CR stands at `cr` (an LF
// right after it goes with it), or 0 when the block does not show what follows.
inline size_t afterCrInBlock(const InputChannel& ch, size_t cr) {
  if (cr + 1 >= ch.bufferCount || ch.readBuffer[cr + 1] == 0x1A) return 0;
  return ch.readBuffer[cr + 1] == '\n' ? cr + 2 : cr + 1;
}

}  // namespace ranker
