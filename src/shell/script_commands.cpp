// The line reader's hand-offs into the engine, and the commands that move reading between scripts.
#include <string>

#include "script/command_args.h"
#include "shell/engine.h"
#include "base/encoding.h"

namespace tavrin::shell {
namespace {

using script::StepResult;

std::string truncatedName(std::string_view name) {
  return std::string(name.substr(0, script::kScriptNameBytes - 1));
}

}  // namespace

void Engine::goToLabel(std::string_view label) {
  int32_t pos = script::findLabel(game.script, label);
  if (pos < 0) return;
  game.script.readPos = pos;
  game.script.needLine = true;
}

StepResult Engine::commandGo(std::string_view line) {
  goToLabel(script::commandArgument(line, script::kCmdGo));
  return StepResult::Continue;
}

StepResult Engine::commandChain(std::string_view line) {
  game.script.callDepth = 0;
  const script::ScriptTarget target =
      script::splitScriptTarget(line, static_cast<size_t>(script::kCommandTable[script::kCmdChain].argumentOffset));
  const std::string file(target.file);
  game.script.currentScriptName = truncatedName(file);
  resetTextState();
  loadScript(file, script::LoadMode::Run);
  if (target.hasLabel) goToLabel(target.label);
  return StepResult::EndStep;
}

StepResult Engine::commandCall(std::string_view line) {
  const size_t offset = static_cast<size_t>(script::kCommandTable[script::kCmdCall].argumentOffset);
  script::ScriptTarget target = script::splitScriptTarget(line, offset);
  if (line.size() > offset && line[offset] == '$') {
    const char digit = line.size() > offset + 1 ? line[offset + 1] : '0';
    const int slot = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    target.file = game.vars.strings[static_cast<size_t>(slot)];
  }
  const std::string file(target.file);
  if (script::pushCall(game.script) && loadScript(file, script::LoadMode::Run)) {
    game.script.currentScriptName = truncatedName(file);
    resetTextState();
    ++game.script.callDepth;
  }
  if (target.hasLabel) goToLabel(target.label);
  return StepResult::EndStep;
}

// Outside any call, `end` ends a running scene replay.
StepResult Engine::commandEnd(std::string_view line) {
  if (game.script.callDepth > 0) returnFromCall();
  else sceneReplay.replayReturn();
  return StepResult::EndStep;
}

void Engine::returnFromCall() {
  script::CallFrame frame;
  if (!script::popCall(game.script, frame)) return;
  loadScript(frame.name, script::LoadMode::Run);
  game.script.currentScriptName = frame.name;
  game.script.readPos = std::min(frame.returnPos, game.script.scriptSize);
  game.script.needLine = true;
}

}  // namespace tavrin::shell
