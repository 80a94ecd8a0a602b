#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/replaced_file.h"
#include "platform/temporary_names.h"

namespace ranker::platform {
namespace {

int descriptor(FileHandle handle) { return static_cast<int>(handle); }

std::uint64_t processNumber() { return static_cast<std::uint64_t>(::getpid()); }

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

ReplacedFileOpening failed(int err) { return ReplacedFileOpening{Refusal::hostError, err, {}}; }

// The kernel's limit on the links of one path.
constexpr int kMaxLinks = 40;

// Whether the kernel's protected-symlinks rule keeps the caller from
// following the link `link` in the directory `dir`: a link in a sticky,
// world-writable directory (/tmp) is followed only by its owner, or when
// the directory's owner owns it too. Applied here whatever the machine's
// fs.protected_symlinks says, since a run as root through another user's
// link would replace any file that the link names.
bool isForeignLink(const struct stat& link, const struct stat& dir) {
  const bool shared = (dir.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the entry `name` of `dirFd` is still the file open as `fd`.
bool stillNamed(int dirFd, const std::string& name, int fd) {
  struct stat named {
  }, open{};
  return ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         sameFile(named, open);
}

// The termination signals held back while the temporary file has a name
// that the rename is about to take, so that a stop (systemctl stop,
// Ctrl-C) does not leave it beside FILE; they are delivered after.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM}) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &old_);
  }
  ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

ReplacedFile::~ReplacedFile() {
  if (fd_ >= 0) ::close(descriptor(fd_));
  if (!tempName_.empty()) ::unlinkat(dirFd_, tempName_.c_str(), 0);
  if (dirFd_ >= 0) ::close(dirFd_);
}

// Each directory part is opened by the kernel, which follows its links by
// its own rules; a link in the last place is read from that directory's
// descriptor and its target looked up from there, as the kernel does (a
// relative target from the link's directory), up to the kernel's 40 links,
// and never through a foreign link (isForeignLink).
ReplacedFileOpening ReplacedFile::resolve(int baseFd, std::string path) {
  int linkDirFd = -1;  // the directory of the link followed last
  for (int links = 0;; ++links) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    if (dir.starts_with('/') || shownDirectory_.empty()) {
      shownDirectory_ = dir;
    } else if (dir != ".") {
      shownDirectory_ += "/" + dir;
    }
    if (name_.empty() || name_ == "." || name_ == "..") {
      if (linkDirFd >= 0) ::close(linkDirFd);
      return {Refusal::directory, 0, {}};
    }
    dirFd_ = ::openat(linkDirFd >= 0 ? linkDirFd : baseFd, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int openErr = errno;
    if (linkDirFd >= 0) ::close(linkDirFd);
    if (dirFd_ < 0) return failed(openErr);
    struct stat link {};
    if (::fstatat(dirFd_, name_.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)) return {};
    if (links == kMaxLinks) return failed(ELOOP);
    struct stat dirFacts {};
    if (::fstat(dirFd_, &dirFacts) != 0) return failed(errno);
    if (isForeignLink(link, dirFacts)) return {Refusal::foreignLink, 0, {}};
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(dirFd_, name_.c_str(), target.data(), target.size());
    if (n < 0) return failed(errno);
    if (static_cast<std::size_t>(n) == target.size()) return failed(ENAMETOOLONG);
    target.resize(static_cast<std::size_t>(n));
    path = target;
    linkDirFd = dirFd_;
    dirFd_ = -1;
  }
}

ReplacedFileOpening ReplacedFile::open(int baseFd, const std::string& givenPath) {
  if (const ReplacedFileOpening resolved = resolve(baseFd, givenPath)) return resolved;

  struct stat old {};
  mode_t mode = 0666;  // less the umask, as open applies it
  const bool exists = ::fstatat(dirFd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return {Refusal::directory, 0, {}};
    // A device or a FIFO is written in place by a redirection; a rename
    // would put a plain file in its stead.
    if (!S_ISREG(old.st_mode)) return {Refusal::notRegularFile, 0, {}};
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
  // Locked before it has a name: see removeStale.
  if (fd_ >= 0) ::flock(descriptor(fd_), LOCK_EX | LOCK_NB);
#endif
  if (fd_ < 0) {
    const int err = withNewName(tempPrefix(name_), processNumber(), EEXIST, tempName_, [&](const std::string& name) {
      const int fd = ::openat(dirFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd < 0) return errno;
      // Between its making and its lock, another run may have taken the
      // new file for a stale one and removed it: then another name.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(dirFd_, name, fd)) {
        ::close(fd);
        return EEXIST;
      }
      fd_ = fd;
      return 0;
    });
    if (err != 0) return {Refusal::cannotMakeFile, err, shownDirectory_};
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
  {
    const HeldSignals held;
    if (tempName_.empty()) {
      const std::string source = procPath(descriptor(fd_));
      const int err = withNewName(tempPrefix(name_), processNumber(), EEXIST, tempName_, [&](const std::string& name) {
        return ::linkat(AT_FDCWD, source.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
      });
      if (err != 0) return err;
    }
    if (::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0) {
      const int err = errno;
      ::unlinkat(dirFd_, tempName_.c_str(), 0);
      tempName_.clear();
      return err;
    }
    tempName_.clear();
    replacedNow_ = true;
  }
  // The new entry on the disk too. Some file systems cannot sync a
  // directory (EINVAL); theirs is on the disk with the file's data.
  if (::fsync(dirFd_) != 0 && errno != EINVAL) return errno;
  return 0;
}

std::optional<FileIdentity> ReplacedFile::directoryIdentity() const {
  struct stat facts {};
  if (dirFd_ < 0 || ::fstat(dirFd_, &facts) != 0) return std::nullopt;
  return FileIdentity{facts.st_dev, facts.st_ino};
}

// A temporary file is locked by the run that makes it for as long as that
// run lives, from before the file has a name. One whose lock can be taken
// is a gone run's, and is removed at once; where the file system has no
// such locks, one more than an hour old is.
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
    const std::string name = entry->d_name;
    const int fd = ::openat(dirFd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat facts {};
    const bool ours = fd >= 0 && ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_uid == ::geteuid();
    if (ours) {
      bool gone = false;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        gone = true;
      } else if (errno != EWOULDBLOCK) {
        gone = facts.st_mtime + kStaleSeconds < now;
      }
      // Removed while the lock is held, and only the file that was looked at.
      if (gone && stillNamed(dirFd_, name, fd)) ::unlinkat(dirFd_, name.c_str(), 0);
    }
    if (fd >= 0) ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace ranker::platform
