// The town map's and the selection tree's commands: the screens live in map_navigation and tree_menu.
#include "script/command_args.h"
#include "shell/commands.h"
#include "shell/map_navigation.h"
#include "shell/tree_menu.h"

namespace tavrin::shell {

// idomap, idomap2: automatic advance ends, the map of the in-game date shows (with the chart button when
// the byte right after the name is "2"), then the automatic save.
StepResult commandIdomap(CommandEnv& env, std::string_view line) {
  constexpr size_t kChartDigit = 7;
  env.services.stopSkipAndAuto(true);
  env.mapNavigation.enter(line.size() > kChartDigit && line[kChartDigit] == '2');
  env.services.autoSave();
  return StepResult::EndStep;
}

// seltree n: tree n waits like a choice; a tree number the game lacks shows nothing and does not wait.
StepResult commandSeltree(CommandEnv& env, std::string_view line) {
  env.treeMenu.show(script::parseDecimal(script::commandArgument(line, script::kCmdSeltree)));
  return StepResult::EndStep;
}

}  // namespace tavrin::shell
