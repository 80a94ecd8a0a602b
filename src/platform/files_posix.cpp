#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/host_failure.h"

namespace ranker::platform {

// kCurrentDirectory is passed unchanged to openat and fstatat, so a host whose AT_FDCWD is not
// -100 has to stop here at compile time.
static_assert(kCurrentDirectory == AT_FDCWD);

namespace {

int descriptor(FileHandle handle) { return static_cast<int>(handle); }

// An unnamed file in `folder`: O_TMPFILE where the file system has it,
// otherwise a named one removed at once.
int unnamedFile(const char* folder) {
#ifdef O_TMPFILE
  // The file never gets a directory entry, so nothing has to be removed. If this fails, as on a
  // file system without support for it, the named file below is tried.
  const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  // mkostemp overwrites the six X's in place, so the string must be writable; afterwards it holds
  // the real name that unlink needs.
  std::string path = std::string(folder) + "/ranker-standings-XXXXXX";
  const int named = ::mkostemp(path.data(), O_CLOEXEC);
  // Unlinking removes only the name; the data lives until the last descriptor is closed.
  if (named >= 0) ::unlink(path.c_str());
  return named;
}

}  // namespace

int openDirectory(int directory, const std::string& path, int& hostError) {
  // O_DIRECTORY makes the open fail with ENOTDIR when the path names something else.
  const int fd = ::openat(directory, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) hostError = errno;
  return fd;
}

void closeDirectory(int directory) {
  // Negative values own no descriptor: -1 from a failed open and kCurrentDirectory (-100) both
  // pass through harmlessly.
  if (directory >= 0) ::close(directory);
}

FileHandle openForReading(int directory, const std::string& path, int& hostError) {
  int fd;
  do {
    // Non-blocking, so that a FIFO without a writer cannot hang the open.
    fd = ::openat(directory, path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    hostError = errno;
    return kNoFile;
  }
  // Reads of a regular file never wait, O_NONBLOCK or not; those of a FIFO
  // must wait for its data.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    // The other status flags are read first and written back, so that only O_NONBLOCK changes.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

std::optional<FileFacts> fileFacts(FileHandle handle) {
  struct stat st {};
  if (::fstat(descriptor(handle), &st) != 0) return std::nullopt;
  FileFacts facts;
  facts.kind = S_ISREG(st.st_mode) ? FileKind::regular : S_ISDIR(st.st_mode) ? FileKind::directory : FileKind::other;
  facts.identity = FileIdentity{st.st_dev, st.st_ino};
  // st_mtime is already rounded down, before 1970 too, because the nanoseconds kept beside it are
  // never negative.
  facts.modified = static_cast<std::int64_t>(st.st_mtime);
  return facts;
}

bool isDirectory(int directory, const std::string& path) {
  struct stat st {};
  // Flag 0 follows symbolic links, so a link to a directory counts as one. A failed lookup reads
  // as false.
  return ::fstatat(directory, path.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

std::optional<FileIdentity> directoryIdentity(int directory) {
  struct stat st {};
  if (::fstatat(directory, ".", &st, 0) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

std::optional<std::string> directoryName(int directory) {
  std::string path(PATH_MAX, '\0');
  if (directory == AT_FDCWD) {
    if (::getcwd(path.data(), path.size()) == nullptr) return std::nullopt;
    path.resize(std::strlen(path.c_str()));
  } else {
    const std::string link = "/proc/self/fd/" + std::to_string(directory);
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    // readlink adds no terminator and cuts a long target silently, so a completely filled buffer
    // may hold a truncated path and is refused.
    if (n <= 0 || static_cast<std::size_t>(n) == path.size()) return std::nullopt;
    path.resize(static_cast<std::size_t>(n));
  }
  // Only a path: "/proc/self/fd/N" of what is no longer there reads "... (deleted)".
  if (!path.starts_with('/') || path.ends_with(" (deleted)")) return std::nullopt;
  // "/srv/vexmoor" has its last slash at 4, which leaves "vexmoor"; the root "/" leaves an empty
  // name and so gives nothing.
  std::string name = path.substr(path.rfind('/') + 1);
  if (name.empty()) return std::nullopt;
  return name;
}

bool listDirectory(int directory, const std::string& path, const std::function<void(std::string_view)>& each) {
  int fd = ::openat(directory, path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // On success the stream takes over fd and closedir closes it; on failure fd is still ours to
  // close.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) each(entry->d_name);
  ::closedir(dir);
  return true;
}

bool readsAtOnce(FileHandle handle) {
  pollfd ready{static_cast<int>(handle), POLLIN, 0};
  // The zero timeout makes this a pure query. Hang-up and error events are reported without being
  // asked for, so an ended or failed stream counts as ready too.
  return ::poll(&ready, 1, 0) > 0;
}

namespace {

// Whether a read of 0 bytes from FIFO `fd` came before any writer had
// opened it, rather than after the last one closed it; if so, waits until
// one comes. On Linux a reader that opened the FIFO without waiting is told
// of a hang-up only once a writer has come and gone since that open, so
// until a writer comes poll waits. The interrupt key ends the wait as it
// ends any read.
bool waitedForAWriter(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
  pollfd ready{fd, POLLIN, 0};
  int n;
  while ((n = ::poll(&ready, 1, -1)) < 0 && errno == EINTR) {
  }
  // Data to read, or a writer that is still there: read again. A hang-up
  // alone is the end.
  return n > 0 && (ready.revents & POLLIN) != 0;
}

}  // namespace

std::ptrdiff_t readFile(FileHandle handle, void* to, std::size_t size, int& hostError) {
  ssize_t got;
  do {
    got = ::read(descriptor(handle), to, size);
  } while ((got < 0 && errno == EINTR) || (got == 0 && waitedForAWriter(descriptor(handle))));
  if (got < 0) hostError = errno;
  return got;
}

std::ptrdiff_t readFileAt(FileHandle handle, void* to, std::size_t size, std::uint64_t offset, int& hostError) {
  ssize_t got;
  do {
    // pread takes the offset as an argument and leaves the descriptor's position alone, so nothing
    // has to be restored. A pipe cannot seek and fails here.
    got = ::pread(descriptor(handle), to, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0) hostError = errno;
  return got;
}

int writeAll(FileHandle handle, std::string_view bytes) {
  const int fd = descriptor(handle);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A descriptor set non-blocking by whoever started us: not yet
        // writable is not a failure. Wait until it is, then go on.
        pollfd ready{fd, POLLOUT, 0};
        // Only an interrupted wait is repeated. Any other outcome goes back to write, which then
        // succeeds or reports the real error.
        while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
        }
        continue;
      }
      return errno;
    }
    // Without this, a write that accepts nothing would repeat forever.
    if (n == 0) return EIO;
    // After a short write only the rest is sent: if 4 of 10 bytes were taken, the next round
    // offers the last 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int closeFile(FileHandle handle) {
  // After an interrupted close the descriptor is gone all the same.
  if (::close(descriptor(handle)) != 0 && errno != EINTR) return errno;
  return 0;
}

FileHandle openTemporaryFile() {
  // In $TMPDIR, or /tmp.
  int fd = -1;
  const char* folder = std::getenv("TMPDIR");
  if (folder != nullptr && *folder != '\0') fd = unnamedFile(folder);
  // Reached when TMPDIR is unset or empty, and also when no file could be made in it.
  if (fd < 0) fd = unnamedFile("/tmp");
  return fd < 0 ? kNoFile : fd;
}

int rewindFile(FileHandle handle) { return ::lseek(descriptor(handle), 0, SEEK_SET) < 0 ? errno : 0; }

FileHandle standardOutput() { return STDOUT_FILENO; }

FileHandle standardError() { return STDERR_FILENO; }

bool isOpen(FileHandle handle, int& hostError) {
  // F_GETFD only reads a flag, so the probe changes nothing. Only EBADF means that the descriptor
  // is not open.
  if (::fcntl(descriptor(handle), F_GETFD) >= 0 || errno != EBADF) return true;
  hostError = EBADF;
  return false;
}

std::string hostErrorText(int hostError) { return std::strerror(hostError); }

bool isTerminal(FileHandle handle) { return ::isatty(descriptor(handle)) == 1; }

HostFailure classifyHostError(int hostError) {
  // A missing directory within a path also gives ENOENT, so it comes out as missingFile;
  // missingDirectory arises only where a component exists but is not a directory.
  switch (hostError) {
    case ENOENT: return HostFailure::missingFile;
    case ENOTDIR: return HostFailure::missingDirectory;
    case EACCES:
    case EPERM:
    case EISDIR: return HostFailure::accessRefused;
    case ETXTBSY:
    case EAGAIN: return HostFailure::sharingViolation;
    case ENAMETOOLONG: return HostFailure::nameTooLong;
    case ENOMEM: return HostFailure::outOfMemory;
    case EIO: return HostFailure::deviceError;
    case ENXIO:
    case ENODEV: return HostFailure::unitMissing;
    case ETIMEDOUT: return HostFailure::deviceNotReady;
    case ENOMEDIUM: return HostFailure::diskNotReady;
    case EMEDIUMTYPE: return HostFailure::mediumUnknown;
    case EROFS: return HostFailure::writeProtected;
    default: return HostFailure::other;
  }
}

}  // namespace ranker::platform
