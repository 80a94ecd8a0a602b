#include "input/input_channel.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <utility>

#include "errors/run_error.h"
#include "input/open_failure.h"

namespace ranker {
namespace {

// One read of a block to `to`: the bytes it got, or -1 with errno set.
ssize_t readBlock(int fileHandle, std::uint8_t* to) {
  ssize_t got;
  do {
    got = ::read(fileHandle, to, kReadBlockSize);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Whether a read of `fileHandle` would return at once (data, its end or a
// failure), as far as poll can tell.
bool readsAtOnce(int fileHandle) {
  pollfd ready{fileHandle, POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

}  // namespace

InputChannel::~InputChannel() {
  if (fileHandle_ >= 0) ::close(fileHandle_);
}

int InputChannel::close() {
  if (::close(std::exchange(fileHandle_, -1)) != 0 && errno != EINTR) return errno;
  return 0;
}

// Reads the next block; false at the end of the file.
[[gnu::noinline]] bool InputChannel::refill() {
  if (waitingStep_ && !fileIdentity_ && !readsAtOnce(fileHandle_)) waitingStep_();
  const ssize_t got = readBlock(fileHandle_, buffer_.data());
  if (got < 0) raiseRunError(readFailureCode(errno));
  if (got == 0) {
    endReached_ = true;
    return false;
  }
  count_ = static_cast<std::uint16_t>(got);
  position_ = 0;
  return true;
}

int InputChannel::endAtMark() {
  --position_;  // the end mark stays unread
  endReached_ = true;
  return kEndOfData;
}

}  // namespace ranker
