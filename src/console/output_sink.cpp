/*
 * Binds a file handle into a callable sink.
 */
#include "console/output_sink.h"

namespace ranker {

OutputSink fileDescriptorSink(platform::FileHandle fd) {
  // Captured by copy, since the sink outlives the parameter.
  return [fd](std::string_view bytes) -> int { return platform::writeAll(fd, bytes); };
}

}  // namespace ranker
