// Loaded with LD_PRELOAD into a run of the real binary: makes writes to
// standard output fail as a failing device does, or a step of replacing a
// file (at the end of this file). RANKER_FAIL_WRITES says
// which, by the numbers of the writes to descriptor 1 (from 1):
//   "1"    the first write fails with EIO, the others succeed
//   "3"    the third write fails
//   "2-"   the second and every later write fail
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

long gWrites = 0;

bool failsNow(long number) {
  const char* rule = std::getenv("RANKER_FAIL_WRITES");
  if (rule == nullptr || *rule == '\0') return false;
  char* end = nullptr;
  const long first = std::strtol(rule, &end, 10);
  if (end != nullptr && *end == '-') return number >= first;
  return number == first;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto real = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  if (fd == 1 && failsNow(++gWrites)) {
    errno = EIO;
    return -1;
  }
  return real(fd, bytes, count);
}

// The steps that put a replaced file in its place (replaced_file_posix.cpp)
// fail as RANKER_FAIL_COMMIT says: "file-sync" (fsync of a regular file),
// "directory-sync" (fsync of a directory) or "rename" (renameat).
namespace {

bool commitStepFails(const char* step) {
  const char* rule = std::getenv("RANKER_FAIL_COMMIT");
  return rule != nullptr && std::strcmp(rule, step) == 0;
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  struct stat facts {};
  if (::fstat(fd, &facts) == 0 && commitStepFails(S_ISDIR(facts.st_mode)   ? "directory-sync"
                                                  : S_ISREG(facts.st_mode) ? "file-sync"
                                                                           : "")) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static const auto real = reinterpret_cast<int (*)(int, const char*, int, const char*)>(dlsym(RTLD_NEXT, "renameat"));
  if (commitStepFails("rename")) {
    errno = EIO;
    return -1;
  }
  return real(fromDir, from, toDir, to);
}
