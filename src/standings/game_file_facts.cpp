#include "standings/game_file_facts.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ranker {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The name the lookup takes: `name` itself, or the first in byte order of
// those equal to it ignoring letter case.
std::string lookedUpName(int directoryFd, const char* name) {
  struct stat facts {};
  if (::fstatat(directoryFd, name, &facts, 0) == 0 || errno != ENOENT) return name;
  const int listFd = ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return name;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return name;
  }
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (equalIgnoringCase(entry->d_name, name) && (found.empty() || found > entry->d_name)) found = entry->d_name;
  }
  ::closedir(dir);
  return found.empty() ? std::string(name) : found;
}

}  // namespace

std::optional<std::string> openFailureCause(int directoryFd, const char* name) {
  const std::string found = lookedUpName(directoryFd, name);
  struct stat facts {};
  if (::fstatat(directoryFd, found.c_str(), &facts, 0) == 0 && S_ISDIR(facts.st_mode)) return "is a directory";
  const int fd = ::openat(directoryFd, found.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return std::nullopt;
  }
  // "Permission denied" -> "permission denied".
  std::string cause = std::strerror(errno);
  if (!cause.empty()) cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
  return cause;
}

std::optional<LineFacts> lineFactsOf(int fd) {
  LineFacts facts;
  char block[64 * 1024];
  off_t offset = 0;
  bool lineHasData = false;  // the line being read holds a byte other than a blank
  bool inLine = false;       // bytes after the last line end
  bool lastLineEmpty = false;
  bool afterCr = false;
  for (;;) {
    const ssize_t n = ::pread(fd, block, sizeof block, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    offset += n;
    const std::string_view bytes(block, static_cast<std::size_t>(n));
    const std::size_t end = bytes.find('\x1A');
    for (const char c : bytes.substr(0, end)) {
      if (c == '\n' && afterCr) {  // the LF of a CR LF: the line has ended at the CR
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\n' || c == '\r') {
        if (c == '\n') facts.lfLineEnds = true;
        ++facts.lines;
        lastLineEmpty = !lineHasData;
        lineHasData = inLine = false;
      } else {
        inLine = true;
        if (c != ' ' && c != '\t' && c != '\0') lineHasData = true;
      }
    }
    if (end != std::string_view::npos) break;
  }
  if (inLine) {
    ++facts.lines;
    lastLineEmpty = !lineHasData;
  }
  facts.endsInEmptyLine = facts.lines > 0 && lastLineEmpty;
  return facts;
}

std::optional<std::string> directoryNameOf(int directoryFd) {
  std::string path(PATH_MAX, '\0');
  if (directoryFd == AT_FDCWD) {
    if (::getcwd(path.data(), path.size()) == nullptr) return std::nullopt;
    path.resize(std::strlen(path.c_str()));
  } else {
    const std::string link = "/proc/self/fd/" + std::to_string(directoryFd);
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) == path.size()) return std::nullopt;
    path.resize(static_cast<std::size_t>(n));
  }
  // Only a path: "/proc/self/fd/N" of what is no longer there reads "... (deleted)".
  if (!path.starts_with('/') || path.ends_with(" (deleted)")) return std::nullopt;
  const std::string name = path.substr(path.rfind('/') + 1);
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::int64_t> modificationTime(int fd) {
  struct stat facts {};
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(facts.st_mtime);
}

}  // namespace ranker
