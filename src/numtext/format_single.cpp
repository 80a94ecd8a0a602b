#include "numtext/format_single.h"

#include "numtext/digit_words.h"
#include "numtext/exact_digits.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ranker {
namespace {

// The longest printed form, " 1.234568E+07", and room for a space after it.
constexpr size_t kMaxTextLength = 13;
using TextBuffer = char[kMaxTextLength + 1];
static_assert(1 + 8 <= sizeof(TextBuffer));  // the sign and writeWholeNumber's 8 bytes

// The values that writeSingle has handed to its general way, on this
// thread (see TEST_generalFormats).
thread_local std::uint64_t generalWrites = 0;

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

// The four digits of 0 to 9999, leading zeros included, as two pairs of
// kDigitPairs in a word, the first digit in the lowest byte.
std::uint32_t fourDigitsOf(std::uint32_t n) {
  const std::uint32_t hundreds = n / 100;
  return digit_words::loadPairFirstLowest(kDigitPairs.data() + 2 * hundreds) |
         digit_words::loadPairFirstLowest(kDigitPairs.data() + 2 * (n - 100 * hundreds)) << 16;
}

// Writes the word's four bytes at `out`, the lowest first.
void storeQuarterFirstLowest(char* out, std::uint32_t quarter) {
  if constexpr (std::endian::native == std::endian::big) quarter = __builtin_bswap32(quarter);
  std::memcpy(out, &quarter, sizeof quarter);
}

// 1 to 9999 without leading zeros, which are the lowest bytes that are '0'
// (never the last digit). Writes 4 bytes at `out` whatever the length.
[[gnu::always_inline]] inline char* writeUpToFourDigits(char* out, std::uint32_t n) {
  const std::uint32_t digits = fourDigitsOf(n);
  const unsigned zeroBits = std::countr_zero((digits - digit_words::kZeros) | std::uint32_t{1} << 24) & ~7u;
  storeQuarterFirstLowest(out, digits >> zeroBits);
  return out + 4 - zeroBits / 8;
}

// A whole number from 1 to 10^7 - 1: its digits, four at a time from the
// last four. Writes 8 bytes at `out` whatever the length; the bytes after
// the digits are for the caller to overwrite or drop.
[[gnu::always_inline]] inline char* writeWholeNumber(char* out, std::uint32_t n) {
  if (n < 10000) return writeUpToFourDigits(out, n);
  const std::uint32_t high = n / 10000;
  out = writeUpToFourDigits(out, high);
  storeQuarterFirstLowest(out, fourDigitsOf(n - 10000 * high));
  return out + 4;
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

// writeSingle without its quick way for whole numbers below 10^7. Not
// inlined into writeSingle, whose quick way would then pay for its registers.
[[gnu::noinline]] char* writeSingleInGeneral(float value, char* out) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  if (((bits >> 23) & 0xFF) == 0xFF) return writeSpecial(out, negative, bits);
  if ((bits & 0x7FFFFFFF) == 0) return append(out, " 0");
  *out++ = negative ? '-' : ' ';
  const SignificantDigits d = roundedDigits(negative ? -value : value);
  const int last = d.power - (d.count - 1);  // the power of ten of the last digit
  return last >= -7 && last + d.count <= 7 ? writeFixed(out, d) : writeWithExponent(out, d);
}

// Writes the printed form of `value` to `out` and returns its end.
char* writeSingle(float value, char* out) {
  // A whole number below 10^7 prints as its digits: both roundings keep
  // them. Zeros of both signs are " 0".
  const float magnitude = std::fabs(value);
  if (magnitude < 1e7f) {
    const auto whole = static_cast<std::int32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) {
      if (whole == 0) return append(out, " 0");
      *out = value < 0 ? '-' : ' ';
      return writeWholeNumber(out + 1, static_cast<std::uint32_t>(whole));
    }
  }
  ++generalWrites;
  return writeSingleInGeneral(value, out);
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

std::string formatSingleInGeneral(float value) {
  TextBuffer text;
  return std::string(text, writeSingleInGeneral(value, text));
}

std::uint64_t TEST_generalFormats() { return generalWrites; }

}  // namespace ranker
