#include "numtext/number_scanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bytes/ascii_case.h"
#include "errors/run_error.h"
#include "numtext/digit_words.h"
#include "numtext/ext_float.h"
#include "numtext/pow10_table.h"

namespace ranker {
namespace {

constexpr size_t kMaxNumberChars = 255;
constexpr int kSignificantDigits = 18;
constexpr int kExponentLimit = 32767;
constexpr int kMinScale = -346;
constexpr int kMaxScale = 314;
// Integer values are tracked exactly up to this bound; beyond it they are
// outside every suffix's range anyway.
constexpr std::uint64_t kIntegerCap = std::uint64_t{1} << 40;

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000};

// The texts that scanDouble has handed to its general way, on this thread
// (see TEST_generalScans).
thread_local std::uint64_t generalScans = 0;

bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isInnerBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  c = upperAscii(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// How the number stands as an integer, for the type-suffix check.
struct IntegerView {
  bool isInteger = false;
  bool negative = false;
  std::uint64_t magnitude = 0;  // capped at kIntegerCap
};

bool inRange(const IntegerView& v, std::uint64_t maxPositive) {
  return v.negative ? v.magnitude <= maxPositive + 1 : v.magnitude <= maxPositive;
}

// Raises 13 when `suffix` does not suit the number before it; '#' and '!'
// always do, and any other character is no suffix at all.
void checkSuffix(int suffix, const IntegerView& v) {
  if (suffix == '%' && !(v.isInteger && inRange(v, 32767))) raiseRunError(kTypeMismatch);
  if (suffix == '&' && !(v.isInteger && inRange(v, 2147483647))) raiseRunError(kTypeMismatch);
}

// N * 10^scale with a rounding after each of at most three multiplications:
// the factors for the octal digits d0, d1, d2 of |scale|, in that order.
ExtFloat scaleByPowerOfTen(std::uint64_t n, int scale) {
  ExtFloat value = extFromUint(n);
  const PowerOfTen* table = scale < 0 ? kNegativePowers.data() : kPositivePowers.data();
  const unsigned magnitude = static_cast<unsigned>(scale < 0 ? -scale : scale);
  const unsigned digits[3] = {magnitude & 7, (magnitude >> 3) & 7, (magnitude >> 6) & 7};
  for (int place = 0; place < 3; ++place) {
    if (digits[place] == 0) continue;
    const PowerOfTen& f = table[place * 7 + digits[place] - 1];
    value = extMultiply(value, ExtFloat{false, f.significand, f.exponent});
  }
  return value;
}

double scanRadix(std::string_view text, size_t pos) {
  int base = 8;
  if (pos < text.size() && upperAscii(text[pos]) == 'H') {
    base = 16;
    ++pos;
  } else if (pos < text.size() && upperAscii(text[pos]) == 'O') {
    ++pos;
  }
  const size_t end = std::min(text.size(), pos + kMaxNumberChars);
  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::uint64_t u = 0;  // capped: beyond 32 bits only the suffix check cares
  bool tooWide = false;
  for (; pos < end; ++pos) {
    int digit = base == 16 ? hexValue(text[pos]) : (text[pos] >= '0' && text[pos] <= '7' ? text[pos] - '0' : -1);
    if (digit < 0) break;
    u = u * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (u > 0xFFFFFFFFu) {
      tooWide = true;
      u &= 0xFFFFFFFFu;
    }
  }
  const int suffix = pos < end ? static_cast<unsigned char>(text[pos]) : -1;
  const std::uint32_t pattern =
      negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(u)) : static_cast<std::uint32_t>(u);
  std::int32_t value;
  if (pattern < 65536 && suffix != '&') {
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern));
  } else {
    value = static_cast<std::int32_t>(pattern);
  }
  if (suffix == '%' && (tooWide || value < -32768 || value > 32767)) raiseRunError(kTypeMismatch);
  if (suffix == '&' && (tooWide || (!negative && u > 2147483647u) || (negative && u > 2147483648u))) {
    raiseRunError(kTypeMismatch);
  }
  return static_cast<double>(value);
}

// The text of a decimal number from a position on, at most kMaxNumberChars
// of it; blanks inside the number are skipped.
struct DecimalCursor {
  std::string_view text;
  size_t pos;
  size_t end;

  bool atEnd() const { return pos >= end; }
  char peek() const { return text[pos]; }
  void skipBlanks() {
    while (pos < end && isInnerBlank(text[pos])) ++pos;
  }
  // A sign, when one follows: whether it is '-'.
  bool takeSign() {
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) return text[pos++] == '-';
    return false;
  }
};

// A decimal number as the grammar reads it.
struct DecimalNumber {
  bool negative = false;
  std::uint64_t n = 0;    // the first kSignificantDigits significant digits
  int significant = 0;    // digits taken into n
  int pointPosition = 0;  // P: the decimal point's place after n's first digit
  bool anyDigit = false;
  bool nonzeroSeen = false;
  bool pointSeen = false;
  bool exponentLetter = false;
  int exponent = 0;
  std::uint64_t magnitude = 0;  // the digits as an integer, capped at kIntegerCap
};

// The digits and the point.
void scanMantissa(DecimalCursor& c, DecimalNumber& d) {
  while (!c.atEnd()) {
    const char ch = c.peek();
    if (isInnerBlank(ch) || (ch == '.' && !d.pointSeen)) {
      d.pointSeen = d.pointSeen || ch == '.';
      ++c.pos;
      continue;
    }
    if (!isDigit(ch)) return;
    ++c.pos;
    d.anyDigit = true;
    const int digit = ch - '0';
    d.magnitude = std::min(d.magnitude * 10 + static_cast<unsigned>(digit), kIntegerCap);
    if (digit == 0 && !d.nonzeroSeen) {
      if (d.pointSeen) --d.pointPosition;
      continue;
    }
    d.nonzeroSeen = true;
    if (d.significant < kSignificantDigits) {
      d.n = d.n * 10 + static_cast<unsigned>(digit);
      ++d.significant;
    }
    if (!d.pointSeen) ++d.pointPosition;
  }
}

