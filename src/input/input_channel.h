// One open file of the field reader: a handle and the 512-byte block last read.
#pragma once

#include <array>
#include <cstdint>

namespace ranker {

inline constexpr std::uint16_t kReadBlockSize = 512;

struct InputChannel {
  int fileHandle = -1;
  std::array<std::uint8_t, kReadBlockSize> readBuffer{};
  std::uint16_t bufferCount = 0;     // valid bytes in readBuffer
  std::uint16_t bufferPosition = 0;  // index of the next byte to hand out
  bool endReached = false;           // the end of the data has been met; stays set
};

}  // namespace ranker
