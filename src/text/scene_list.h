#pragma once
// The recollection's scene list, read once at start-up from the data script "sys_flashbak": one entry per
// line, the text shown and the label of the scene's script ("k_" + label replays it). Tab and sub-page
// markers (":MORNING", ":NIGHT3" …) and group headers ("*…") are entries with an empty label. The index
// of a line is the scene's identity: scene-seen flag i belongs to line i, and records store line indices.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/variables.h"

namespace tavrin::text {

inline constexpr std::string_view kSceneListScript = "sys_flashbak";
inline constexpr std::string_view kSceneListEnd = ":END";
// Lines from this index on have no seen flag (the global file keeps 2000 of them).
inline constexpr int kSceneFlagLimit = 2000;

using SceneSeenFlags = script::BitArray<2048>;

struct SceneList {
  std::vector<std::string> texts;   // Shift-JIS
  std::vector<std::string> labels;  // empty for markers and headers
  std::vector<int> sourceLines;     // the 1-based line of the data script each entry came from

  size_t size() const { return texts.size(); }
};

// Each line trimmed of blanks; empty lines skipped; reading stops after a line ":END" (kept, empty label);
// lines starting with ":" or "*" are kept whole with an empty label; any other line is "text,label" (a
// missing field is empty).
SceneList readSceneList(std::string_view data);

// The line whose label is `name` (blind to the case of a–z, as script names are), or −1.
int findSceneLabel(const SceneList& list, std::string_view name);

// A script called `name` was loaded: when it is a scene, its flag is set, and so is the flag of the nearest
// group header above it within the same tab (the walk back stops at a ":" marker). Lines at or past
// kSceneFlagLimit carry no flag. Returns the scene's line, or −1.
int markSceneSeen(const SceneList& list, SceneSeenFlags& seen, std::string_view name);

}  // namespace tavrin::text
