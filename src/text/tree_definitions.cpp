/*
 * Parses "seltree" into five trees stored as parallel vectors, with one entry for each non-empty
 * line. An "END" line moves to the next tree, and reading stops at "ALLEND" or after the fifth
 * "END".
 */
#include "text/tree_definitions.h"

#include <algorithm>

#include "script/command_args.h"
#include "text/scrolling_screens.h"

namespace tavrin::text {
namespace {

void addEntry(TreeDefinition& tree, std::string_view line) {
  const size_t blanks = std::min(line.find_first_not_of(" \t"), line.size());
  const std::vector<std::string_view> fields = script::splitCommas(line.substr(blanks));
  // Depth is capped, so 12 leading blanks give depth 9.
  tree.entryDepths.push_back(static_cast<int32_t>(std::min<size_t>(blanks, kMaxTreeDepth)));
  tree.entryTexts.emplace_back(fields[0]);
  tree.entryBits.push_back(script::decimalAt(fields, 1));
  tree.entryTargets.emplace_back(fields.size() > 2 ? fields[2] : std::string_view{});
}

}  // namespace

TreeDefinitions readTrees(std::string_view data) {
  TreeDefinitions trees;
  size_t current = 0;
  for (std::string_view line : dataScriptLines(data)) {
    // After the fifth "END", current equals trees.size(), so reading stops before it can index
    // past the array.
    if (line == "ALLEND" || current == trees.size()) break;
    if (line == "END") {
      ++current;
    } else if (!line.empty() && trees[current].size() < kMaxTreeEntries) {
      addEntry(trees[current], line);
    }
  }
  return trees;
}

}  // namespace tavrin::text
