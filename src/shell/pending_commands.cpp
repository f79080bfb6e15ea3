// The slot screen's commands (load, save, naviload), and those of the screens still to come (viewer,
// kaisou), which only give the command table's step result.
#include "extras/slot_screen.h"
#include "shell/commands.h"
#include "shell/viewer_screen.h"

namespace tavrin::shell {

// load, save: the load list or the save list; naviload [n]: mode n of the slot screen, 3 (the icon grid)
// without a number or for a number outside 0–3.
StepResult commandSaveLoad(CommandEnv& env, std::string_view line) {
  const int index = script::matchCommand(line);
  int mode = index == script::kCmdSave ? extras::kSlotSaveList : extras::kSlotLoadList;
  if (index == script::kCmdNaviload) {
    const std::string_view argument = script::commandArgument(line, index);
    mode = argument.empty() ? extras::kSlotGrid : script::parseDecimal(argument);
    if (mode < extras::kSlotLoadList || mode > extras::kSlotGrid) mode = extras::kSlotGrid;
  }
  if (!env.services.slotScreenOpen()) env.services.openSlotScreen(mode);
  return tableResult(line);
}

// viewer NAME: the viewer's page NAME; kaisou: the recollection screen.
StepResult commandScreen(CommandEnv& env, std::string_view line) {
  const int index = script::matchCommand(line);
  if (index == script::kCmdViewer) env.viewerScreen.open(script::commandArgument(line, index));
  return tableResult(line);
}

}  // namespace tavrin::shell
