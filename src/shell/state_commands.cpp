// Commands whose effect belongs to the script engine itself: conditions, computed jumps, text mode,
// string slots, read marks, game-clear bookkeeping, waits.
#include <algorithm>
#include <cstring>

#include "script/command_args.h"
#include "shell/engine.h"
#include "shell/script_limits.h"
#include "base/encoding.h"

namespace tavrin::shell {
namespace {

using script::StepResult;

constexpr size_t kTitleBytes = 63;

}  // namespace

script::ExpressionContext Engine::expressionContext() {
  return {game.vars, random, [this](int index) { onSystemVariableAssigned(index); }};
}

// S000 drives the menu bar.
void Engine::onSystemVariableAssigned(int index) {
  if (index == 0) applyMenuState();
}

void Engine::executeAssignment(std::string_view text) { script::assign(text, expressionContext()); }

StepResult Engine::commandCalc(std::string_view line) {
  script::assign(script::commandArgument(line, script::kCmdCalc), expressionContext());
  return StepResult::Continue;
}

StepResult Engine::commandGetMax(std::string_view line) {
  script::getMax(script::commandArgument(line, script::kCmdGetMax), expressionContext());
  return StepResult::Continue;
}

// A condition without its closing ")" has no then-part: the line is treated as false.
StepResult Engine::commandIf(std::string_view line) {
  const script::IfLine parts = script::splitIfLine(line);
  if (!parts.closed || !script::test(parts.condition, expressionContext())) return StepResult::EndStep;
  std::string_view rest = parts.thenPart;
  if (!rest.empty() && (rest[0] == '*' || rest[0] == '@' || rest[0] == '!')) {
    const size_t n = std::min(rest.size(), script::kThenPartMaxBytes);
    std::memmove(game.script.lineBuffer.data(), rest.data(), n);  // rest may lie inside lineBuffer
    game.script.lineBuffer[n] = '\0';
    return StepResult::Redispatch;
  }
  goToLabel(rest);
  return StepResult::EndStep;
}

StepResult Engine::commandCjmp(std::string_view line) {
  std::string_view expression = script::commandArgument(line, script::kCmdCjmp);
  const int32_t n = expression.empty() ? game.vars.g(1) : script::evaluate(expression, expressionContext());
  script::ScriptState& s = game.script;
  const int32_t end = std::min(script::findLineStartingWith(s, s.readPos, '}') + 2, s.scriptSize);
  int32_t search = s.readPos;
  for (int32_t k = 0; n >= 0; ++k) {
    const int32_t open = script::findLineStartingWith(s, search, '{');
    const int32_t content = open + 2;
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

StepResult Engine::commandBackto(std::string_view line) {
  game.vars.s(10) = game.script.readPos;
  return StepResult::Continue;
}

StepResult Engine::commandWaitVoiceEnd(std::string_view line) {
  if (shell.soundDeviceAvailable) game.text.voiceWait = true;
  return StepResult::EndStep;
}

// Blocks the engine: no ticks and no input while it sleeps.
StepResult Engine::commandSleep(std::string_view line) {
  const int32_t ms = std::min(script::parseDecimal(script::commandArgument(line, script::kCmdSleep)), kMaxBlockingWaitMs);
  if (ms > 0 && !host.stopRequested()) host.sleep(static_cast<uint32_t>(ms));
  return StepResult::Continue;
}

// Switches between the window layout and novel mode; the text window redraws itself in the new layout.
StepResult Engine::commandMode(std::string_view line) {
  const int32_t n = script::parseDecimal(script::commandArgument(line, script::kCmdMode));
  if (n != game.vars.s(150)) {
    game.text.page.clear();
    if (game.vars.s(150) != 0) {
      game.vars.s(32) = 0;
      game.vars.s(150) = 0;
    } else {
      game.vars.s(150) = 1;
    }
    show(6);
  }
  game.script.needLine = true;
  return StepResult::EndStep;
}

// Slots 0–9 of 31 bytes: another slot number is refused, a longer text is cut (at a character boundary).
StepResult Engine::commandString(std::string_view line) {
  const int32_t slot = script::parseDecimal(script::commandArgument(line, script::kCmdString));
  if (slot < 0 || slot >= script::kStringSlots) return StepResult::Continue;
  std::string value(line.size() > 10 ? line.substr(10) : std::string_view{});
  value = text::truncateShiftJis(value, script::kStringSlotBytes - 1);
  game.vars.strings[static_cast<size_t>(slot)] = value;
  if (slot == 0) {
    mirror.playerName = text::sjisToUtf8(value);
    settings.writeString(persist::kMainSection, "PlayerName", mirror.playerName);
    updatePlayerNameFlag();
  }
  return StepResult::Continue;
}

void Engine::updatePlayerNameFlag() {
  const std::string defaultName = text::utf8ToSjis(defaultNames.familyName).value_or("");
  game.vars.s(6) = game.vars.strings[0] == defaultName ? 0 : 1;
}

StepResult Engine::commandTwSet(std::string_view line) {
  game.text.windowVisible = script::parseDecimal(script::commandArgument(line, script::kCmdTwSet)) != 0;
  return StepResult::Continue;
}

StepResult Engine::commandTitle(std::string_view line) {
  game.titleText = text::truncateShiftJis(script::commandArgument(line, script::kCmdTitle), kTitleBytes);
  return StepResult::Continue;
}

StepResult Engine::commandGameinit(std::string_view line) {
  game.vars.f.clearAll();
  game.vars.t.clearAll();
  for (int i = 0; i < 1000; ++i) game.vars.v(i) = 0;
  return StepResult::Continue;
}

StepResult Engine::commandRec(std::string_view line) {
  game.vars.f.clearAll();
  for (int i = 0; i < 1000; ++i) game.vars.v(i) = 0;
  game.recordStartScript = game.script.loadedScriptName;
  if (game.vars.s(151) != 2) {
    game.vars.s(151) = 1;
    game.vars.s(152) = 0;
  }
  game.vars.s(153) = 0;
  return StepResult::Continue;
}

StepResult Engine::commandMark(std::string_view line) {
  const int32_t n = script::parseDecimal(script::commandArgument(line, script::kCmdMark));
  if (n < 0 || n > script::kLastReadMark) return StepResult::Continue;
  if (game.vars.readMarks.get(n)) {
    game.textAlreadyRead = true;
    return StepResult::Continue;
  }
  game.vars.readMarks.set(n);
  if (mirror.seen != 0) {
    game.textAlreadyRead = false;
    shell.skipLevel = 0;
    game.vars.s(60) = 0;
  }
  return StepResult::Continue;
}

StepResult Engine::commandGameclr(std::string_view line) {
  const int32_t clears = settings.readInt(persist::kClearCountSection, "Clear", 0) + 1;
  settings.writeInt(persist::kClearCountSection, "Clear", clears);
  game.vars.s(100) = clears;
  game.vars.e.set(999);
  saveGlobalData();
  return StepResult::Continue;
}

StepResult Engine::commandCgfull(std::string_view line) {
  for (size_t i = 0; i < viewerScreen.cgList.size(); ++i) game.vars.cgSeen.set(static_cast<int>(i));
  return StepResult::EndStep;
}

StepResult Engine::commandBreak(std::string_view line) {
  game.vars.s(60) = 0;
  game.vars.s(61) = 0;
  shell.skipLevel = 0;
  stopSkipAndAuto(true);
  return StepResult::EndStep;
}

StepResult Engine::commandExitgame(std::string_view line) {
  close();
  return StepResult::EndStep;
}

// Ends a running scene replay; outside one it does nothing.
StepResult Engine::commandExit(std::string_view line) {
  sceneReplay.replayReturn();
  return StepResult::EndStep;
}

// "return " and "chgprm" are named in the table but have no effect.
StepResult Engine::commandNoEffect(std::string_view line) {
  return script::kCommandTable[static_cast<size_t>(script::matchCommand(line))].result;
}

}  // namespace tavrin::shell
