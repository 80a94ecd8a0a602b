/*
 * Fills a channel's block, records the end of its data, and gives its file back once.
 */
#include "input/input_channel.h"

#include <utility>

#include "errors/run_error.h"
#include "input/open_failure.h"

namespace ranker {

InputChannel::~InputChannel() {
  if (fileHandle_ != platform::kNoFile) platform::closeFile(fileHandle_);
}

// The handle is cleared before the close, so the destructor cannot close it a second time.
int InputChannel::close() { return platform::closeFile(std::exchange(fileHandle_, platform::kNoFile)); }

// Reads the next block; false at the end of the file.
[[gnu::noinline]] bool InputChannel::refill() {
  if (waitingStep_ && !fileIdentity_ && !platform::readsAtOnce(fileHandle_)) waitingStep_();
  int hostError = 0;
  const std::ptrdiff_t got = platform::readFile(fileHandle_, buffer_.data(), kReadBlockSize, hostError);
  if (got < 0) raiseRunError(readFailureCode(hostError));
  if (got == 0) {
    // Count and position stay equal here, so nextByte keeps returning the end without reading
    // again.
    endReached_ = true;
    return false;
  }
  count_ = static_cast<std::uint16_t>(got);
  buffer_[count_] = 0;
  position_ = 0;
  return true;
}

int InputChannel::endAtMark() {
  --position_;  // the end mark stays unread
  endReached_ = true;
  return kEndOfData;
}

}  // namespace ranker
