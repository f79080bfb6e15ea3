// The executor of every command-table entry, one row per command index. A missing, doubled or
// out-of-range row fails the build (the static_assert below).
#include "shell/engine.h"

namespace tavrin::shell {

using script::StepResult;

// A friend of Engine: the executors are its private members until they move beside their subsystems.
struct CommandBindings {
  struct Row {
    script::CommandIndex index;
    Engine::Executor run;
  };
  static constexpr bool everyCommandBoundOnce();
  static constexpr std::array<Engine::Executor, script::kCommandCount> byIndex();

  // clang-format off
  static constexpr Row kRows[] = {
      {script::kCmdGra, &Engine::commandGra},           {script::kCmdMusic, &Engine::commandMusic},
      {script::kCmdVoice, &Engine::commandVoice},       {script::kCmdGo, &Engine::commandGo},
      {script::kCmdClrb, &Engine::commandClrb},         {script::kCmdSelect, &Engine::commandChoice},
      {script::kCmdClickmap, &Engine::commandChoice},   {script::kCmdSwitch, &Engine::commandChoice},
      {script::kCmdChain, &Engine::commandChain},       {script::kCmdWaitVEnd, &Engine::commandWaitVoiceEnd},
      {script::kCmdString, &Engine::commandString},     {script::kCmdCalc, &Engine::commandCalc},
      {script::kCmdIf, &Engine::commandIf},             {script::kCmdPtset, &Engine::commandPtset},
      {script::kCmdCall, &Engine::commandCall},         {script::kCmdEnd, &Engine::commandEnd},
      {script::kCmdMode, &Engine::commandMode},         {script::kCmdLoad, &Engine::commandSaveLoad},
      {script::kCmdGameinit, &Engine::commandGameinit}, {script::kCmdGrb, &Engine::commandGrb},
      {script::kCmdWinClose, &Engine::commandWindow},   {script::kCmdSpecial, &Engine::commandSpecial},
      {script::kCmdGameclr, &Engine::commandGameclr},   {script::kCmdPartsload, &Engine::commandPartsload},
      {script::kCmdMovie, &Engine::commandMovie},       {script::kCmdMark, &Engine::commandMark},
      {script::kCmdGetMax, &Engine::commandGetMax},     {script::kCmdFix, &Engine::commandFix},
      {script::kCmdSleep, &Engine::commandSleep},       {script::kCmdSeltree, &Engine::commandSeltree},
      {script::kCmdUpdate, &Engine::commandUpdate},     {script::kCmdDirect, &Engine::commandDirect},
      {script::kCmdSave, &Engine::commandSaveLoad},     {script::kCmdBreak, &Engine::commandBreak},
      {script::kCmdWinOpen, &Engine::commandWindow},    {script::kCmdTitle, &Engine::commandTitle},
      {script::kCmdBackto, &Engine::commandBackto},     {script::kCmdIdomap, &Engine::commandIdomap},
      {script::kCmdReturn, &Engine::commandNoEffect},   {script::kCmdRoll, &Engine::commandRoll},
      {script::kCmdAnim, &Engine::commandAnim},         {script::kCmdShake, &Engine::commandShake},
      {script::kCmdCjmp, &Engine::commandCjmp},         {script::kCmdSetname, &Engine::commandSetname},
      {script::kCmdSubtitle, &Engine::commandWindow},   {script::kCmdViewer, &Engine::commandScreen},
      {script::kCmdSe, &Engine::commandSe},             {script::kCmdSeloop, &Engine::commandSe},
      {script::kCmdSeoff, &Engine::commandSeoff},       {script::kCmdExitgame, &Engine::commandExitgame},
      {script::kCmdRec, &Engine::commandRec},           {script::kCmdTwSet, &Engine::commandTwSet},
      {script::kCmdExit, &Engine::commandExit},         {script::kCmdObj, &Engine::commandObject},
      {script::kCmdSroll, &Engine::commandWindow},      {script::kCmdScroll, &Engine::commandScroll},
      {script::kCmdKaisou, &Engine::commandKaisou},     {script::kCmdChgprm, &Engine::commandNoEffect},
      {script::kCmdCgfull, &Engine::commandCgfull},     {script::kCmdFlip, &Engine::commandWindow},
      {script::kCmdNaviload, &Engine::commandSaveLoad},
  };
  // clang-format on
};

// Every command index has exactly one row.
constexpr bool CommandBindings::everyCommandBoundOnce() {
  std::array<int, script::kCommandCount> rows{};
  for (const Row& row : kRows) {
    if (row.index < 0 || row.index >= script::kCommandCount) return false;
    ++rows[static_cast<size_t>(row.index)];
  }
  for (int count : rows) {
    if (count != 1) return false;
  }
  return true;
}
static_assert(CommandBindings::everyCommandBoundOnce(), "each CommandIndex needs exactly one row in kRows");
static_assert(std::size(CommandBindings::kRows) == script::kCommandCount);

constexpr std::array<Engine::Executor, script::kCommandCount> CommandBindings::byIndex() {
  std::array<Engine::Executor, script::kCommandCount> table{};
  for (const Row& row : kRows) table[static_cast<size_t>(row.index)] = row.run;
  return table;
}

const std::array<Engine::Executor, script::kCommandCount>& Engine::executors() {
  static constexpr std::array<Executor, script::kCommandCount> table = CommandBindings::byIndex();
  return table;
}

StepResult Engine::executeCommand(int index, std::string_view line) {
  return (this->*executors()[static_cast<size_t>(index)])(line);
}

}  // namespace tavrin::shell
