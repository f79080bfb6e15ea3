#include "text/day_table.h"

#include "script/command_table.h"
#include "text/scrolling_screens.h"

namespace tavrin::text {

DayTable readDayTable(std::string_view data) {
  DayTable table;
  for (std::string_view line : dataScriptLines(data)) {
    if (line == ":END" || table.size() == kMaxDayLines) break;
    if (line.empty()) continue;
    DayRow row{};
    for (int32_t& card : row) {
      const size_t comma = line.find(',');
      card = script::parseDecimal(line.substr(0, comma));
      line = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
    }
    table.push_back(row);
  }
  return table;
}

int dayIndexOfDate(int32_t date) { return date < 1101 ? date - 1015 : date - 1084; }

int32_t dateOfDayIndex(int day) { return day <= 16 ? kFirstMapDate + day : 1032 + 69; }

int32_t dayCard(const DayTable& table, int day, int location) {
  if (day < 0 || day >= kMapDays || static_cast<size_t>(day) >= table.size()) return 0;
  if (location < 0 || location >= kMapLocations) return 0;
  return table[static_cast<size_t>(day)][static_cast<size_t>(location)];
}

}  // namespace tavrin::text
