// A time in seconds since 1970 as the date and time of day in UTC, by the
// proleptic Gregorian calendar, worked out without the host's C library so
// that every host gives the same page for the same files:
//   0          -> 1970-01-01 00:00:00
//   951782400  -> 2000-02-29 00:00:00
//   -1         -> 1969-12-31 23:59:59
#pragma once

#include <cstdint>
#include <optional>

namespace ranker {

struct UtcTime {
  std::int64_t year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Nothing when the year is beyond what a C library's broken-down time
// holds (its year less 1900 in an int).
std::optional<UtcTime> utcTimeOf(std::int64_t seconds);

}  // namespace ranker
