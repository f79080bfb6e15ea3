// Feeds arbitrary bytes to the readers of the data scripts "mapctrl" (the town map's day table) and
// "seltree" (the selection trees), then looks every day and location up in the table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/day_table.h"
#include "text/tree_definitions.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const text::DayTable table = text::readDayTable(bytes);
  int32_t sum = 0;
  for (int day = -1; day <= text::kMapDays; ++day) {
    for (int location = 0; location < text::kMapLocations; ++location) sum += text::dayCard(table, day, location) & 1;
  }
  const text::TreeDefinitions trees = text::readTrees(bytes);
  for (const text::TreeDefinition& tree : trees) {
    if (tree.size() > text::kMaxTreeEntries || tree.entryBits.size() != tree.size() ||
        tree.entryDepths.size() != tree.size() || tree.entryTargets.size() != tree.size()) {
      __builtin_trap();
    }
    for (int32_t depth : tree.entryDepths) {
      if (depth < 0 || depth > text::kMaxTreeDepth) __builtin_trap();
    }
  }
  return sum < 0 ? 1 : 0;
}
