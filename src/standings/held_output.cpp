#include "standings/held_output.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace ranker {
namespace {

// An unnamed file in `dir`: O_TMPFILE where the file system has it,
// otherwise a named one removed at once. Readable and writable by its
// owner alone.
int unnamedFile(const char* dir) {
#ifdef O_TMPFILE
  const int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string path = std::string(dir) + "/ranker-standings-XXXXXX";
  const int named = ::mkostemp(path.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(path.c_str());
  return named;
}

}  // namespace

HeldOutput::HeldOutput() {
  const char* dir = std::getenv("TMPDIR");
  if (dir != nullptr && *dir != '\0') fd_ = unnamedFile(dir);
  if (fd_ < 0) fd_ = unnamedFile("/tmp");
}

HeldOutput::~HeldOutput() {
  if (fd_ >= 0) ::close(fd_);
}

int HeldOutput::keep(std::string_view bytes) {
  if (fd_ < 0) {
    memory_.append(bytes);
    return 0;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int HeldOutput::handOn(const OutputSink& sink) {
  if (fd_ < 0) return sink(memory_);
  if (::lseek(fd_, 0, SEEK_SET) < 0) return -errno;
  std::string chunk(64 * 1024, '\0');
  for (;;) {
    const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -errno;
    if (n == 0) return 0;
    if (const int err = sink(std::string_view(chunk.data(), static_cast<std::size_t>(n)))) return err;
  }
}

}  // namespace ranker
