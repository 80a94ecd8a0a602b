#include "numtext/format_single.h"

#include "numtext/exact_digits.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ranker {
namespace {

// The longest printed form, " 1.234568E+07", and room for a space after it.
constexpr size_t kMaxTextLength = 13;
using TextBuffer = char[kMaxTextLength + 1];
static_assert(1 + 8 <= sizeof(TextBuffer));  // the sign and writeWholeNumber's 8 bytes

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

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// A whole number from 1 to 10^7 - 1: its digits, two at a time from the
// last. Writes 8 bytes at `out` whatever the length.
char* writeWholeNumber(char* out, std::uint32_t n) {
  char digits[16] = {};
  char* start = digits + 8;
  for (; n >= 100; n /= 100) {
    start -= 2;
    std::memcpy(start, kDigitPairs.data() + 2 * (n % 100), 2);
  }
  if (n >= 10) {
    start -= 2;
    std::memcpy(start, kDigitPairs.data() + 2 * n, 2);
  } else {
    *--start = static_cast<char>('0' + n);
  }
  std::memcpy(out, start, 8);  // the digits and the bytes after them, which the caller overwrites or drops
  return out + (digits + 8 - start);
}

// At most 7 significant digits, no trailing zero, the first of them at the
// place 10^power.
struct SignificantDigits {
  char digits[17];
  int count = 0;
  int power = 0;
  std::string_view text(int from, int to) const { return {digits + from, static_cast<size_t>(to - from)}; }
};

// Adds 1 to the last of the first `count` digits, carrying; a carry out of
// the first digit leaves the single digit '1' one place higher.
void roundUp(SignificantDigits& d) {
  int i = d.count - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    d.digits[0] = '1';
    d.count = 1;
    ++d.power;
  }
}

// The two roundings of a positive magnitude: first the exact value to 16
// significant digits (a tie to the even digit), then to 7 by the 8th digit
// alone.
SignificantDigits roundedDigits(float magnitude) {
  const ExactDigits exact = exactDigits(magnitude);
  SignificantDigits d;
  d.power = exact.power;
  d.count = 16;
  std::memcpy(d.digits, exact.digits, 16);
  const char next = exact.digits[16];
  if (next > '5' || (next == '5' && (!exact.restIsZero || (d.digits[15] - '0') % 2 != 0))) roundUp(d);
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  if (d.count <= 7) return d;

  const bool up = d.digits[7] >= '5';
  d.count = 7;
  if (up) roundUp(d);
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

// "123.45", ".00123": for digits that all lie between 10^6 and 10^-7.
char* writeFixed(char* out, const SignificantDigits& d) {
  if (d.power < 0) {
    *out++ = '.';
    for (int i = 0; i < -d.power - 1; ++i) *out++ = '0';
    return append(out, d.text(0, d.count));
  }
  const int whole = d.power + 1;  // digits before the point
  out = append(out, d.text(0, d.count < whole ? d.count : whole));
  for (int i = d.count; i < whole; ++i) *out++ = '0';
  if (d.count > whole) {
    *out++ = '.';
    out = append(out, d.text(whole, d.count));
  }
  return out;
}

// "1.234568E+07".
char* writeWithExponent(char* out, const SignificantDigits& d) {
  *out++ = d.digits[0];
  if (d.count > 1) {
    *out++ = '.';
    out = append(out, d.text(1, d.count));
  }
  *out++ = 'E';
  *out++ = d.power >= 0 ? '+' : '-';
  const int magnitude = d.power >= 0 ? d.power : -d.power;
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// Writes the printed form of `value` to `out` and returns its end.
char* writeSingle(float value, char* out) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  if (((bits >> 23) & 0xFF) == 0xFF) return writeSpecial(out, negative, bits);
  if ((bits & 0x7FFFFFFF) == 0) return append(out, " 0");
  *out++ = negative ? '-' : ' ';

  // A whole number below 10^7 prints as its digits: both roundings keep it.
  const float magnitudeSingle = negative ? -value : value;
  if (magnitudeSingle < 1e7f && magnitudeSingle == static_cast<float>(static_cast<std::int32_t>(magnitudeSingle))) {
    return writeWholeNumber(out, static_cast<std::uint32_t>(magnitudeSingle));
  }
  const SignificantDigits d = roundedDigits(magnitudeSingle);
  const int last = d.power - (d.count - 1);  // the power of ten of the last digit
  return last >= -7 && last + d.count <= 7 ? writeFixed(out, d) : writeWithExponent(out, d);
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
