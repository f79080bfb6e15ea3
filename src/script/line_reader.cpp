/*
 * Runs the interpreter one step at a time. `step` copies each line at readPos into lineBuffer with
 * takeLine, and `dispatch` routes it by its first byte to a LineHandlers hook, a block skip or a
 * wait. Each path returns a Flow: NextLine reads on, EndStep leaves the step, and Redispatch runs
 * `dispatch` again on what lineBuffer now holds. A message still being typed leaves needLine
 * false, so later steps only call typeMessage until needLine is set again.
 */
#include "script/line_reader.h"

#include <algorithm>
#include <cstring>

#include "script/script_store.h"

namespace tavrin::script {
namespace {

enum class Flow { NextLine, EndStep, Redispatch };

// A "{:name" line skips to the matching "}:name", with the name cut at its first "(". A bare "{"
// line skips to the next line that begins with "}". readPos is already past the "{" line, and an
// end that is never found leaves readPos at scriptSize.
Flow skipBlock(ScriptState& state, std::string_view line) {
  if (line.size() >= 2 && line[1] == ':') {
    std::string_view name = line.substr(2);
    name = name.substr(0, name.find('('));
    state.readPos = findBlockEnd(state, state.readPos, name);
  } else {
    state.readPos = findLineStartingWith(state, state.readPos, '}');
  }
  return Flow::NextLine;  // the "}" line found is read next and ignored
}

Flow wait(ScriptState& state, LineHandlers& handlers, int kind) {
  // needLine is set so that, after the click, the step reads a fresh line. Only "=" keeps the log
  // line open.
  state.clickWaitKind = kind;
  state.finishLine = false;
  state.needLine = true;
  handlers.beginWait(kind, kind != kClickWaitInPage);
  return Flow::EndStep;
}

Flow command(std::string_view line, LineHandlers& handlers) {
  int index = matchCommand(line);
  // A line that matches no command entry is passed over without effect.
  if (index < 0) return Flow::NextLine;
  switch (handlers.executeCommand(index, line)) {
    case StepResult::Continue: return Flow::NextLine;
    case StepResult::EndStep: return Flow::EndStep;
    case StepResult::Redispatch: return Flow::Redispatch;
  }
  // Reached only by a StepResult outside the three named values, which ends the step.
  return Flow::EndStep;
}

Flow message(ScriptState& state, LineHandlers& handlers, bool nameLine) {
  state.nameLine = nameLine;
  // A name line's text starts after its ">". Only a plain message clears needLine, so the
  // following steps go on typing it.
  state.linePos = nameLine ? 1 : 0;
  if (!nameLine) state.needLine = false;
  return handlers.typeMessage() ? Flow::EndStep : Flow::NextLine;
}

Flow dispatch(ScriptState& state, LineHandlers& handlers, std::string_view line) {
  if (line.empty()) {
    handlers.blankLine();
    return Flow::NextLine;
  }
  switch (line[0]) {
    case '*':
    case '@': return command(line, handlers);
    case '!':
      handlers.executeAssignment(line.substr(1));
      return Flow::NextLine;
    case ':':
    case ';':
    case '}': return Flow::NextLine;
    case '{': return skipBlock(state, line);
    case '\\': return wait(state, handlers, kClickWaitPage);
    case '~': return wait(state, handlers, kClickWaitPageKeepVoice);
    case '+': return wait(state, handlers, kClickWaitPageNoIcon);
    case '=': return wait(state, handlers, kClickWaitInPage);
    case '>': return message(state, handlers, true);
    default: return message(state, handlers, false);
  }
}

}  // namespace

std::string_view takeLine(ScriptState& state) {
  const uint8_t* begin = state.scriptBuffer.data() + state.readPos;
  const size_t available = static_cast<size_t>(state.scriptSize - state.readPos);
  const void* nul = std::memchr(begin, 0, available);
  const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - begin) : available;
  // One byte is kept for the NUL, so a line over 2047 bytes is cut, yet readPos still moves past
  // the whole line.
  const size_t kept = std::min(length, state.lineBuffer.size() - 1);
  std::memcpy(state.lineBuffer.data(), begin, kept);
  state.lineBuffer[kept] = '\0';
  // Example: readPos 10 and a NUL at 15 give readPos 16. A last line with no NUL leaves readPos at
  // scriptSize.
  state.readPos = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(state.readPos) + length + 1,
                                                        static_cast<size_t>(state.scriptSize)));
  return {state.lineBuffer.data(), kept};
}

std::string_view currentLine(const ScriptState& state) { return {state.lineBuffer.data()}; }

void step(ScriptState& state, LineHandlers& handlers) {
  if (!state.needLine) {
    handlers.typeMessage();
    return;
  }
  // A jump back to an earlier label with nothing that waits in between would otherwise hold the step
  // forever; ending the step after this many lines keeps the window responsive and reading goes on
  // at the next tick.
  for (int lines = 0; lines < kMaxLinesPerStep && !handlers.runEnding(); ++lines) {
    state.nameLine = false;
    state.lineStart = state.readPos;
    state.linePos = 0;
    if (state.readPos >= state.scriptSize) {
      // A called script returns to its caller here. The main script just stops, and each later
      // step comes back to this check.
      if (state.callDepth > 0) handlers.returnFromCall();
      return;
    }
    Flow flow = dispatch(state, handlers, takeLine(state));
    while (flow == Flow::Redispatch) flow = dispatch(state, handlers, currentLine(state));
    if (flow == Flow::EndStep) return;
  }
}

}  // namespace tavrin::script
