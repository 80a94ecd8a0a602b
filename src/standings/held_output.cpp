/*
 * Stores output in a temporary file, or in memory when none could be opened, and later replays it
 * into a sink. The constructor makes that choice once, and fd_ tells the other methods which store
 * is in use.
 */
#include "standings/held_output.h"

#include <string>

namespace ranker {

HeldOutput::HeldOutput() : fd_(platform::openTemporaryFile()) {}

HeldOutput::~HeldOutput() {
  if (fd_ != platform::kNoFile) platform::closeFile(fd_);
}

int HeldOutput::keep(std::string_view bytes) {
  if (fd_ == platform::kNoFile) {
    memory_.append(bytes);
    return 0;
  }
  return platform::writeAll(fd_, bytes);
}

int HeldOutput::handOn(const OutputSink& sink) {
  if (fd_ == platform::kNoFile) return sink(memory_);
  // Writing left the position at the end, where a read would find nothing.
  if (const int err = platform::rewindFile(fd_)) return -err;
  std::string chunk(64 * 1024, '\0');
  for (;;) {
    int err = 0;
    const std::ptrdiff_t n = platform::readFile(fd_, chunk.data(), chunk.size(), err);
    if (n < 0) return -err;
    if (n == 0) return 0;
    if (const int failure = sink(std::string_view(chunk.data(), static_cast<std::size_t>(n)))) return failure;
  }
}

}  // namespace ranker
