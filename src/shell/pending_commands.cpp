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

// load, save: the slot screen.
StepResult Engine::commandSaveLoad(std::string_view line) { return tableResult(line); }

// viewer, kaisou, naviload: the CG viewer and recollection screens.
StepResult Engine::commandScreen(std::string_view line) { return tableResult(line); }



}  // namespace tavrin::shell
