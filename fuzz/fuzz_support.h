// Shared by the fuzz targets: a failed check aborts, so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

// A scratch directory of the process's own, opened once.
inline int fuzzWorkDirectory() {
  static int fd = [] {
    char path[] = "/tmp/ranker-fuzz-XXXXXX";
    return ::open(::mkdtemp(path), O_RDONLY | O_DIRECTORY);
  }();
  return fd;
}
