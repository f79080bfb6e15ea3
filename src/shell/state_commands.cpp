// Commands whose effect belongs to the script engine itself: conditions, computed jumps, text mode,
// string slots, read marks, game-clear bookkeeping, waits.
#include <algorithm>
#include <cstring>

#include "script/command_args.h"
#include "script/system_variables.h"
#include "shell/commands.h"
#include "shell/viewer_screen.h"
#include "shell/engine.h"
#include "shell/script_limits.h"
#include "base/encoding.h"

namespace tavrin::shell {
namespace {

// Upper bound in bytes for the title text cut by commandTitle.
constexpr size_t kTitleBytes = 63;

}  // namespace

script::ExpressionContext Engine::expressionContext() {
  // Every evaluation gets a callback, so that any assignment to a system variable reaches
  // onSystemVariableAssigned.
  return {game.vars, global.e, random, [this](int index) { onSystemVariableAssigned(index); }};
}

// S000 drives the menu bar.
void Engine::onSystemVariableAssigned(int index) {
  if (index == 0) applyMenuState();
}

void Engine::executeAssignment(std::string_view text) { script::assign(text, expressionContext()); }

StepResult commandCalc(CommandEnv& env, std::string_view line) {
  script::assign(script::commandArgument(line, script::kCmdCalc), env.services.expressionContext());
  return StepResult::Continue;
}

StepResult commandGetMax(CommandEnv& env, std::string_view line) {
  script::getMax(script::commandArgument(line, script::kCmdGetMax), env.services.expressionContext());
  return StepResult::Continue;
}

// A condition without its closing ")" has no then-part: the line is treated as false.
StepResult commandIf(CommandEnv& env, std::string_view line) {
  const script::IfLine parts = script::splitIfLine(line);
  // A false condition also ends the step, without touching the then-part.
  if (!parts.closed || !script::test(parts.condition, env.services.expressionContext())) return StepResult::EndStep;
  std::string_view rest = parts.thenPart;
  // A then-part starting with '*', '@' or '!' is copied into the line buffer and dispatched again
  // as a line of its own; any other then-part is taken as a label to jump to.
  if (!rest.empty() && (rest[0] == '*' || rest[0] == '@' || rest[0] == '!')) {
    // The copy is capped at kThenPartMaxBytes with the terminator written at index n, so
    // lineBuffer must hold at least kThenPartMaxBytes + 1 bytes.
    const size_t n = std::min(rest.size(), script::kThenPartMaxBytes);
    std::memmove(env.game.script.lineBuffer.data(), rest.data(), n);  // rest may lie inside lineBuffer
    env.game.script.lineBuffer[n] = '\0';
    return StepResult::Redispatch;
  }
  goToLabel(env.game.script, rest);
  return StepResult::EndStep;
}

StepResult commandCjmp(CommandEnv& env, std::string_view line) {
  std::string_view expression = script::commandArgument(line, script::kCmdCjmp);
  // With no argument, the branch number is taken from vars.g(1).
  const int32_t n = expression.empty() ? env.game.vars.g(1) : script::evaluate(expression, env.services.expressionContext());
  script::ScriptState& s = env.game.script;
  // The block ends two bytes past the next line starting with '}', clamped to the script size.
  const int32_t end = std::min(script::findLineStartingWith(s, s.readPos, '}') + 2, s.scriptSize);
  int32_t search = s.readPos;
  // Branch n is the n-th '{' line counted from 0. For n = 2, the loop passes two opening lines and
  // sets readPos just after the third. A negative n skips the loop and leaves readPos unchanged.
  for (int32_t k = 0; n >= 0; ++k) {
    const int32_t open = script::findLineStartingWith(s, search, '{');
    const int32_t content = open + 2;
    // If there is no further '{', or its content lies past the block end, reading resumes after
    // the block.
    if (open >= s.scriptSize || content > end) {
      s.readPos = end;
      break;
    }
    if (k == n) {
      s.readPos = std::min(content, s.scriptSize);
      break;
    }
    search = content;
  }
  s.needLine = true;
  return StepResult::Continue;
}

StepResult commandBackto(CommandEnv& env, std::string_view line) {
  env.game.vars.s(script::kSysBacktoPoint) = env.game.script.readPos;
  return StepResult::Continue;
}

StepResult commandWaitVoiceEnd(CommandEnv& env, std::string_view line) {
  // Without a sound device no voice wait is set, so the script is not held waiting for a voice.
  if (env.shell.soundDeviceAvailable) env.game.text.voiceWait = true;
  return StepResult::EndStep;
}

// Blocks the engine: no ticks and no input while it sleeps.
StepResult commandSleep(CommandEnv& env, std::string_view line) {
  // The duration is capped at kMaxBlockingWaitMs; a zero or negative value, or a pending stop
  // request, skips the sleep.
  const int32_t ms = std::min(script::parseDecimal(script::commandArgument(line, script::kCmdSleep)), kMaxBlockingWaitMs);
  if (ms > 0 && !env.host.stopRequested()) env.host.sleep(static_cast<uint32_t>(ms));
  return StepResult::Continue;
}

// Switches between the window layout and novel mode; the text window redraws itself in the new layout.
StepResult commandMode(CommandEnv& env, std::string_view line) {
  const int32_t n = script::parseDecimal(script::commandArgument(line, script::kCmdMode));
  // Only a change of mode acts. The page is cleared and the novel-mode flag is toggled rather than
  // set to n, so with mode 1 set, `mode 2` switches back to 0. Leaving novel mode also zeroes the
  // cleared-by-novel-end flag.
  if (n != env.game.vars.s(script::kSysNovelMode)) {
    env.game.text.page.clear();
    if (env.game.vars.s(script::kSysNovelMode) != 0) {
      env.game.vars.s(script::kSysClearedByNovelEnd) = 0;
      env.game.vars.s(script::kSysNovelMode) = 0;
    } else {
      env.game.vars.s(script::kSysNovelMode) = 1;
    }
    env.services.show(6);
  }
  env.game.script.needLine = true;
  return StepResult::EndStep;
}

// Slots 0–9 of 31 bytes: another slot number is refused, a longer text is cut (at a character boundary).
StepResult commandString(CommandEnv& env, std::string_view line) {
  const int32_t slot = script::parseDecimal(script::commandArgument(line, script::kCmdString));
  if (slot < 0 || slot >= script::kStringSlots) return StepResult::Continue;
  // The text starts at a fixed offset of 10 bytes into the line; a line of 10 bytes or fewer gives
  // an empty value.
  std::string value(line.size() > 10 ? line.substr(10) : std::string_view{});
  value = text::truncateShiftJis(value, script::kStringSlotBytes - 1);
  env.game.vars.strings[static_cast<size_t>(slot)] = value;
  // Slot 0 is also stored as UTF-8 in the mirror and in the settings, and the custom-name flag is
  // recomputed.
  if (slot == 0) {
    env.mirror.playerName = text::sjisToUtf8(value);
    env.settings.writeString(persist::kMainSection, "PlayerName", env.mirror.playerName);
    env.services.updatePlayerNameFlag();
  }
  return StepResult::Continue;
}

void Engine::updatePlayerNameFlag() {
  // If the default name cannot be converted to Shift-JIS, it becomes an empty string, so any
  // nonempty slot 0 then counts as custom.
  const std::string defaultName = text::utf8ToSjis(defaultNames.familyName).value_or("");
  game.vars.s(script::kSysCustomName) = game.vars.strings[0] == defaultName ? 0 : 1;
}

StepResult commandTwSet(CommandEnv& env, std::string_view line) {
  // Any nonzero argument shows the window.
  env.game.text.windowVisible = script::parseDecimal(script::commandArgument(line, script::kCmdTwSet)) != 0;
  return StepResult::Continue;
}

StepResult commandTitle(CommandEnv& env, std::string_view line) {
  env.play.titleText = text::truncateShiftJis(script::commandArgument(line, script::kCmdTitle), kTitleBytes);
  return StepResult::Continue;
}

StepResult commandGameinit(CommandEnv& env, std::string_view line) {
  // Besides the two clearAll calls, the first 1000 v entries are zeroed.
  env.game.vars.f.clearAll();
  env.game.vars.t.clearAll();
  for (int i = 0; i < 1000; ++i) env.game.vars.v(i) = 0;
  return StepResult::Continue;
}

// Like gameinit but t is left untouched. Decision mode 2 is kept; any other mode becomes 1 with
// its count reset, and the replay variable always goes to 0.
StepResult commandRec(CommandEnv& env, std::string_view line) {
  env.game.vars.f.clearAll();
  for (int i = 0; i < 1000; ++i) env.game.vars.v(i) = 0;
  env.game.recordStartScript = env.game.script.loadedScriptName;
  if (env.game.vars.s(script::kSysDecisionMode) != 2) {
    env.game.vars.s(script::kSysDecisionMode) = 1;
    env.game.vars.s(script::kSysDecisionCount) = 0;
  }
  env.game.vars.s(script::kSysDecisionReplay) = 0;
  return StepResult::Continue;
}

StepResult commandMark(CommandEnv& env, std::string_view line) {
  const int32_t n = script::parseDecimal(script::commandArgument(line, script::kCmdMark));
  // Marks outside 0 to kLastReadMark are ignored.
  if (n < 0 || n > script::kLastReadMark) return StepResult::Continue;
  // A mark already set flags the text as read. A new mark is set, and when mirror.seen is nonzero
  // the text counts as unread and skipping stops: the skip level and skip button go to 0.
  if (env.global.readMarks.get(n)) {
    env.play.textAlreadyRead = true;
    return StepResult::Continue;
  }
  env.global.readMarks.set(n);
  if (env.mirror.seen != 0) {
    env.play.textAlreadyRead = false;
    env.shell.skipLevel = 0;
    env.game.vars.s(script::kSysSkipButton) = 0;
  }
  return StepResult::Continue;
}

StepResult commandGameclr(CommandEnv& env, std::string_view line) {
  // A missing entry reads as 0, so the first clear writes 1; the settings are updated before the
  // system variable copies the count and the global data is saved.
  const int32_t clears = env.settings.readInt(persist::kClearCountSection, "Clear", 0) + 1;
  env.settings.writeInt(persist::kClearCountSection, "Clear", clears);
  env.game.vars.s(script::kSysClearCount) = clears;
  env.global.e.set(999);
  env.services.saveGlobalData();
  return StepResult::Continue;
}

StepResult commandCgfull(CommandEnv& env, std::string_view line) {
  // Every index of the CG list gets its seen flag, so that flag i matches name i.
  for (size_t i = 0; i < env.viewerScreen.cgList.size(); ++i) env.global.cgSeen.set(static_cast<int>(i));
  return StepResult::EndStep;
}

StepResult commandBreak(CommandEnv& env, std::string_view line) {
  // Both button variables and the skip level go to 0 before the services stop skip and auto.
  env.game.vars.s(script::kSysSkipButton) = 0;
  env.game.vars.s(script::kSysAutoButton) = 0;
  env.shell.skipLevel = 0;
  env.services.stopSkipAndAuto(true);
  return StepResult::EndStep;
}

StepResult commandExitgame(CommandEnv& env, std::string_view line) {
  env.services.close();
  return StepResult::EndStep;
}

// Ends a running scene replay; outside one it does nothing.
StepResult commandExit(CommandEnv& env, std::string_view line) {
  env.sceneReplay.replayReturn();
  return StepResult::EndStep;
}

// "return " and "chgprm" are named in the table but have no effect.
StepResult commandNoEffect(CommandEnv& env, std::string_view line) {
  return tableResult(line);
}

}  // namespace tavrin::shell
