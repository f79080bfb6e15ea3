/*
 * Reads the map's day table into rows of five card numbers, converts between dates and day
 * indices, and looks up cards with bounds checks.
 */
#include "text/day_table.h"

#include "script/command_args.h"
#include "text/scrolling_screens.h"

namespace tavrin::text {

DayTable readDayTable(std::string_view data) {
  DayTable table;
  for (std::string_view line : dataScriptLines(data)) {
    // The limit is checked before the row is added, so at most kMaxDayLines rows are kept.
    if (line == ":END" || table.size() == kMaxDayLines) break;
    if (line.empty()) continue;
    const std::vector<std::string_view> fields = script::splitCommas(line);
    DayRow row{};
    for (size_t i = 0; i < row.size(); ++i) row[i] = script::decimalAt(fields, i);
    table.push_back(row);
  }
  return table;
}

int dayIndexOfDate(int32_t date) { return date < 1101 ? date - 1015 : date - 1084; }

// Days up to 16 give 1015 + day; every index above 16 gives 1101.
int32_t dateOfDayIndex(int day) { return day <= 16 ? kFirstMapDate + day : 1032 + 69; }

int32_t dayCard(const DayTable& table, int day, int location) {
  if (day < 0 || day >= kMapDays || static_cast<size_t>(day) >= table.size()) return 0;
  if (location < 0 || location >= kMapLocations) return 0;
  return table[static_cast<size_t>(day)][static_cast<size_t>(location)];
}

}  // namespace tavrin::text