// "E" or "D", a sign and digits, when they follow.
void scanExponent(DecimalCursor& c, DecimalNumber& d) {
  if (c.atEnd() || (upperAscii(c.peek()) != 'E' && upperAscii(c.peek()) != 'D')) return;
  d.exponentLetter = true;
  ++c.pos;
  c.skipBlanks();
  const bool negative = c.takeSign();
  for (;;) {
    c.skipBlanks();
    if (c.atEnd() || !isDigit(c.peek())) break;
    d.exponent = std::min(d.exponent * 10 + (c.peek() - '0'), kExponentLimit);
    ++c.pos;
  }
  if (negative) d.exponent = -d.exponent;
}

// The double nearest to the number, by the rounding steps of scaleByPowerOfTen.
double decimalValue(const DecimalNumber& d) {
  if (!d.nonzeroSeen) return 0.0;
  // An integer value of at most 15 digits is exact in a double, and the
  // scaling below gives exactly it: take the short way.
  const int integerDigits = d.pointPosition + d.exponent;
  if (integerDigits >= d.significant && integerDigits <= 15) {
    const double whole = static_cast<double>(d.n * kPowersOfTen[integerDigits - d.significant]);
    return d.negative ? -whole : whole;
  }
  const std::uint64_t n = d.n * kPowersOfTen[kSignificantDigits - d.significant];
  const int scale = std::clamp(d.exponent + d.pointPosition - kSignificantDigits, kMinScale, kMaxScale);
  ExtFloat value = scaleByPowerOfTen(n, scale);
  value.negative = d.negative;
  bool overflow = false;
  const double result = extToDouble(value, overflow);
  if (overflow) raiseRunError(kOverflow);
  return result;
}

double scanDecimal(std::string_view text, size_t pos) {
  DecimalCursor c{text, pos, std::min(text.size(), pos + kMaxNumberChars)};
  DecimalNumber d;
  c.skipBlanks();
  d.negative = c.takeSign();
  scanMantissa(c, d);
  scanExponent(c, d);
  const IntegerView integer{d.anyDigit && !d.pointSeen && !d.exponentLetter, d.negative, d.magnitude};
  checkSuffix(c.atEnd() ? -1 : static_cast<unsigned char>(c.peek()), integer);
  return decimalValue(d);
}

// The usual field, 1 to 8 bytes, all digits or a minus sign and digits:
// sets `value` and returns true; returns false for any other text. Below
// 10^8 its value is exact in a double, as the general way gives it, and a
// minus sign before no nonzero digit gives +0 there too. Four bytes at a
// time: all of a field of up to four, else the bytes before the last four,
// then the last four.
[[gnu::always_inline]] inline bool scanUsualField(std::string_view text, double& value) {
  using namespace digit_words;
  const size_t size = text.size();
  if (size - 1 >= 8) return false;
  const char* at = text.data();
  const bool minus = at[0] == '-';
  // '0' under each byte, '-' under a minus sign, which then reads as a
  // leading zero.
  const std::uint32_t zeros = kZeros ^ (minus ? '-' ^ '0' : 0);
  std::int32_t n;
  if (size <= 4) {
    const std::uint32_t offsets = loadRightAligned(at, size) - (zeros << (32 - 8 * size));
    if (!allDigitOffsets(offsets)) return false;
    n = static_cast<std::int32_t>(valueOfFourDigits(offsets));
  } else {
    const std::uint32_t first = loadRightAligned(at, size - 4) - (zeros << (64 - 8 * size));
    const std::uint32_t last = loadQuarterFirstLowest(at + size - 4) - kZeros;
    if (!allDigitOffsets(first) || !allDigitOffsets(last)) return false;
    n = static_cast<std::int32_t>(valueOfFourDigits(first) * 10000 + valueOfFourDigits(last));
  }
  value = static_cast<double>(minus ? -n : n);
  return true;
}

// Whether `text` begins with a letter that begins no exponent: the number
// ends before it begins, and is 0 (no suffix is a letter). The numeric
// fields of a file with LF line ends are mostly such words of names.
[[gnu::always_inline]] inline bool beginsWithAWord(std::string_view text) {
  if (text.empty()) return false;
  const char c = upperAscii(text[0]);
  return c >= 'A' && c <= 'Z' && c != 'E' && c != 'D';
}

}  // namespace

double scanDouble(std::string_view text) {
  double value;
  if (scanUsualField(text, value)) return value;
  if (beginsWithAWord(text)) return 0.0;
  ++generalScans;
  return scanDoubleInGeneral(text);
}

std::uint64_t TEST_generalScans() { return generalScans; }

// Not inlined into scanDouble, whose quick way would then pay for the
// general way's registers on every call.
[[gnu::noinline]] double scanDoubleInGeneral(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && isLeadingBlank(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == '&') return scanRadix(text, pos + 1);
  return scanDecimal(text, pos);
}

float roundToSingle(double value) {
  const float result = static_cast<float>(value);
  if (std::isinf(result)) raiseRunError(kOverflow);
  return result;
}

float scanSingle(std::string_view text) { return roundToSingle(scanDouble(text)); }

}  // namespace ranker
