#pragma once
// The selection trees, read from the data script "seltree": trees 0–4 one after another, each ending at a
// line "END", the file at a line "ALLEND"; at most 500 entries a tree; empty lines skipped. An entry line
// is leading blanks (its depth, at most 9 counted) and three comma-separated fields: the button text, the
// tree bit (decimal) and the target script, empty for an entry that opens sub-entries.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::text {

inline constexpr int kTreeCount = 5;
inline constexpr size_t kMaxTreeEntries = 500;
inline constexpr int kMaxTreeDepth = 9;

struct TreeDefinition {
  std::vector<std::string> entryTexts;    // Shift-JIS
  std::vector<std::string> entryTargets;  // empty for a branch
  std::vector<int32_t> entryBits;
  std::vector<int32_t> entryDepths;
  size_t size() const { return entryTexts.size(); }
};

using TreeDefinitions = std::array<TreeDefinition, kTreeCount>;

TreeDefinitions readTrees(std::string_view data);

}  // namespace tavrin::text
