// Shared by the fuzz targets: a failed check aborts, so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

// A scratch directory of the process's own in $TMPDIR (or /tmp), opened
// once. It outlives the process: fuzz/run gives the targets a TMPDIR of its
// own and removes it.
inline int fuzzWorkDirectory() {
  static int fd = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ranker-fuzz-XXXXXX";
    const char* made = ::mkdtemp(path.data());
    FUZZ_CHECK(made != nullptr);
    return ::open(made, O_RDONLY | O_DIRECTORY);
  }();
  return fd;
}
