// The number scanner on arbitrary texts: a value or one of its two errors,
// and scanSingle is scanDouble rounded to single.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "errors/run_error.h"
#include "fuzz_support.h"
#include "numtext/number_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int doubleError = 0;
  double value = 0;
  try {
    value = ranker::scanDouble(text);
    FUZZ_CHECK(std::isfinite(value));
  } catch (const ranker::RunError& e) {
    doubleError = e.code;
    FUZZ_CHECK(e.code == 6 || e.code == 13);
  }
  try {
    const float single = ranker::scanSingle(text);
    FUZZ_CHECK(doubleError == 0);
    FUZZ_CHECK(std::bit_cast<std::uint32_t>(single) == std::bit_cast<std::uint32_t>(static_cast<float>(value)));
  } catch (const ranker::RunError& e) {
    if (doubleError != 0) {
      FUZZ_CHECK(e.code == doubleError);
    } else {
      FUZZ_CHECK(e.code == 6 && std::isinf(static_cast<float>(value)));
    }
  }
  return 0;
}
