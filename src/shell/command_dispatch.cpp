// The command of every command-table entry, one row per command index. A missing, doubled or
// out-of-range row fails the build (the static_assert below).
#include <array>

#include "shell/commands.h"
#include "shell/engine.h"

namespace tavrin::shell {

// Pairs each command index with its function; the order of rows is free, since byIndex places each
// row by its index. One function may serve several indices: commandSaveLoad takes load, save and
// naviload; commandWindow takes winclose, winopen, subtitle, sroll and flip; commandSe takes se
// and seloop; commandNoEffect takes return and chgprm.
struct CommandBindings {
  struct Row {
    script::CommandIndex index;
    Command run;
  };
  // Both are constexpr so that the check and the table are worked out at compile time, where a
  // failure stops the build.
  static constexpr bool everyCommandBoundOnce();
  static constexpr std::array<Command, script::kCommandCount> byIndex();

  // clang-format off
  static constexpr Row kRows[] = {
      {script::kCmdGra, &commandGra},           {script::kCmdMusic, &commandMusic},
      {script::kCmdVoice, &commandVoice},       {script::kCmdGo, &commandGo},
      {script::kCmdClrb, &commandClrb},         {script::kCmdSelect, &commandSelect},
      {script::kCmdClickmap, &commandClickmap},   {script::kCmdSwitch, &commandSwitch},
      {script::kCmdChain, &commandChain},       {script::kCmdWaitVEnd, &commandWaitVoiceEnd},
      {script::kCmdString, &commandString},     {script::kCmdCalc, &commandCalc},
      {script::kCmdIf, &commandIf},             {script::kCmdPtset, &commandPtset},
      {script::kCmdCall, &commandCall},         {script::kCmdEnd, &commandEnd},
      {script::kCmdMode, &commandMode},         {script::kCmdLoad, &commandSaveLoad},
      {script::kCmdGameinit, &commandGameinit}, {script::kCmdGrb, &commandGrb},
      {script::kCmdWinClose, &commandWindow},   {script::kCmdSpecial, &commandSpecial},
      {script::kCmdGameclr, &commandGameclr},   {script::kCmdPartsload, &commandPartsload},
      {script::kCmdMovie, &commandMovie},       {script::kCmdMark, &commandMark},
      {script::kCmdGetMax, &commandGetMax},     {script::kCmdFix, &commandFix},
      {script::kCmdSleep, &commandSleep},       {script::kCmdSeltree, &commandSeltree},
      {script::kCmdUpdate, &commandUpdate},     {script::kCmdDirect, &commandDirect},
      {script::kCmdSave, &commandSaveLoad},     {script::kCmdBreak, &commandBreak},
      {script::kCmdWinOpen, &commandWindow},    {script::kCmdTitle, &commandTitle},
      {script::kCmdBackto, &commandBackto},     {script::kCmdIdomap, &commandIdomap},
      {script::kCmdReturn, &commandNoEffect},   {script::kCmdRoll, &commandRoll},
      {script::kCmdAnim, &commandAnim},         {script::kCmdShake, &commandShake},
      {script::kCmdCjmp, &commandCjmp},         {script::kCmdSetname, &commandSetname},
      {script::kCmdSubtitle, &commandWindow},   {script::kCmdViewer, &commandScreen},
      {script::kCmdSe, &commandSe},             {script::kCmdSeloop, &commandSe},
      {script::kCmdSeoff, &commandSeoff},       {script::kCmdExitgame, &commandExitgame},
      {script::kCmdRec, &commandRec},           {script::kCmdTwSet, &commandTwSet},
      {script::kCmdExit, &commandExit},         {script::kCmdObj, &commandObject},
      {script::kCmdSroll, &commandWindow},      {script::kCmdScroll, &commandScroll},
      {script::kCmdKaisou, &commandKaisou},     {script::kCmdChgprm, &commandNoEffect},
      {script::kCmdCgfull, &commandCgfull},     {script::kCmdFlip, &commandWindow},
      {script::kCmdNaviload, &commandSaveLoad},
  };
  // clang-format on
};

// Every command index has exactly one row.
constexpr bool CommandBindings::everyCommandBoundOnce() {
  // One counter per command index, starting at zero.
  std::array<int, script::kCommandCount> rows{};
  for (const Row& row : kRows) {
    // An out-of-range index returns false before it is used as a subscript, so the check fails
    // cleanly instead of writing outside rows.
    if (row.index < 0 || row.index >= script::kCommandCount) return false;
    ++rows[static_cast<size_t>(row.index)];
  }
  // A count of 0 means a missing row and 2 or more a doubled one; either makes the check, and the
  // build, fail.
  for (int count : rows) {
    if (count != 1) return false;
  }
  return true;
}
static_assert(CommandBindings::everyCommandBoundOnce(), "each CommandIndex needs exactly one row in kRows");
// This also fixes the number of rows to the number of commands.
static_assert(std::size(CommandBindings::kRows) == script::kCommandCount);

constexpr std::array<Command, script::kCommandCount> CommandBindings::byIndex() {
  // Entries start as null pointers; the static_assert above guarantees every one is overwritten.
  std::array<Command, script::kCommandCount> table{};
  for (const Row& row : kRows) table[static_cast<size_t>(row.index)] = row.run;
  return table;
}

namespace {
// A constant table built once at compile time, so dispatch is a plain array lookup.
constexpr std::array<Command, script::kCommandCount> kCommands = CommandBindings::byIndex();
}  // namespace

// Reads the result the command table records for the matched command without running the command;
// a line matchCommand rejects (negative index) gives Continue.
StepResult tableResult(std::string_view line) {
  const int index = script::matchCommand(line);
  return index < 0 ? StepResult::Continue : script::kCommandTable[static_cast<size_t>(index)].result;
}

// The index is not range-checked here; the caller must pass one in [0, kCommandCount).
StepResult Engine::executeCommand(int index, std::string_view line) {
  return kCommands[static_cast<size_t>(index)](commandEnv_, line);
}

}  // namespace tavrin::shell
