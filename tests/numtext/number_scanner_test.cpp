/*
 * Checks the text-to-number scans scanDouble and scanSingle, first against tables of texts with
 * the value or run error expected, then against the general scan, scanDoubleInGeneral, over fixed
 * and random texts. Small wrappers turn a raised RunError into its code, so a value and an error
 * travel as one Outcome, which same compares and describe prints. The counter TEST_generalScans,
 * read before and after a scan, tells which way answered, since the value alone cannot show it.
 * The last test checks the word-level digit helpers directly against a byte loop. Random inputs
 * come from fixed seeds, so a failure repeats.
 */
#include "numtext/number_scanner.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "errors/run_error.h"
#include "numtext/digit_words.h"

namespace ranker {
namespace {

// A scan's outcome: its value or the code of the run error it raised.
using Outcome = std::variant<double, int>;

// Only RunError becomes an outcome; an exception of another type escapes and fails the test
// instead of passing for an error code.
Outcome doubleOutcome(std::string_view text) {
  try {
    return scanDouble(text);
  } catch (const RunError& e) {
    return static_cast<int>(e.code);
  }
}

Outcome singleOutcome(std::string_view text) {
  try {
    // Widening a single to a double is exact and keeps the sign of zero, so comparing the bits of
    // the doubles is as strict as comparing the singles.
    return static_cast<double>(scanSingle(text));
  } catch (const RunError& e) {
    return static_cast<int>(e.code);
  }
}

std::string describe(const Outcome& o) {
  if (std::holds_alternative<int>(o)) return "RunError " + std::to_string(std::get<int>(o));
  char buffer[64];
  // to_chars without a precision writes the shortest text that reads back to the same double, so
  // two values that differ in their last bit print differently. It adds no terminating 0; r.ptr
  // marks the end.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(o));
  return std::string(buffer, r.ptr);
}

// Values compare by their bits, so that -0 and +0 differ.
bool same(const Outcome& a, const Outcome& b) {
  // Keeps the value 6.0 apart from the error code 6, and guards the std::get calls below, which
  // throw when the alternative is not the one held.
  if (a.index() != b.index()) return false;
  if (std::holds_alternative<int>(a)) return std::get<int>(a) == std::get<int>(b);
  return std::bit_cast<std::uint64_t>(std::get<double>(a)) == std::bit_cast<std::uint64_t>(std::get<double>(b));
}

// The type of the literal picks the alternative of `expected`: 100.0 is a value, while an int such
// as kOverflow is an error code. A value written as 100 would therefore be taken for an error.
struct ScanCase {
  std::string text;
  Outcome expected;
};

void expectAll(const std::vector<ScanCase>& cases, Outcome (*scan)(std::string_view)) {
  for (const ScanCase& c : cases) {
    const Outcome got = scan(c.text);
    EXPECT_TRUE(same(got, c.expected)) << "text '" << c.text << "': got " << describe(got) << ", expected "
                                       << describe(c.expected);
  }
}

constexpr int kOverflow = 6;
constexpr int kTypeMismatch = 13;

// Shows the main rules on short texts: blanks inside a decimal number are skipped ("1 2" is 12), a
// comma ends it, "&" alone starts an octal number (&17 is 1*8 + 7 = 15), D marks an exponent as E
// does, and an exponent letter without digits is dropped ("5E" is 5).
TEST(ScanDouble, ThreeCharacterConfigurationTexts) {
  expectAll({{"100", 100.0}, {"050", 50.0},  {" 5 ", 5.0},  {"1.5", 1.5},  {"-10", -10.0},
             {"&H1", 1.0},   {"1E2", 100.0}, {"abc", 0.0},  {"", 0.0},     {"1,0", 1.0},
             {"&17", 15.0},  {"&HF", 15.0},  {"1 2", 12.0}, {".5", 0.5},   {"5E", 5.0},
             {"1D2", 100.0}, {"0.1", 0.1},   {"9E9", 9e9},  {"12%", 12.0}, {"1.%", kTypeMismatch},
             {"1/2", 1.0},   {"$50", 0.0}},
            doubleOutcome);
  EXPECT_EQ(roundToSingle(scanDouble("0.1")), 0.100000001490116119384765625f);
  // Singles near 9E9 are 1024 apart, and 9E9 / 1024 = 8789062.5 is a tie; it goes to the even
  // 8789062, and 8789062 * 1024 = 8999999488.
  EXPECT_EQ(roundToSingle(scanDouble("9E9")), 8999999488.0f);
}

// Rows that are easy to break: a hexadecimal number of up to 16 bits is read as signed 16-bit
// (&H8000 is -32768), a longer one as signed 32-bit (&H10000 is 65536, &HFFFFFFFF is -1). A blank
// ends it, so "&H1 2" is 1 where "1 2%" is 12. An integer suffix decides the error before the
// range does: "1E999%" is a type mismatch, "1E999#" an overflow. "-0" gives +0, which the
// comparison by bits tells from -0.
TEST(ScanDouble, GrammarEdges) {
  expectAll({{"--5", 0.0},
             {"1.2.3", 1.2},
             {"5E+", 5.0},
             {"1+5", 1.0},
             {"-0", 0.0},
             {"E12", 0.0},
             {".", 0.0},
             {"-", 0.0},
             {"#", 0.0},
             {"-%", kTypeMismatch},
             {"%", kTypeMismatch},
             {"x&H1", 0.0},
             {"-&H1", kTypeMismatch},
             {"1 %", 1.0},
             {"\t\n 42", 42.0},
             {"\r42", 42.0},
             {"- 4 2 . 5 e - 1", -4.25},
             {"1e+2x", 100.0},
             {"1E2.5", 100.0},
             {"0.05", 0.05},
             {"007", 7.0},
             {"1D-2", 0.01},
             {"5E-", 5.0},
             {"&H8000", -32768.0},
             {"&H7FFF", 32767.0},
             {"&H10000", 65536.0},
             {"&HFFFFFFFF", -1.0},
             {"&H1 2", 1.0},
             {"&H", 0.0},
             {"&", 0.0},
             {"&O9", 0.0},
             {"&o17", 15.0},
             {"&-1", -1.0},
             {"&H-8000", -32768.0},
             {"&H+F", 15.0},
             {"&HFFFF%", -1.0},
             {"&H10000%", kTypeMismatch},
             {"&H123456789%", kTypeMismatch},
             {"&H123456789&", kTypeMismatch},
             {"1 2%", 12.0},
             {"1E999%", kTypeMismatch},
             {"1E999#", kOverflow},
             {"1E999!", kOverflow},
             {"1E999x", kOverflow},
             {"12#", 12.0},
             {"1.5!", 1.5},
             {"-0%", 0.0}},
            doubleOutcome);
}

// A point or an exponent rules out an integer suffix even when the value is whole, as in "1.0%"
// and "1E2%". At the top of the range rounding decides: the halfway point above the largest double
// is about 1.79769313486231581E308, so a last digit of 8 still rounds down to the largest and 9
// overflows.
TEST(ScanDouble, FailureTable) {
  expectAll({{"1E309", kOverflow},
             {"2E308", kOverflow},
             {"1E99999", kOverflow},
             {"40000%", kTypeMismatch},
             {"1.0%", kTypeMismatch},
             {"1E2%", kTypeMismatch},
             {"1.5&", kTypeMismatch},
             {"2147483648&", kTypeMismatch},
             {"&HFFFFFFFF&", kTypeMismatch},
             {"1.7976931348623157E308", 1.7976931348623157E308},
             {"1.7976931348623159E308", kOverflow},
             {"1.7976931348623158E308", 1.7976931348623157E308},
             {"-1E309", kOverflow}},
            doubleOutcome);
}

// The result is rounded to a single before its range is judged: 3.4028235E38 rounds to the largest
// single, while 3.4028236E38 lies past the halfway point above it and overflows. 16777217 is a tie
// that goes to the even 16777216. Too small a value is no error: 7E-46 is just under half the
// smallest subnormal and gives 0, and a negative one gives -0. The & suffix widens &HFFFF from -1
// to 65535.
TEST(ScanSingle, NumericFieldTexts) {
  const double largestSingle = std::numeric_limits<float>::max();
  expectAll({{"1234", 1234.0},
             {"12abc", 12.0},
             {"x12", 0.0},
             {"", 0.0},
             {"1\t2", 12.0},
             {"1\n2", 12.0},
             {"16777217", 16777216.0},
             {"0.1", static_cast<double>(0.1f)},
             {"1E-50", 0.0},
             {"-1E-50", -0.0},
             {"1E-400", 0.0},
             {"-1E-400", -0.0},
             {"3.4028235E38", largestSingle},
             {"3.4028236E38", kOverflow},
             {"3.4E38", 3.3999999521443642E+38},
             {"1E39", kOverflow},
             {std::string(40, '9'), kOverflow},
             {"1E309", kOverflow},
             {"1E99999", kOverflow},
             {"1E-99999", 0.0},
             {"-32768%", -32768.0},
             {"32768%", kTypeMismatch},
             {"-2147483648&", -2147483648.0},
             {"2147483647&", 2147483648.0},  // the integer fits; the single rounds it
             {"&HFFFF", -1.0},
             {"&HFFFF&", 65535.0},
             {"&H-1", -1.0},
             {"&h1f", 31.0},
             {"1.401298464324817E-45", static_cast<double>(std::numeric_limits<float>::denorm_min())},
             {"7E-46", 0.0}},
            singleOutcome);
}

// The first two texts have 21 digits: the first 18 are kept and the three dropped ones count as a
// factor of 10^3, so 901 and 999 at the end give the same value. In the last line the zeros after
// the point are not significant, and dropped fraction digits leave the scale alone.
TEST(ScanDouble, DigitsAfterTheEighteenthOnlyRaiseTheMagnitude) {
  EXPECT_EQ(scanDouble("123456789012345678901"), 1.2345678901234568E+20);
  EXPECT_EQ(scanDouble("123456789012345678999"), 1.2345678901234568E+20);
  EXPECT_EQ(scanDouble("0.000123456789012345678999"), scanDouble("0.000123456789012345678"));
}

TEST(ScanDouble, OnlyTheFirst255CharactersAreExamined) {
  // With 254 zeros a following 7 is character 255 and still counts; in "07" the 7 is character 256
  // and is left out.
  const std::string zeros(254, '0');
  EXPECT_EQ(scanDouble(zeros + "7"), 7.0);
  EXPECT_EQ(scanDouble(zeros + "07"), 0.0);
  EXPECT_EQ(scanDouble("   " + zeros + "7"), 7.0);  // counted after the leading blanks
  EXPECT_EQ(scanDouble("&H" + zeros + "F"), 15.0);  // counted after the prefix
  EXPECT_EQ(scanDouble(zeros + "1%"), 1.0);         // the suffix stands beyond the limit
}

TEST(ScanDouble, ExponentSaturatesAndTheScaleIsLimited) {
  EXPECT_EQ(scanDouble("1E-32768"), 0.0);
  EXPECT_EQ(scanDouble("1E-999999999999"), 0.0);
  EXPECT_EQ(doubleOutcome("0.0000001E999999999"), Outcome{kOverflow});
  EXPECT_EQ(scanDouble("1E-330"), 0.0);
  // The smallest subnormal is about 4.94E-324, so 5E-324 rounds to it, while 1E-330 above is far
  // below half of it and gives 0.
  EXPECT_EQ(scanDouble("5E-324"), std::numeric_limits<double>::denorm_min());
  // The length of the number and the written exponent have to be combined before the scale is
  // limited: 200 - 300 = -100.
  EXPECT_EQ(scanDouble("1" + std::string(200, '0') + "E-300"), 1E-100);
}

TEST(ScanSingle, SeventeenDigitTextOfEverySingleScansBack) {
  std::mt19937 rng(20261222);
  int checked = 0;
  // Stops before 255, the exponent field of infinities and NaNs; field 0 covers the subnormals.
  for (int exponent = 0; exponent < 255; ++exponent) {
    for (int i = 0; i < 400; ++i) {
      const std::uint32_t bits = (rng() & 0x807FFFFFu) | (static_cast<std::uint32_t>(exponent) << 23);
      const float value = std::bit_cast<float>(bits);
      // A zero is skipped because the sign of -0 would be lost: the scan reads "-0" as +0, and the
      // bits would differ.
      if (value == 0.0f) continue;
      char text[40];
      // Sixteen digits after the point and one before it make 17, enough to identify any double
      // and so any single widened to one.
      auto r = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::scientific, 16);
      const std::string_view s(text, static_cast<size_t>(r.ptr - text));
      ASSERT_EQ(std::bit_cast<std::uint32_t>(scanSingle(s)), bits) << s;
      ++checked;
    }
  }
  // At most 255 * 400 = 102000 values are tried, so this leaves room for a few skipped zeros but
  // fails if the loop checks next to nothing.
  EXPECT_GT(checked, 100000);
}

// Integers below 10^15 are less than 2^53, about 9.007 * 10^15, so the cast to double is exact and
// can serve as the reference.
TEST(ScanDouble, IntegersOfUpTo15DigitsAreExact) {
  std::mt19937_64 rng(15);
  for (int digits = 1; digits <= 15; ++digits) {
    std::uint64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    for (int i = 0; i < 3000; ++i) {
      const std::uint64_t n = rng() % limit;
      const std::string text = std::to_string(n);
      ASSERT_EQ(scanDouble(text), static_cast<double>(n)) << text;
      // For n = 0 the scan gives +0 and the reference is -0; ASSERT_EQ uses ==, which holds them
      // equal.
      ASSERT_EQ(scanDouble("-" + text), -static_cast<double>(n)) << text;
    }
    const std::string largest = std::to_string(limit - 1);
    ASSERT_EQ(scanDouble(largest), static_cast<double>(limit - 1));
  }
}

Outcome generalOutcome(std::string_view text) {
  try {
    return scanDoubleInGeneral(text);
  } catch (const RunError& e) {
    return static_cast<int>(e.code);
  }
}

// scanDouble's quick way for integer fields gives what the general way
// gives, on integer texts of every length from 1 to 25: the powers of ten and
// their neighbours, 2^53 and its, and texts past 18 significant digits, where
// the general way keeps only the first 18 (1000000000000000065 -> 1e18),
// with signs and leading zeros, and texts that are not plain integers. A
// quick way widened past its eight bytes fails here.
TEST(ScanDouble, TheQuickWayGivesWhatTheGeneralWayGives) {
  // Above 2^53 = 9007199254740992 doubles are 2 apart, so ...993 and ...995 are ties, going to the
  // even neighbours ...992 and ...996. The two texts starting 18446744 are 2^64 - 1 and 2^64, the
  // last value a 64-bit integer holds and the first it does not.
  std::vector<std::string> digits = {"0",
                                     "1",
                                     "7",
                                     "9007199254740991",
                                     "9007199254740992",
                                     "9007199254740993",
                                     "9007199254740995",
                                     "1000000000000000065",
                                     "18446744073709551615",
                                     "18446744073709551616",
                                     "99999999999999999999999"};
  std::string nines, power = "1";
  for (int k = 1; k <= 25; ++k) {
    nines += '9';
    digits.push_back(nines);  // 10^k - 1
    digits.push_back(power);  // 10^(k-1)
    // The power with its last digit made 1: "100" gives "101". For k = 1 this is just "1" again, a
    // harmless repeat.
    digits.push_back(power.substr(0, power.size() - 1) + "1");
    power += '0';
  }
  std::mt19937_64 rng(25);
  for (int length = 1; length <= 25; ++length) {
    for (int i = 0; i < 40; ++i) {
      std::string random(static_cast<size_t>(length), '0');
      for (char& c : random) c = static_cast<char>('0' + rng() % 10);
      digits.push_back(random);
    }
  }
  std::vector<std::string> texts;
  for (const std::string& d : digits) {
    for (const char* sign : {"", "-", "+"}) {
      for (size_t zeros = 0; zeros <= 4; ++zeros) {
        const std::string text = sign + std::string(zeros, '0') + d;
        // The limit of 25 counts the sign and the added zeros too, so the longest digit strings
        // appear only without them.
        if (text.size() <= 25) texts.push_back(text);
      }
    }
  }
  for (const char* odd : {"",
                          "-",
                          "+",
                          "--1",
                          "-+1",
                          "1-",
                          "12x",
                          "x12",
                          "1 2",
                          " 12",
                          "12 ",
                          "1.",
                          "1.5",
                          "1E2",
                          "12%",
                          "12&",
                          "99999%",
                          "&H10",
                          "-0",
                          "-00000000000000",
                          "-99999999999999"}) {
    texts.push_back(odd);
  }
  for (const std::string& text : texts) {
    const Outcome quick = doubleOutcome(text);
    const Outcome general = generalOutcome(text);
    ASSERT_TRUE(same(quick, general)) << "text '" << text << "': " << describe(quick) << " against "
                                      << describe(general);
  }
  // Agreement alone would pass if both ways were wrong alike, so one value is fixed. Doubles are
  // 128 apart just above 10^18: the 18 kept digits give 10^18 + 60, which rounds down, where all
  // 19 digits, 10^18 + 65, would round up.
  EXPECT_EQ(doubleOutcome("1000000000000000065"), Outcome{1e18});
}

// The usual fields, 1 to 8 bytes of digits perhaps after a minus sign, are
// answered by the quick way alone, and with the general way's value; the
// others reach the general way. A quick way that stops taking one of them,
// or takes one it should leave, fails here.
TEST(ScanDouble, TheUsualFieldsTakeTheQuickWay) {
  std::vector<std::string> usual = {"0", "7", "-1", "-", "-0", "00", "1496", "-404", "150", "9999999", "-9999999",
                                    "12345678", "99999999", "-1234567", "00000000", "-0000000", "10000000", "09",
                                    // Words of names, as the numeric fields of a file with LF line ends are.
                                    "Ysolde", "Kell\n460", "a12", "Z", "zE5%", "f&", "C\t1", "X1E400"};
  std::mt19937 rng(8);
  for (size_t length = 1; length <= 8; ++length) {
    for (int i = 0; i < 200; ++i) {
      std::string text(length, '0');
      for (char& c : text) c = static_cast<char>('0' + rng() % 10);
      usual.push_back(text);
      // The sign takes one of the eight bytes, so a minus goes only before texts of up to seven
      // digits.
      if (length < 8) usual.push_back("-" + text);
    }
  }
  for (const std::string& text : usual) {
    const std::uint64_t before = TEST_generalScans();
    const Outcome quick = doubleOutcome(text);
    // Checked before generalOutcome runs, so that a general scan made there cannot be blamed on
    // scanDouble.
    ASSERT_EQ(TEST_generalScans(), before) << "text '" << text << "' left the quick way";
    const Outcome general = generalOutcome(text);
    ASSERT_TRUE(same(quick, general)) << "text '" << text << "': " << describe(quick) << " against "
                                      << describe(general);
  }
  EXPECT_EQ(doubleOutcome("-0"), Outcome{0.0});  // +0, as the general way gives it
  EXPECT_EQ(doubleOutcome("99999999"), Outcome{99999999.0});
  EXPECT_EQ(doubleOutcome("-1234567"), Outcome{-1234567.0});
  // Near misses of the quick way: nine bytes, blanks, a plus sign, '/' and ':' which stand just
  // before '0' and just after '9', and words starting with the exponent letters D and E, unlike
  // the other words above. 0xB1 is '1' with its high bit set, so a test that ignored that bit
  // would accept it; its literal is split because "\xB12" would read as one escape.
  for (const char* other : {"",
                            "123456789",
                            "-12345678",
                            " 12",
                            "12 ",
                            "+12",
                            "1.5",
                            "12a",
                            "--1",
                            "1-",
                            "1/2",
                            "1:2",
                            "12%",
                            "&H10",
                            "1E2",
                            "1\t2",
                            "E5",
                            "e5%",
                            "D2",
                            "d",
                            "\xC9",
                            "\xB1"
                            "2"}) {
    const std::uint64_t before = TEST_generalScans();
    (void)doubleOutcome(other);
    EXPECT_EQ(TEST_generalScans(), before + 1) << "text '" << other << "' took the quick way";
  }
}

// Random short fields of digits, signs and their neighbours in the byte
// table ('/', ':', ',', '.'), blanks, suffixes and high bytes: scanDouble
// and its general way agree on the value or the error of each.
TEST(ScanDouble, RandomShortFieldsAgreeWithTheGeneralWay) {
  // 40 of the 73 characters are digits, so plain numbers stay frequent. '@', '[', '`' and '{' are
  // the neighbours of the letter ranges. The literal is split after \xFF because the D that
  // follows is a hexadecimal digit and would join the escape.
  static constexpr char kBytes[] =
      "0123456789012345678901234567890123456789--+/:,. \t\rE%&#x\x80\xB0\xFF"
      "DdeHhOoKkZz@[`{";
  std::mt19937 rng(3);
  std::string text;
  for (int i = 0; i < 1000000; ++i) {
    // Lengths run from 1 to 9, one past the eight bytes the quick way takes.
    text.assign(1 + rng() % 9, '0');
    // The - 1 leaves out the literal's terminating 0.
    for (char& c : text) c = kBytes[rng() % (sizeof kBytes - 1)];
    const Outcome quick = doubleOutcome(text);
    const Outcome general = generalOutcome(text);
    ASSERT_TRUE(same(quick, general)) << "text '" << text << "': " << describe(quick) << " against "
                                      << describe(general);
  }
}

// The quick way loads only the bytes of the text: every length from 1 to 8
// in an allocation of exactly that size, which the address sanitizer guards.
TEST(ScanDouble, TheQuickWayReadsOnlyTheTextsBytes) {
  for (size_t length = 1; length <= 8; ++length) {
    const std::unique_ptr<char[]> bytes(new char[length]);
    std::memset(bytes.get(), '7', length);
    EXPECT_EQ(scanDouble(std::string_view(bytes.get(), length)), std::stod(std::string(length, '7')));
    bytes[0] = '-';
    // A lone minus sign scans as 0; it is handled apart because std::stod throws on the empty
    // string that would remain.
    EXPECT_EQ(scanDouble(std::string_view(bytes.get(), length)),
              length == 1 ? 0.0 : -std::stod(std::string(length - 1, '7')));
  }
}

// The word tests against the same tests a byte at a time: every byte value
// at every position of texts of 1 to 4 bytes among digits, '-' in the first
// place or not (a minus sign's place reads as a leading zero), so that a borrow or a carry between bytes, a wrong
// constant or a byte loaded from the wrong place shows.
TEST(DigitWords, TheDigitTestAndTheValueAgreeWithOneByteAtATime) {
  using namespace digit_words;
  for (size_t size = 1; size <= 4; ++size) {
    for (const char background : {'0', '5', '9'}) {
      for (const char first : {background, '-'}) {
        for (size_t at = 0; at < size; ++at) {
          for (int value = 0; value < 256; ++value) {
            char text[4];
            std::memset(text, background, sizeof text);
            text[0] = first;
            // Written after the first byte is set, so at place 0 it replaces `first`; the sign is
            // therefore read back from the text below.
            text[at] = static_cast<char>(value);
            const bool minus = text[0] == '-';
            // '-' ^ '0' turns the lowest '0' of kZeros into '-', so that a minus sign subtracts to
            // 0. The shift then lines the bytes up with the text, its last byte highest: for "-7"
            // the subtrahends are 0x302D0000 and the offsets 0x07000000, worth 7. As size is at
            // least 1, the shift is at most 24 and stays defined.
            const std::uint32_t subtrahends = (kZeros ^ (minus ? '-' ^ '0' : 0)) << (32 - 8 * size);
            const std::uint32_t offsets = loadRightAligned(text, size) - subtrahends;
            bool digits = true;
            std::uint32_t number = 0;
            for (size_t k = 0; k < size; ++k) {
              const bool sign = k == 0 && minus;
              digits = digits && (sign || (text[k] >= '0' && text[k] <= '9'));
              // Meaningless once a byte is no digit, but unsigned and so free of overflow trouble;
              // it is compared only when `digits` holds.
              number = number * 10 + (sign ? 0 : static_cast<std::uint32_t>(text[k] - '0'));
            }
            ASSERT_EQ(allDigitOffsets(offsets), digits) << size << " bytes, " << value << " at " << at;
            if (digits) {
              ASSERT_EQ(valueOfFourDigits(offsets), number) << size << " bytes, " << value << " at " << at;
            }
          }
        }
      }
    }
  }
  // Every four digits.
  for (std::uint32_t n = 0; n < 10000; ++n) {
    // Four digits and the terminating 0 that snprintf writes; %04u keeps the leading zeros, so 7
    // becomes "0007" and all four bytes are digits.
    char text[5];
    std::snprintf(text, sizeof text, "%04u", static_cast<unsigned>(n));
    const std::uint32_t offsets = loadQuarterFirstLowest(text) - kZeros;
    ASSERT_TRUE(allDigitOffsets(offsets)) << text;
    ASSERT_EQ(valueOfFourDigits(offsets), n) << text;
  }
}

}  // namespace
}  // namespace ranker
