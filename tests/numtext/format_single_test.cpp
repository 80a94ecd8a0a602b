#include "numtext/format_single.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "numtext/number_scanner.h"

namespace ranker {
namespace {

struct FormatCase {
  float value;
  const char* text;
};

TEST(FormatSingle, PrintedForms) {
  const float largest = std::numeric_limits<float>::max();
  // The place of the last digit decides the notation, not size alone: 1E-7 fits in seven decimals
  // and stays plain, 1.1E-7 needs an eighth and takes an exponent. In the same way .1234567 is
  // plain but 0.01234567 is not.
  const FormatCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {5.0f, " 5"},
      {-5.0f, "-5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {1234.5f, " 1234.5"},
      {100000.0f, " 100000"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {1.5E-5f, " .000015"},
      {0.0001f, " .0001"},
      {3.4E38f, " 3.4E+38"},
      {-largest, "-3.402823E+38"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {0.1234567f, " .1234567"},
      {0.01234567f, " 1.234567E-02"},
      {0.000123456f, " 1.23456E-04"},
      {1E-7f, " .0000001"},
      {1.1E-7f, " 1.1E-07"},
      {123456.75f, " 123456.8"},
      {1234567.5f, " 1234568"},
      {9999999.5f, " 1E+07"},
      {16777216.0f, " 1.677722E+07"},
      {7.0000005f, " 7"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {1E10f, " 1E+10"},
      {-123456.7f, "-123456.7"},
      {-0.1234567f, "-.1234567"},
      {-1.234567E-38f, "-1.234567E-38"},
      {150.0f, " 150"},
      {0.05f, " .05"},
      {9.99999951e-17f, " 1E-16"},  // 9.999999506...E-17: the carry out of the first digit
      {-9.99999968e-23f, "-1E-22"},
      {9.9999995f, " 9.999999"},  // the single 9.999999046...
  };
  for (const FormatCase& c : cases) EXPECT_EQ(formatSingle(c.value), c.text) << c.value;
}

TEST(FormatSingle, InfinitiesAndNaNs) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(formatSingle(inf), " 1.#INF");
  EXPECT_EQ(formatSingle(-inf), "-1.#INF");
  // Sign and top mantissa bit alone give IND; clearing the sign or setting one more mantissa bit,
  // as below, gives NAN.
  EXPECT_EQ(formatSingle(std::bit_cast<float>(0xFFC00000u)), "-1.#IND");
  EXPECT_EQ(formatSingle(std::bit_cast<float>(0x7FC00000u)), " 1.#NAN");
  EXPECT_EQ(formatSingle(std::bit_cast<float>(0xFFC00001u)), "-1.#NAN");
  EXPECT_EQ(formatSingle(std::bit_cast<float>(0x7F800001u)), " 1.#NAN");
}

// Over random singles of every exponent: 2 to 13 bytes of the allowed
// characters, and the text scans back to within the 7-digit rounding.
TEST(FormatSingle, TextsAreShortAndScanBackWithinSevenDigits) {
  std::mt19937 rng(42);
  for (int i = 0; i < 300000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    // Infinities and NaNs print '#' and letters outside the set checked below.
    if (!std::isfinite(value)) continue;
    const std::string text = formatSingle(value);
    ASSERT_GE(text.size(), 2u);
    // The longest form is sign, digit, point, six digits and a four-character exponent: 1 + 1 + 1
    // + 6 + 4 = 13.
    ASSERT_LE(text.size(), 13u);
    ASSERT_EQ(text.find_first_not_of(" -.0123456789E+", 0), std::string::npos) << text;
    ASSERT_TRUE(text[0] == ' ' || text[0] == '-');
    if (value == 0.0f) continue;
    const double back = scanDouble(text);
    const double magnitude = std::fabs(static_cast<double>(value));
    // The worth of the seventh significant digit: for 1234.5 the floor is 3, so the unit is 10^-3.
    const double unit = std::pow(10.0, std::floor(std::log10(magnitude)) - 6);
    ASSERT_LE(std::fabs(back - static_cast<double>(value)), unit * 0.5000001 + magnitude * 1e-15) << text;
  }
}

TEST(NumberItemText, IsTheTextAndOneSpace) {
  EXPECT_EQ(numberItemText(150.0f).view(), " 150 ");
  EXPECT_EQ(numberItemText(-1.234567E-38f).view(), "-1.234567E-38 ");
  EXPECT_EQ(numberItemText(0.5f).view(), " .5 ");
}

// Every whole number below 10^7 (and its negative: all below 10^5, every
// seventh above, which keeps the run short under emulators) is printed by
// the quick way alone as its digits; a sample of them, and the edges, as the
// general way prints them. A quick way that stops taking a whole number, or
// that parts from its digits (a wrong multiplier, a lost leading zero),
// fails here.
TEST(NumberItemText, EveryWholeNumberBelowTenToTheSevenTakesTheQuickWay) {
  const std::uint64_t before = TEST_generalFormats();
  char expected[16];
  for (std::int32_t n = 0; n < 10000000; ++n) {
    for (const std::int32_t value : {n, -n}) {
      if (value < 0 && n >= 100000 && n % 7 != 0) continue;
      const NumberItemText item = numberItemText(static_cast<float>(value));
      expected[0] = value < 0 ? '-' : ' ';
      const auto end = std::to_chars(expected + 1, expected + sizeof expected, value < 0 ? -value : value).ptr;
      *end = ' ';
      const std::string_view text(expected, static_cast<size_t>(end + 1 - expected));
      if (item.view() != text) FAIL() << value << ": '" << item.view() << "'";
    }
  }
  EXPECT_EQ(TEST_generalFormats(), before);
  EXPECT_EQ(numberItemText(-0.0f).view(), " 0 ");
  EXPECT_EQ(TEST_generalFormats(), before);

  std::mt19937 rng(77);
  std::vector<float> sample = {0.0f, -0.0f, 1, 9, 10, 99, 100, 9999, 10000, 10001, 99999, 100000, 1000000, 9999999};
  for (int i = 0; i < 20000; ++i) sample.push_back(static_cast<float>(rng() % 10000000));
  for (const float value : sample) {
    for (const float signed_ : {value, -value}) {
      ASSERT_EQ(formatSingle(signed_), formatSingleInGeneral(signed_)) << signed_;
    }
  }
}

// The values that are no whole number below 10^7 reach the general way, each
// once; formatSingle and numberItemText give its text.
TEST(FormatSingle, OtherValuesTakeTheGeneralWay) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const float value : {0.5f, -1234.5f, 10000000.0f, -10000000.0f, 16777216.0f, 9999999.5f, 1e-45f, 3.4e38f, inf,
                            -inf, std::numeric_limits<float>::quiet_NaN(), std::bit_cast<float>(0xFFC00000u)}) {
    const std::uint64_t before = TEST_generalFormats();
    const std::string text = formatSingle(value);
    EXPECT_EQ(TEST_generalFormats(), before + 1) << value;
    EXPECT_EQ(text, formatSingleInGeneral(value)) << value;
    EXPECT_EQ(std::string(numberItemText(value).view()), text + " ") << value;
  }
}

}  // namespace
}  // namespace ranker
