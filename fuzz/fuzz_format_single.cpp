// formatSingle on arbitrary bit patterns: 2 to 13 bytes of the allowed
// characters, and the text scans back to within the 7-digit rounding.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "numtext/format_single.h"
#include "numtext/number_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 4) return 0;
  float value;
  std::memcpy(&value, data, sizeof value);
  const std::string text = ranker::formatSingle(value);
  FUZZ_CHECK(text.size() >= 2 && text.size() <= 13);
  FUZZ_CHECK(text[0] == ' ' || text[0] == '-');
  if (!std::isfinite(value)) return 0;
  FUZZ_CHECK(text.find_first_not_of(" -.0123456789E+", 0) == std::string::npos);
  FUZZ_CHECK(text.size() <= 9 || text.find('E') != std::string::npos);
  const double back = ranker::scanDouble(text);
  const double exact = static_cast<double>(value);
  FUZZ_CHECK(std::fabs(back - exact) <= std::fabs(exact) * 5.0000001e-7);
  return 0;
}
