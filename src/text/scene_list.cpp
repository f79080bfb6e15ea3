/*
 * Parses the sys_flashbak data into a SceneList, then finds scenes by label and sets their seen
 * flags. Every kept line adds exactly one entry to texts, labels and sourceLines together, so one
 * index refers to the same line in all three. markSceneSeen depends on that index to set flags and
 * to walk back to the group header.
 */
#include "text/scene_list.h"

#include "base/encoding.h"
#include "text/scrolling_screens.h"

namespace tavrin::text {
namespace {

// Tests for the six C whitespace characters directly, without depending on the locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

SceneList readSceneList(std::string_view data) {
  SceneList list;
  int number = 0;
  for (std::string_view raw : dataScriptLines(data)) {
    // Every line is counted, blank ones too, so sourceLines matches the line numbers of the data
    // script.
    ++number;
    const std::string_view line = trimBlanks(raw);
    if (line.empty()) continue;
    list.sourceLines.push_back(number);
    if (line.front() == ':' || line.front() == '*') {
      list.texts.emplace_back(line);
      list.labels.emplace_back();
      // ":END" is compared after trimming and is stored before reading stops.
      if (line == kSceneListEnd) break;
      continue;
    }
    const size_t comma = line.find(',');
    // "Title,k1,extra" gives the text "Title" and the label "k1", and the third field is dropped.
    // Blanks next to the commas are kept.
    list.texts.emplace_back(line.substr(0, comma));
    if (comma == std::string_view::npos) {
      list.labels.emplace_back();
    } else {
      const std::string_view rest = line.substr(comma + 1);
      list.labels.emplace_back(rest.substr(0, rest.find(',')));
    }
  }
  return list;
}

int findSceneLabel(const SceneList& list, std::string_view name) {
  // An empty name returns −1 at once, so it never matches the empty labels of markers and headers.
  if (name.empty()) return -1;
  for (size_t i = 0; i < list.labels.size(); ++i) {
    if (equalsFolded(list.labels[i], name)) return static_cast<int>(i);
  }
  return -1;
}

int markSceneSeen(const SceneList& list, SceneSeenFlags& seen, std::string_view name) {
  const int line = findSceneLabel(list, name);
  if (line < 0) return -1;
  if (line < kSceneFlagLimit) seen.set(line);
  // The walk back goes over the scene lines of the same group and stops at a ":" marker, or at a
  // "*" header, which it flags when it is below the limit.
  for (int i = line - 1; i >= 0; --i) {
    const std::string& text = list.texts[static_cast<size_t>(i)];
    if (text.starts_with(':')) break;
    if (text.starts_with('*')) {
      if (i < kSceneFlagLimit) seen.set(i);
      break;
    }
  }
  return line;
}

}  // namespace tavrin::text
