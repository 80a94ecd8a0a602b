#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/replaced_file.h"
#include "platform/temporary_names.h"

namespace ranker::platform {
namespace {

int descriptor(FileHandle handle) { return static_cast<int>(handle); }

std::uint64_t processNumber() { return static_cast<std::uint64_t>(::getpid()); }

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Where the chain of symbolic links that starts at `path` ends (a target
// that does not exist yet included); `path` itself when it is no link.
// Returns 0, or the errno of the failure (ELOOP after 40 links).
int followLinks(int baseFd, std::string& path) {
  constexpr int kMaxLinks = 40;
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat facts {};
    if (::fstatat(baseFd, path.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(facts.st_mode)) return 0;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(baseFd, path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) == target.size()) return ENAMETOOLONG;
    target.resize(static_cast<std::size_t>(n));
    // A relative target is relative to the link's directory.
    const std::size_t slash = path.rfind('/');
    if (!target.starts_with('/') && slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    path = target;
  }
  return ELOOP;
}

ReplacedFileOpening failed(int err) { return ReplacedFileOpening{Refusal::hostError, err}; }

}  // namespace

ReplacedFile::~ReplacedFile() {
  if (fd_ >= 0) ::close(descriptor(fd_));
  if (!tempName_.empty()) ::unlinkat(dirFd_, tempName_.c_str(), 0);
  if (dirFd_ >= 0) ::close(dirFd_);
}

ReplacedFileOpening ReplacedFile::open(int baseFd, const std::string& givenPath) {
  std::string path = givenPath;
  if (const int err = followLinks(baseFd, path)) return failed(err);
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name_.empty() || name_ == "." || name_ == "..") return {Refusal::directory};
  dirFd_ = ::openat(baseFd, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) return failed(errno);

  struct stat old {};
  mode_t mode = 0666;  // less the umask, as open applies it
  const bool exists = ::fstatat(dirFd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (S_ISLNK(old.st_mode)) return failed(ELOOP);
    if (S_ISDIR(old.st_mode)) return {Refusal::directory};
    // A device or a FIFO is written in place by a redirection; a rename
    // would put a plain file in its stead.
    if (!S_ISREG(old.st_mode)) return {Refusal::notRegularFile};
    replaced_ = FileIdentity{old.st_dev, old.st_ino};
    mode = old.st_mode & 0777;
  } else if (errno != ENOENT) {
    return failed(errno);
  }
  removeStale();

#ifdef O_TMPFILE
  if (kind_ == TemporaryFile::unnamedWhereAble) fd_ = ::openat(dirFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  // The file is given its name through /proc at the end; without /proc it
  // is a named one from the start.
  if (fd_ >= 0 && ::faccessat(AT_FDCWD, procPath(descriptor(fd_)).c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
    ::close(descriptor(fd_));
    fd_ = kNoFile;
  }
#endif
  if (fd_ < 0) {
    const int err = withNewName(tempPrefix(name_), processNumber(), EEXIST, tempName_, [&](const std::string& name) {
      fd_ = ::openat(dirFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      return fd_ >= 0 ? 0 : errno;
    });
    if (err != 0) return failed(err);
  }
  if (exists) {
    // The umask may have taken bits from the old mode. Neither of these
    // failing is a failure: a redirection would not change them either.
    ::fchmod(descriptor(fd_), mode);
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      (void)!::fchown(descriptor(fd_), old.st_uid, old.st_gid);
    }
  }
  return {};
}

int ReplacedFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(descriptor(fd_), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int ReplacedFile::commit() {
  if (::fsync(descriptor(fd_)) != 0) return errno;
  if (tempName_.empty()) {
    const std::string source = procPath(descriptor(fd_));
    const int err = withNewName(tempPrefix(name_), processNumber(), EEXIST, tempName_, [&](const std::string& name) {
      return ::linkat(AT_FDCWD, source.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    });
    if (err != 0) return err;
  }
  if (::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0) return errno;
  tempName_.clear();
  // The new entry on the disk too. Some file systems cannot sync a
  // directory (EINVAL); theirs is on the disk with the file's data.
  if (::fsync(dirFd_) != 0 && errno != EINVAL) return errno;
  return 0;
}

void ReplacedFile::removeStale() const {
  const int listFd = ::dup(dirFd_);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  const std::string prefix = tempPrefix(name_);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTempName(entry->d_name, prefix)) continue;
    struct stat facts {};
    if (::fstatat(dirFd_, entry->d_name, &facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(facts.st_mode) && facts.st_uid == ::geteuid() && facts.st_mtime + kStaleSeconds < now) {
      ::unlinkat(dirFd_, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace ranker::platform
