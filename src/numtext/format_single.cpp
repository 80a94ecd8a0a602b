#include "numtext/format_single.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace ranker {
namespace {

std::string specialText(bool negative, std::uint32_t bits) {
  std::string text(1, negative ? '-' : ' ');
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (fraction == 0) return text + "1.#INF";
  if (bits == 0xFFC00000u) return text + "1.#IND";
  return text + "1.#NAN";
}

}  // namespace

std::string formatSingle(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  if (((bits >> 23) & 0xFF) == 0xFF) return specialText(negative, bits);
  if ((bits & 0x7FFFFFFF) == 0) return " 0";

  // A whole number below 10^7 prints as its digits: both roundings keep it.
  const float magnitudeSingle = negative ? -value : value;
  if (magnitudeSingle < 1e7f && magnitudeSingle == static_cast<float>(static_cast<std::int32_t>(magnitudeSingle))) {
    char digits[12];
    char* end = digits + sizeof digits;
    char* start = end;
    for (auto n = static_cast<std::uint32_t>(magnitudeSingle); n != 0; n /= 10) *--start = static_cast<char>('0' + n % 10);
    *--start = negative ? '-' : ' ';
    return std::string(start, end);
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
  std::string text(1, negative ? '-' : ' ');
  if (e >= -7 && e + n <= 7) {
    if (p >= 0) {
      const int whole = p + 1;  // digits before the point
      for (int i = 0; i < n && i < whole; ++i) text.push_back(digits[i]);
      for (int i = n; i < whole; ++i) text.push_back('0');
      if (n > whole) {
        text.push_back('.');
        text.append(digits + whole, digits + n);
      }
    } else {
      text.push_back('.');
      text.append(static_cast<size_t>(-p - 1), '0');
      text.append(digits, digits + n);
    }
  } else {
    text.push_back(digits[0]);
    if (n > 1) {
      text.push_back('.');
      text.append(digits + 1, digits + n);
    }
    text.push_back('E');
    text.push_back(p >= 0 ? '+' : '-');
    const int magnitudeOfP = p >= 0 ? p : -p;
    text.push_back(static_cast<char>('0' + magnitudeOfP / 10));
    text.push_back(static_cast<char>('0' + magnitudeOfP % 10));
  }
  return text;
}

void printNumberItem(ConsolePrinter& printer, float value) {
  std::string item = formatSingle(value);
  item.push_back(' ');
  printItem(printer, item);
}

}  // namespace ranker
