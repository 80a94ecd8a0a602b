#include "console/output_sink.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace ranker {

OutputSink fileDescriptorSink(int fd) {
  return [fd](std::string_view bytes) -> int {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          // A descriptor set non-blocking by whoever started us: not yet
          // writable is not a failure. Wait until it is, then go on.
          pollfd ready{fd, POLLOUT, 0};
          while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
          }
          continue;
        }
        return errno;
      }
      if (n == 0) return EIO;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
  };
}

}  // namespace ranker
