// One open file of the field reader: a handle and the bytes read from it and
// not yet handed out.
#pragma once

#include <array>
#include <cstdint>

namespace ranker {

// Every operating-system read asks for one block of this size.
inline constexpr std::uint16_t kReadBlockSize = 512;

struct InputChannel {
  InputChannel() = default;
  // A channel dropped without closeAll (a run left by an exception that is
  // not a run error) still gives its file back.
  ~InputChannel();
  InputChannel(const InputChannel&) = delete;
  InputChannel& operator=(const InputChannel&) = delete;

  int fileHandle = -1;  // -1 once closed
  // Usually the block last read. After readBlockAhead, the bytes that were
  // left of one block followed by the next block: never more than two blocks.
  std::array<std::uint8_t, 2 * kReadBlockSize> readBuffer{};
  std::uint16_t bufferCount = 0;     // valid bytes in readBuffer
  std::uint16_t bufferPosition = 0;  // index of the next byte to hand out
  bool endReached = false;           // the end of the data has been met; stays set
  // What a read made ahead found after the buffered bytes when it found no
  // bytes: 0 nothing, -1 the end of the file, else the errno of its failure.
  // It counts once the buffered bytes are used up.
  int outcomeAhead = 0;
};

}  // namespace ranker
