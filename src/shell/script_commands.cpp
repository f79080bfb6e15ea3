// The line reader's hand-offs into the engine, and the commands that move reading between scripts.
#include <string>

#include "script/command_args.h"
#include "shell/commands.h"
#include "shell/engine.h"
#include "base/encoding.h"

namespace tavrin::shell {
namespace {

// Cuts a name to kScriptNameBytes − 1 bytes; shorter names stay whole.
std::string truncatedName(std::string_view name) {
  return std::string(name.substr(0, script::kScriptNameBytes - 1));
}

}  // namespace

void goToLabel(script::ScriptState& state, std::string_view label) {
  int32_t pos = script::findLabel(state, label);
  // An unknown label leaves the read position and needLine untouched.
  if (pos < 0) return;
  state.readPos = pos;
  state.needLine = true;
}

StepResult commandGo(CommandEnv& env, std::string_view line) {
  goToLabel(env.game.script, script::commandArgument(line, script::kCmdGo));
  return StepResult::Continue;
}

StepResult commandChain(CommandEnv& env, std::string_view line) {
  // Only the call depth is zeroed, so a later `end` in the chained script counts as outside any
  // call.
  env.game.script.callDepth = 0;
  const script::ScriptTarget target =
      script::splitScriptTarget(line, static_cast<size_t>(script::kCommandTable[script::kCmdChain].argumentOffset));
  const std::string file(target.file);
  env.game.script.currentScriptName = truncatedName(file);
  env.services.resetTextState();
  env.services.loadScript(file, script::LoadMode::Run);
  // The label jump runs whatever loadScript returned.
  if (target.hasLabel) goToLabel(env.game.script, target.label);
  return StepResult::EndStep;
}

StepResult commandCall(CommandEnv& env, std::string_view line) {
  const size_t offset = static_cast<size_t>(script::kCommandTable[script::kCmdCall].argumentOffset);
  script::ScriptTarget target = script::splitScriptTarget(line, offset);
  // "$d" takes the file name from string variable d: "$3" uses strings[3], and a missing or
  // non-digit character after '$' uses strings[0].
  if (line.size() > offset && line[offset] == '$') {
    const char digit = line.size() > offset + 1 ? line[offset + 1] : '0';
    const int slot = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    target.file = env.game.vars.strings[static_cast<size_t>(slot)];
  }
  const std::string file(target.file);
  // The name, text reset and depth change only when both the push and the load succeed; the label
  // jump below runs in whichever script is loaded.
  if (script::pushCall(env.game.script) && env.services.loadScript(file, script::LoadMode::Run)) {
    env.game.script.currentScriptName = truncatedName(file);
    env.services.resetTextState();
    ++env.game.script.callDepth;
  }
  if (target.hasLabel) goToLabel(env.game.script, target.label);
  return StepResult::EndStep;
}

// Outside any call, `end` ends a running scene replay.
StepResult commandEnd(CommandEnv& env, std::string_view line) {
  // Inside a call, `end` returns to the caller.
  if (env.game.script.callDepth > 0) env.services.returnFromCall();
  else env.sceneReplay.replayReturn();
  return StepResult::EndStep;
}

void Engine::returnFromCall() {
  script::CallFrame frame;
  // Nothing happens when popCall reports no frame.
  if (!script::popCall(game.script, frame)) return;
  loadScript(frame.name, script::LoadMode::Run);
  game.script.currentScriptName = frame.name;
  // The return position is capped at the reloaded script's size.
  game.script.readPos = std::min(frame.returnPos, game.script.scriptSize);
  game.script.needLine = true;
}

}  // namespace tavrin::shell
