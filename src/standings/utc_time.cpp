#include "standings/utc_time.h"

#include <climits>

namespace ranker {

std::optional<UtcTime> utcTimeOf(std::int64_t seconds) {
  constexpr std::int64_t kDay = 86400;
  // Days and the second of the day, rounded towards the past.
  std::int64_t days = seconds / kDay;
  std::int64_t ofDay = seconds % kDay;
  if (ofDay < 0) {
    ofDay += kDay;
    --days;
  }
  // The civil date of a day count, by eras of 400 years (146097 days) that
  // start on 1 March, so that the leap day ends a year.
  const std::int64_t z = days + 719468;  // days since 0000-03-01
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;  // 0 to 146096
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0 to 399
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);             // 0 to 365
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;                                             // 0 to 11
  UtcTime t;
  t.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  t.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
  if (t.year - 1900 > INT_MAX || t.year - 1900 < INT_MIN) return std::nullopt;
  t.hour = static_cast<int>(ofDay / 3600);
  t.minute = static_cast<int>(ofDay / 60 % 60);
  t.second = static_cast<int>(ofDay % 60);
  return t;
}

}  // namespace ranker
