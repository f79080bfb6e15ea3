// Commands whose effect belongs to subsystems that join later. Each reads its arguments and returns
// its step result; the comment says what it will do.
#include "shell/engine.h"

namespace tavrin::shell {
namespace {

using script::StepResult;

StepResult tableResult(std::string_view line) {
  const int index = script::matchCommand(line);
  return index < 0 ? StepResult::Continue : script::kCommandTable[static_cast<size_t>(index)].result;
}

}  // namespace

// Writes the progress flags, seen marks and global values to the global files.
void Engine::saveGlobalData() {}



// load, save: the slot screen.
StepResult Engine::commandSaveLoad(std::string_view line) { return tableResult(line); }

// win_close, win_open, subtitle, sroll, flip: text-window effects and scrolling text screens.
StepResult Engine::commandWindow(std::string_view line) { return tableResult(line); }

// seltree, idomap, viewer, kaisou, naviload: the selection tree, map, CG viewer and recollection screens.
StepResult Engine::commandScreen(std::string_view line) { return tableResult(line); }

// anim, animq: plays an animation.
StepResult Engine::commandAnim(std::string_view line) { return tableResult(line); }


// obj_: sprite objects.
StepResult Engine::commandObject(std::string_view line) { return tableResult(line); }

}  // namespace tavrin::shell
