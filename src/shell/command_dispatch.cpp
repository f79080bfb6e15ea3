// The executor of every command-table entry, in table order.
#include "shell/engine.h"

namespace tavrin::shell {

using script::StepResult;

const std::array<Engine::Executor, script::kCommandCount>& Engine::executors() {
  static const std::array<Executor, script::kCommandCount> table{
      &Engine::commandGra,         &Engine::commandMusic,     &Engine::commandVoice,
      &Engine::commandGo,          &Engine::commandClrb,   &Engine::commandChoice,
      &Engine::commandChoice,      &Engine::commandChoice,    &Engine::commandChain,
      &Engine::commandWaitVoiceEnd, &Engine::commandString,   &Engine::commandCalc,
      &Engine::commandIf,          &Engine::commandPtset,   &Engine::commandCall,
      &Engine::commandEnd,         &Engine::commandMode,      &Engine::commandSaveLoad,
      &Engine::commandGameinit,    &Engine::commandGrb,   &Engine::commandWindow,
      &Engine::commandSpecial,     &Engine::commandGameclr,   &Engine::commandPartsload,
      &Engine::commandMovie,       &Engine::commandMark,      &Engine::commandGetMax,
      &Engine::commandFix,     &Engine::commandSleep,     &Engine::commandScreen,
      &Engine::commandUpdate,     &Engine::commandDirect,   &Engine::commandSaveLoad,
      &Engine::commandBreak,       &Engine::commandWindow,    &Engine::commandTitle,
      &Engine::commandBackto,      &Engine::commandScreen,    &Engine::commandNoEffect,
      &Engine::commandScreen,      &Engine::commandAnim,      &Engine::commandShake,
      &Engine::commandCjmp,        &Engine::commandSetname,   &Engine::commandWindow,
      &Engine::commandScreen,      &Engine::commandSe,        &Engine::commandSe,
      &Engine::commandSeoff,       &Engine::commandExitgame,  &Engine::commandRec,
      &Engine::commandTwSet,       &Engine::commandExit,      &Engine::commandObject,
      &Engine::commandWindow,      &Engine::commandScroll,    &Engine::commandScreen,
      &Engine::commandNoEffect,    &Engine::commandCgfull,    &Engine::commandWindow,
      &Engine::commandScreen,
  };
  return table;
}

StepResult Engine::executeCommand(int index, std::string_view line) {
  return (this->*executors()[static_cast<size_t>(index)])(line);
}

}  // namespace tavrin::shell
