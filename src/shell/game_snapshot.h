#pragma once
// Between the running game and a SaveFile: what `saveGame` takes from each owner and what `loadGame` puts
// back, block by block. Side effects of a load (music, picture, script reload, sounds) are the shell's.
#include <string>
#include <string_view>

#include "persist/global_state.h"
#include "persist/save_file.h"
#include "shell/engine_state.h"

namespace tavrin::shell {

// The read marks are global progress (persist::GlobalState); a save keeps its own copy of them.
using ReadMarks = decltype(persist::GlobalState::readMarks);

// State of the shell and the sound system that travels with a save.
struct SnapshotExtras {
  bool interpreterRunning = false;
  int screenMode = 0;
  std::string loopingSound;  // the looping effect playing now
};

inline constexpr int kMapScreenMode = 4;

// The description line: "%04d/%02d/%02d %02d:%02d:%02d  %s" with the title, "(Map)" after it on the map,
// cut to 127 bytes (never inside a two-byte character).
struct DescriptionTime {
  int year, month, day, hour, minute, second;
};
std::string saveDescription(const DescriptionTime& when, std::string_view titleText, bool onMap);

// Steps 5–6 of saving: every block filled from the game; word 26 is `resumePos`, word 14 is 0 on the map.
persist::SaveFile captureGame(const GameState& game, const ReadMarks& readMarks, const SnapshotExtras& extras,
                              int32_t resumePos, std::string description);

// Steps 7–10 of loading, the copying part: every block put back in the game (the first 10,000 bits, the
// state words, the backlog with nothing of the previous game in its line being written, the line buffer,
// the names, the string slots 0–9 and the page) and the read marks. Returns the extras the shell restores
// itself.
SnapshotExtras restoreGame(const persist::SaveFile& file, GameState& game, ReadMarks& readMarks);

}  // namespace tavrin::shell
