#include "numtext/format_single.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ranker {
namespace {

// The longest printed form, " 1.234568E+07", and room for a space after it.
constexpr size_t kMaxTextLength = 13;
using TextBuffer = char[kMaxTextLength + 1];

char* append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* writeSpecial(char* out, bool negative, std::uint32_t bits) {
  *out++ = negative ? '-' : ' ';
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (fraction == 0) return append(out, "1.#INF");
  if (bits == 0xFFC00000u) return append(out, "1.#IND");
  return append(out, "1.#NAN");
}

// Writes the printed form of `value` to `out` and returns its end.
char* writeSingle(float value, char* out) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  if (((bits >> 23) & 0xFF) == 0xFF) return writeSpecial(out, negative, bits);
  if ((bits & 0x7FFFFFFF) == 0) return append(out, " 0");

  // A whole number below 10^7 prints as its digits: both roundings keep it.
  const float magnitudeSingle = negative ? -value : value;
  if (magnitudeSingle < 1e7f && magnitudeSingle == static_cast<float>(static_cast<std::int32_t>(magnitudeSingle))) {
    char digits[8];
    char* const end = digits + sizeof digits;
    char* start = end;
    for (auto n = static_cast<std::uint32_t>(magnitudeSingle); n != 0; n /= 10)
      *--start = static_cast<char>('0' + n % 10);
    *out++ = negative ? '-' : ' ';
    return append(out, std::string_view(start, static_cast<size_t>(end - start)));
  }

  // First rounding: the exact magnitude (a double holds every single exactly)
  // to 16 significant digits, "d.ddddddddddddddde+XX".
  char buffer[32];
  const double magnitude = negative ? -static_cast<double>(value) : static_cast<double>(value);
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 15);
  char* const end = result.ptr;
  char* const exponentMark = static_cast<char*>(std::memchr(buffer, 'e', static_cast<size_t>(end - buffer)));
  int p = 0;  // the power of ten of the first digit; from_chars takes a '-' but no '+'
  std::from_chars(exponentMark[1] == '+' ? exponentMark + 2 : exponentMark + 1, end, p);

  char digits[17];
  int n = 0;
  for (char* c = buffer; c < exponentMark; ++c) {
    if (*c != '.') digits[n++] = *c;
  }
  while (n > 1 && digits[n - 1] == '0') --n;

  // Second rounding, to 7 digits by the 8th alone.
  if (n > 7) {
    const bool up = digits[7] >= '5';
    n = 7;
    if (up) {
      int i = 6;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';
        n = 1;
        ++p;
      }
    }
    while (n > 1 && digits[n - 1] == '0') --n;
  }

  const int e = p - (n - 1);  // the power of ten of the last digit
  const auto digitText = [&](int from, int to) {
    return std::string_view(digits + from, static_cast<size_t>(to - from));
  };
  *out++ = negative ? '-' : ' ';
  if (e >= -7 && e + n <= 7) {
    if (p >= 0) {
      const int whole = p + 1;  // digits before the point
      out = append(out, digitText(0, n < whole ? n : whole));
      for (int i = n; i < whole; ++i) *out++ = '0';
      if (n > whole) {
        *out++ = '.';
        out = append(out, digitText(whole, n));
      }
    } else {
      *out++ = '.';
      for (int i = 0; i < -p - 1; ++i) *out++ = '0';
      out = append(out, digitText(0, n));
    }
  } else {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      out = append(out, digitText(1, n));
    }
    *out++ = 'E';
    *out++ = p >= 0 ? '+' : '-';
    const int magnitudeOfP = p >= 0 ? p : -p;
    *out++ = static_cast<char>('0' + magnitudeOfP / 10);
    *out++ = static_cast<char>('0' + magnitudeOfP % 10);
  }
  return out;
}

}  // namespace

std::string formatSingle(float value) {
  TextBuffer text;
  return std::string(text, writeSingle(value, text));
}

NumberItemText numberItemText(float value) {
  NumberItemText item;
  static_assert(sizeof item.bytes >= sizeof(TextBuffer) + 1);  // the text and its space
  char* end = writeSingle(value, item.bytes);
  *end++ = ' ';
  item.size = static_cast<size_t>(end - item.bytes);
  return item;
}

}  // namespace ranker
