#include "input/file_opening.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/run_error.h"
#include "input/open_failure.h"
#include "numtext/ascii_case.h"

namespace ranker {
namespace {

// The name in `directory` that equals `name` ignoring letter case, the first
// in byte order; empty when there is none.
std::string findIgnoringCase(int directoryFd, const std::string& directory, std::string_view name) {
  int fd = ::openat(directoryFd, directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return {};
  }
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (equalsIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  ::closedir(dir);
  return best;
}

bool directoryExists(int directoryFd, const std::string& directory) {
  if (directory.empty()) return true;
  struct stat st {};
  return ::fstatat(directoryFd, directory.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

int openExisting(int directoryFd, const std::string& path) {
  int fd;
  do {
    // Non-blocking, so that a FIFO without a writer cannot hang the open.
    fd = ::openat(directoryFd, path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

[[gnu::noinline]] OpenedFile openDataFile(int directoryFd, std::string_view name) {
  std::string path(name);
  std::transform(path.begin(), path.end(), path.begin(), upperAscii);
  int fd = openExisting(directoryFd, path);
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (fd < 0 && errno == ENOENT) {
    std::string other = findIgnoringCase(directoryFd, directory, std::string_view(path).substr(directory.size()));
    if (!other.empty()) fd = openExisting(directoryFd, directory + other);
    if (fd < 0) errno = ENOENT;
  }
  if (fd < 0) {
    const int err = errno;
    return OpenedFile{-1, std::nullopt, openFailureCode(err, err != ENOENT || directoryExists(directoryFd, directory))};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return OpenedFile{-1, std::nullopt, kPathFileAccessError};
  }
  if (S_ISREG(st.st_mode)) {
    // Reads of a regular file never wait, O_NONBLOCK or not.
    return OpenedFile{fd, FileIdentity{st.st_dev, st.st_ino}};
  }
  // The open did not wait for a FIFO's writer; the reads wait for its data.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return OpenedFile{fd, std::nullopt};
}

bool isDeviceName(std::string_view name) {
  static constexpr std::string_view kDevices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                  "LPT1", "LPT2", "LPT3", "PIPE"};
  if (name.size() < 5 || name[4] != ':') return false;
  return std::any_of(std::begin(kDevices), std::end(kDevices),
                     [&](std::string_view device) { return equalsIgnoringAsciiCase(name.substr(0, 4), device); });
}

bool isValidFileName(std::string_view name) {
  return name.find_first_of(std::string_view("*?\0", 3)) == std::string_view::npos;
}

}  // namespace ranker
