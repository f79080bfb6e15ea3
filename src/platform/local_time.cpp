/*
 * Parses and validates "YYYY-MM-DD HH:MM:SS" texts and advances a date-time by a number of
 * seconds. Both work through a count of days since 1970-01-01: daysFromCivil turns a date into
 * that count and civilFromDays turns it back. Parsing checks the day of the month by a round trip
 * through both, and addSeconds works on total seconds before splitting them back into a date and a
 * time of day.
 */
#include "platform/local_time.h"

#include <charconv>

namespace tavrin::platform {
namespace {

// Days since 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
int64_t daysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so the leap day falls at the end of the year; for example,
  // 2024-02-29 is counted in year 2023.
  y -= m <= 2;
  // Rounds toward minus infinity for negative years, so each 400-year era of 146097 days starts at
  // a multiple of 400.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Gives the day of that March-based year, with March as month 0. For April, (153 * 1 + 2) / 5 =
  // 31, the 31 days of March.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil: it splits the count into eras, years of the era and days of the
// year, then maps the March-based month back to 1–12.
void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Reads exactly `digits` characters as a number and fails unless the whole span parses.
std::optional<int> field(std::string_view text, size_t at, size_t digits) {
  int value = 0;
  const char* begin = text.data() + at;
  auto [end, ec] = std::from_chars(begin, begin + digits, value);
  if (ec != std::errc() || end != begin + digits) return std::nullopt;
  return value;
}

}  // namespace

std::optional<LocalDateTime> parseLocalDateTime(std::string_view text) {
  // The length and every separator position are fixed, so field() reads only within the text.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto y = field(text, 0, 4), mo = field(text, 5, 2), d = field(text, 8, 2);
  const auto h = field(text, 11, 2), mi = field(text, 14, 2), s = field(text, 17, 2);
  // The day's upper bound is not checked here; the round trip below rejects days the month lacks.
  if (!y || !mo || !d || !h || !mi || !s || *y < 1 || *mo < 1 || *mo > 12 || *d < 1 || *h > 23 || *mi > 59 || *s > 59) {
    return std::nullopt;
  }
  LocalDateTime t{*y, *mo, *d, *h, *mi, *s};
  int year = 0, month = 0, day = 0;
  // 2023-02-29 gives the same day count as 2023-03-01, so the date comes back as month 3 and the
  // parse fails.
  civilFromDays(daysFromCivil(t.year, t.month, t.day), year, month, day);
  if (month != t.month || day != t.day) return std::nullopt;  // 31 April, 29 February of a common year
  return t;
}

LocalDateTime addSeconds(const LocalDateTime& start, int64_t seconds) {
  const int64_t total = (daysFromCivil(start.year, start.month, start.day) * 86400) + start.hour * 3600 +
                        start.minute * 60 + start.second + seconds;
  // Floor division keeps `rest` within 0–86399. For total = -1, days is -1 and rest is 86399,
  // which gives 1969-12-31 23:59:59.
  const int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  const int64_t rest = total - days * 86400;
  LocalDateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

}  // namespace tavrin::platform
