#include "console/output_sink.h"

#include <cerrno>
#include <unistd.h>

namespace ranker {

OutputSink fileDescriptorSink(int fd) {
  return [fd](std::string_view bytes) -> int {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return EIO;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
  };
}

}  // namespace ranker
