/*
 * Checks the local date-time helpers and the headless host's clock. Parsing accepts only
 * well-formed text that names a real calendar date. Adding seconds carries through days, months
 * and years. The host's clock moves with its virtual sleep, from a fixed start or from a date set
 * later.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"

namespace tavrin::platform {
namespace {

TEST(LocalTime, ParsesOnlyRealDatesAndAdvancesAcrossMonthsAndYears) {
  EXPECT_EQ(parseLocalDateTime("2024-02-29 23:59:58"), (LocalDateTime{2024, 2, 29, 23, 59, 58}));
  // Each rejected text breaks one rule: a 29 February in a common year, a 31st in a 30-day month,
  // month 13, hour 24, a T separator, an unpadded month, year zero, and missing seconds.
  for (const char* bad : {"2023-02-29 00:00:00", "2024-04-31 10:00:00", "2024-13-01 00:00:00", "2024-01-01 24:00:00",
                          "2024-01-01T00:00:00", "2024-1-01 00:00:00", "0000-01-01 00:00:00", "2024-01-01 00:00"}) {
    EXPECT_FALSE(parseLocalDateTime(bad)) << bad;
  }
  EXPECT_EQ(addSeconds({2024, 2, 29, 23, 59, 58}, 3), (LocalDateTime{2024, 3, 1, 0, 0, 1}));
  EXPECT_EQ(addSeconds({1999, 12, 31, 23, 0, 0}, 3600), (LocalDateTime{2000, 1, 1, 0, 0, 0}));
  EXPECT_EQ(addSeconds({2000, 1, 1, 0, 0, 0}, 366 * 86400), (LocalDateTime{2001, 1, 1, 0, 0, 0}));  // 2000 is leap
}

TEST(LocalTime, TheHeadlessClockStartsIn2000OrAtTheGivenDate) {
  HeadlessHost host;
  EXPECT_EQ(host.localDateTime(), (LocalDateTime{2000, 1, 1, 0, 0, 0}));
  host.sleep(61500);
  // 61500 ms is 61.5 s and only whole seconds show, so the clock reads 00:01:01.
  EXPECT_EQ(host.localDateTime(), (LocalDateTime{2000, 1, 1, 0, 1, 1}));
  host.setDateStart({2026, 12, 31, 23, 59, 30});
  // Time already slept still counts after the new start: 23:59:30 plus 61 s crosses into the next
  // year at 00:00:31.
  EXPECT_EQ(host.localDateTime(), (LocalDateTime{2027, 1, 1, 0, 0, 31}));
}

}  // namespace
}  // namespace tavrin::platform
