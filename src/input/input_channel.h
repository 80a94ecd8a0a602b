// One open file of the field reader: its handle and the bytes read from it
// and not yet handed out. Only the reader's own code uses it.
//
// The buffer holds the block last read. Bytes are handed out from the front
// (nextByte, consume); the end of the data, once met, stays met.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "input/delimiter_scan.h"
#include "input/file_identity.h"
#include "platform/files.h"

namespace ranker {

// Every operating-system read asks for one block of this size.
inline constexpr std::uint16_t kReadBlockSize = 512;
// What nextByte gives when no data is left.
inline constexpr int kEndOfData = -1;

class InputChannel {
 public:
  InputChannel() = default;
  explicit InputChannel(platform::FileHandle fileHandle) : fileHandle_(fileHandle) {}
  // A channel dropped without close (a run left by an exception that is not
  // a run error) still gives its file back.
  ~InputChannel();
  InputChannel(const InputChannel&) = delete;
  InputChannel& operator=(const InputChannel&) = delete;

  platform::FileHandle fileHandle() const { return fileHandle_; }
  // The identity of the regular file the channel was opened on, if it is one.
  const std::optional<FileIdentity>& fileIdentity() const { return fileIdentity_; }
  // REQUIRES: no file yet (the channel's memory is had before its file is opened).
  // `waitingStep` runs before a read that may have to wait: the file is not a
  // regular file and has no data ready (a pipe, a FIFO, a terminal).
  void attach(platform::FileHandle fileHandle, std::optional<FileIdentity> identity = std::nullopt,
              std::function<void()> waitingStep = nullptr) {
    fileHandle_ = fileHandle;
    fileIdentity_ = identity;
    waitingStep_ = std::move(waitingStep);
  }
  // Closes the file and returns 0, or the host error of a failed close; the
  // handle is given up either way.
  int close();

  // The next byte, or kEndOfData at the end of the data (which a 0x1A byte
  // marks; it stays unread). Reads the next block when the buffer is used
  // up; raises the run error of a failed read.
  int nextByte() {
    // Once the end is met, the bytes left are none or begin with the end
    // mark, which meets it again: only an empty buffer needs the test.
    if (position_ == count_ && (endReached_ || !refill())) return kEndOfData;
    const std::uint8_t byte = buffer_[position_++];
    if (byte == 0x1A) return endAtMark();
    return byte;
  }
  // REQUIRES: the last nextByte returned a byte.
  void unreadByte() { --position_; }

  // Whether the end of the data has been met.
  bool endReached() const { return endReached_; }
  // The buffered bytes not yet handed out. Once the end is met they are
  // none, or begin with the end mark. The byte after them may be read too:
  // it is a 0, which no rule takes for the end of a line, so that a look at
  // the byte after a CR needs no test of where the block ends; and a scan
  // of delimiter_scan.h, which stops at a 0, may read on past it.
  std::span<const std::uint8_t> buffered() const { return {buffer_.data() + position_, size_t{count_} - position_}; }
  // Hands out the first `n` buffered bytes. REQUIRES: n <= buffered().size().
  void consume(size_t n) { position_ = static_cast<std::uint16_t>(position_ + n); }
  // Moves `n` bytes of the block down from `from` to `to`, over bytes
  // handed out before them. REQUIRES: to < from, and the bytes from `to` to
  // `from + n` lie in the block, wholly handed out but for the last `n`,
  // the ones at `from` and after, which may still be buffered.
  void closeUp(const std::uint8_t* to, const std::uint8_t* from, size_t n) {
    std::memmove(buffer_.data() + (to - buffer_.data()), from, n);
  }
  // Whether the `n` bytes at `bytes`, at least one, lie in the buffer.
  bool holds(const std::uint8_t* bytes, size_t n) const {
    return n != 0 && std::less_equal<>()(buffer_.data(), bytes) &&
           std::less_equal<>()(bytes + n, buffer_.data() + count_);
  }

 private:
  bool refill();
  int endAtMark();

  platform::FileHandle fileHandle_ = platform::kNoFile;  // kNoFile once closed
  std::optional<FileIdentity> fileIdentity_;
  std::function<void()> waitingStep_;
  std::uint16_t count_ = 0;     // valid bytes in the buffer
  std::uint16_t position_ = 0;  // index of the next byte to hand out
  bool endReached_ = false;
  // The block, a 0 after its bytes, and what a scan may read past that 0.
  std::array<std::uint8_t, kReadBlockSize + 1 + kScanReadsPast> buffer_{};
};

}  // namespace ranker
