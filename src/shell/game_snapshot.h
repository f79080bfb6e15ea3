#pragma once
// Between the running game and a SaveFile: what `saveGame` takes from each owner and what `loadGame` puts
// back, block by block. Side effects of a load (music, picture, script reload, sounds) are the shell's.
#include <string>
#include <string_view>

#include "graphics/scene.h"
#include "persist/save_file.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "text/choices.h"
#include "text/message_log.h"
#include "text/text_state.h"

namespace tavrin::shell {

// The owners of what a save holds.
struct GameParts {
  script::ScriptState& script;
  script::VariableTable& vars;         // V, S000–S199, F, T and the string slots
  script::BitArray<81920>& readMarks;  // the save keeps its own copy of the read marks
  text::TextState& text;
  text::MessageLog& log;
  graphics::SceneRecord& scene;
  text::DecisionRecord& decisions;
  std::string& recordStartScript;
};

// State of the shell and the sound system that travels with a save.
struct SnapshotExtras {
  bool interpreterRunning = false;
  int screenMode = 0;
  bool loadOnly = false;     // the last picture command only loaded
  bool word16 = false;       // carried from file to file, read by nothing
  std::string loopingSound;  // the looping effect playing now
  std::string speaker;       // the name box's text
};

inline constexpr int kMapScreenMode = 4;

// The description line: "%04d/%02d/%02d %02d:%02d:%02d  %s" with the title, "(Map)" after it on the map,
// cut to 127 bytes (never inside a two-byte character).
struct DescriptionTime {
  int year, month, day, hour, minute, second;
};
std::string saveDescription(const DescriptionTime& when, std::string_view titleText, bool onMap);

// Steps 5–6 of saving: every block filled from its owner; word 26 is `resumePos`, word 14 is 0 on the map.
persist::SaveFile captureGame(const GameParts& parts, const SnapshotExtras& extras, int32_t resumePos, std::string description);

// Steps 7–10 of loading, the copying part: every block put back in its owner (the first 10,000 bits, the
// state words, the backlog with nothing of the previous game in its line being written, the line buffer,
// the names, the string slots 0–9 and the page). Returns the extras the shell restores itself.
SnapshotExtras restoreGame(const persist::SaveFile& file, const GameParts& parts);

}  // namespace tavrin::shell
