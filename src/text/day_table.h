#pragma once
// The town map's day table, read from the data script "mapctrl": one line per day index from day 0, five
// comma-separated decimal card numbers (locations 1–5), up to 1000 lines or a line ":END", empty lines
// skipped. The map covers 15 October (1015) to 1 November (1101), day indices 0–17.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrin::text {

inline constexpr int kMapLocations = 5;
inline constexpr int kMapDays = 18;
inline constexpr size_t kMaxDayLines = 1000;
inline constexpr int32_t kFirstMapDate = 1015;

using DayRow = std::array<int32_t, kMapLocations>;
using DayTable = std::vector<DayRow>;

DayTable readDayTable(std::string_view data);

// The day index of a date: d − 1015 before 1101, else d − 1084 (1101 → 17). Any value, unchecked.
int dayIndexOfDate(int32_t date);
// The date of a day index 0–17: 1015 + i, and 1101 for day 17.
int32_t dateOfDayIndex(int day);
// The card number of a location (0-based) on a day; 0 (closed) for a day outside 0–17 or past the table.
int32_t dayCard(const DayTable& table, int day, int location);
// The flag (F) that opens a location (0-based) on a day, and the value (V) that records its visit.
inline int mapCellNumber(int day, int location) { return 101 + 5 * day + location; }

}  // namespace tavrin::text
