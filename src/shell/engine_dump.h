#pragma once
// The engine's own sections of the state dump: the screen and the play modes, the menu bar, what
// saving and loading hold and told the player, the window, and the run's counters. Every other part
// (the script, the text, the scene, the screens …) writes its own section beside its code.
#include "base/json_writer.h"

namespace tavrin::shell {

class Engine;

// "screenMode", "clickWaitKind", "skipLevel", "autoSpeed".
void dumpPlayModes(base::JsonWriter& json, const Engine& engine);
// "menu": whether the input lock holds it, and each button by its control's name.
void dumpMenu(base::JsonWriter& json, const Engine& engine);
// The progress sets, the decision record, the titles, the settings, the notices, the band, the errors.
void dumpPersistence(base::JsonWriter& json, const Engine& engine);
// "window" and "masterVolume".
void dumpWindow(base::JsonWriter& json, const Engine& engine);
// "quitRequested" … "ticks".
void dumpRun(base::JsonWriter& json, const Engine& engine);

}  // namespace tavrin::shell
