// A fuzz target that goes wrong on purpose, in the way RANKER_FUZZ_PROBE
// names, for the test of fuzz/run (fuzz/check-run): "slow" (each input
// takes a second and a half), "crash", "check" (a failed check, as a
// disagreement between two paths ends), "leak" or "hang". Unset, nothing
// goes wrong.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "fuzz_support.h"

namespace {

const char* probe() {
  static const char* mode = [] {
    const char* value = std::getenv("RANKER_FUZZ_PROBE");
    return value != nullptr ? value : "";
  }();
  return mode;
}

void* volatile kept;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const char* mode = probe();
  if (std::strcmp(mode, "slow") == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  } else if (std::strcmp(mode, "crash") == 0) {
    volatile int* nowhere = nullptr;
    *nowhere = static_cast<int>(size);
  } else if (std::strcmp(mode, "check") == 0) {
    FUZZ_CHECK(size > 1000000);
  } else if (std::strcmp(mode, "leak") == 0) {
    kept = std::malloc(64 + size);
    kept = nullptr;
  } else if (std::strcmp(mode, "hang") == 0) {
    std::this_thread::sleep_for(std::chrono::hours(1));
  }
  // The work folder is made as every target makes it.
  FUZZ_CHECK(fuzzWorkDirectory() >= 0);
  (void)data;
  return 0;
}
