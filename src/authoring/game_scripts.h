#pragma once
// Every script of a game as the engine would load it: the tools that read a whole game (the linter, the
// coverage report) start from this.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "resources/archive.h"
#include "script/script_store.h"

namespace tavrin::authoring {

struct GameScript {
  std::string displayName;  // as stored in the archive, UTF-8
  script::LoadResult load = script::LoadResult::NotFound;
  std::string loadProblem;     // why it does not load
  std::vector<uint8_t> bytes;  // decoded: lines end in NUL
  std::vector<int32_t> lineStarts;  // 0 and the offset after every NUL, for line numbers by search

  std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

// The scripts of zr_data2.qar and zr_data.qar by folded name (the first archive shadows the second for a
// name), each loaded and decoded as the engine's script loader does.
std::map<std::string, GameScript> loadGameScripts(const resources::ArchiveSet& archives);

// The decoded lines of a script, split at NUL like the script decoder: a final line without NUL counts, a
// final NUL adds nothing.
std::vector<std::string_view> scriptLines(std::string_view decoded);

}  // namespace tavrin::authoring
