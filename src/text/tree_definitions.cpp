#include "text/tree_definitions.h"

#include <algorithm>

#include "script/command_table.h"
#include "text/scrolling_screens.h"

namespace tavrin::text {
namespace {

std::string_view nextField(std::string_view& rest) {
  const size_t comma = rest.find(',');
  const std::string_view field = rest.substr(0, comma);
  rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  return field;
}

void addEntry(TreeDefinition& tree, std::string_view line) {
  const size_t blanks = std::min(line.find_first_not_of(" \t"), line.size());
  std::string_view rest = line.substr(blanks);
  tree.entryDepths.push_back(static_cast<int32_t>(std::min<size_t>(blanks, kMaxTreeDepth)));
  tree.entryTexts.emplace_back(nextField(rest));
  tree.entryBits.push_back(script::parseDecimal(nextField(rest)));
  tree.entryTargets.emplace_back(nextField(rest));
}

}  // namespace

TreeDefinitions readTrees(std::string_view data) {
  TreeDefinitions trees;
  size_t current = 0;
  for (std::string_view line : dataScriptLines(data)) {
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
