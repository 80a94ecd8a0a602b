// The page's time of the standings: the same date on every host, as the C
// library of POSIX gives it where it has one.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "standings/utc_time.h"

namespace ranker {
namespace {

TEST(UtcTime, TheEdgesOfDaysMonthsAndLeapYears) {
  struct Case {
    std::int64_t seconds;
    std::int64_t year;
    int month, day, hour, minute, second;
  };
  const Case cases[] = {
      {0, 1970, 1, 1, 0, 0, 0},
      {-1, 1969, 12, 31, 23, 59, 59},
      {951782400, 2000, 2, 29, 0, 0, 0},  // a leap day of a century divisible by 400
      {4107542400, 2100, 3, 1, 0, 0, 0},  // 2100 has none
      {1798761599, 2026, 12, 31, 23, 59, 59},
      {-62135596800, 1, 1, 1, 0, 0, 0},
      {253402300799, 9999, 12, 31, 23, 59, 59},
      {253402300800, 10000, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<UtcTime> t = utcTimeOf(c.seconds);
    ASSERT_TRUE(t) << c.seconds;
    EXPECT_EQ(t->year, c.year) << c.seconds;
    EXPECT_EQ(t->month, c.month) << c.seconds;
    EXPECT_EQ(t->day, c.day) << c.seconds;
    EXPECT_EQ(t->hour, c.hour) << c.seconds;
    EXPECT_EQ(t->minute, c.minute) << c.seconds;
    EXPECT_EQ(t->second, c.second) << c.seconds;
  }
  EXPECT_FALSE(utcTimeOf(INT64_MAX));
  EXPECT_FALSE(utcTimeOf(INT64_MIN));
}

#ifndef _WIN32
// Against gmtime_r over days from 1600 to 2400 and a few seconds of each,
// and up to where the year no longer fits; where the C library's time is
// 32 bits, over the times it holds.
TEST(UtcTime, TheSameAsTheCLibrarysGmtime) {
  const auto check = [](std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (static_cast<std::int64_t>(t) != seconds) return;
    std::tm utc{};
    const bool has = ::gmtime_r(&t, &utc) != nullptr;
    const std::optional<UtcTime> mine = utcTimeOf(seconds);
    ASSERT_EQ(mine.has_value(), has) << seconds;
    if (!has) return;
    ASSERT_EQ(mine->year, std::int64_t{utc.tm_year} + 1900) << seconds;
    ASSERT_EQ(mine->month, utc.tm_mon + 1) << seconds;
    ASSERT_EQ(mine->day, utc.tm_mday) << seconds;
    ASSERT_EQ(mine->hour, utc.tm_hour) << seconds;
    ASSERT_EQ(mine->minute, utc.tm_min) << seconds;
    ASSERT_EQ(mine->second, utc.tm_sec) << seconds;
  };
  for (std::int64_t day = -135140; day <= 157054; ++day) {
    for (const std::int64_t second : {0, 1, 3599, 43210, 86399}) check(day * 86400 + second);
  }
  for (std::int64_t seconds = 1; seconds > 0 && seconds < INT64_MAX / 3; seconds = seconds * 3 + 7) {
    check(seconds);
    check(-seconds);
  }
  for (const std::int64_t edge : {67768036191676799, 67768036191676800, -67768040609740801, -67768040609740800}) {
    check(edge);
  }
}
#endif

}  // namespace
}  // namespace ranker
