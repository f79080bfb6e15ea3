#pragma once
// Calendar dates and times of day as the player's clock shows them, and the arithmetic the hosts need
// to advance a given start by their clock. No time zones here: the host says what "local" is.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::platform {

struct LocalDateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;

  bool operator==(const LocalDateTime&) const = default;
};

// "YYYY-MM-DD HH:MM:SS" with a real calendar date (years 1–9999); nullopt otherwise.
std::optional<LocalDateTime> parseLocalDateTime(std::string_view text);
// `start` advanced by `seconds` (≥ 0) on the proleptic Gregorian calendar.
LocalDateTime addSeconds(const LocalDateTime& start, int64_t seconds);

}  // namespace tavrin::platform
