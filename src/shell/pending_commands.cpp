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

// load, save: the load list or the save list; naviload [n]: mode n of the slot screen, 3 (the icon grid)
// without a number or for a number outside 0–3.
StepResult Engine::commandSaveLoad(std::string_view line) {
  const int index = script::matchCommand(line);
  int mode = index == script::kCmdSave ? extras::kSlotSaveList : extras::kSlotLoadList;
  if (index == script::kCmdNaviload) {
    const std::string_view argument = script::commandArgument(line, index);
    mode = argument.empty() ? extras::kSlotGrid : script::parseDecimal(argument);
    if (mode < extras::kSlotLoadList || mode > extras::kSlotGrid) mode = extras::kSlotGrid;
  }
  if (!slotScreen_.isOpen()) openSlotScreen(mode);
  return tableResult(line);
}

// viewer NAME: the viewer's page NAME; kaisou: the recollection screen.
StepResult Engine::commandScreen(std::string_view line) {
  const int index = script::matchCommand(line);
  if (index == script::kCmdViewer) viewerScreen.open(script::commandArgument(line, index));
  return tableResult(line);
}



}  // namespace tavrin::shell
