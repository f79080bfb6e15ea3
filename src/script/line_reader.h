#pragma once
// The interpreter step: reads lines of the running script and dispatches each by its first byte until
// something makes the step end (a wait, a message being typed, a command that hands control elsewhere).
#include <string_view>

#include "script/command_table.h"
#include "script/script_state.h"

namespace tavrin::script {

// What the line reader hands to the rest of the engine.
class LineHandlers {
 public:
  virtual ~LineHandlers() = default;
  // A command line matched entry `index`; `line` starts with its marker byte.
  virtual StepResult executeCommand(int index, std::string_view line) = 0;
  // A "!" line: the assignment list after the marker.
  virtual void executeAssignment(std::string_view text) = 0;
  // An empty line: the text cursor moves down one row.
  virtual void blankLine() = 0;
  // A wait line has set clickWaitKind (1, 2, 4 or 5); `closesLogLine` is false only for "=".
  virtual void beginWait(int kind, bool closesLogLine) = 0;
  // A message (or, with nameLine set, a name line) is in lineBuffer from linePos. Returns true when the
  // step must end (the message reader waits); needLine says whether the line is finished.
  virtual bool typeMessage() = 0;
  // Reading reached the end of a called script (callDepth > 0): return to the caller.
  virtual void returnFromCall() = 0;
  // The run is ending: the step ends before the next line, so the main loop regains control.
  virtual bool runEnding() const { return false; }
};

inline constexpr int kMaxLinesPerStep = 100000;

// One interpreter step.
void step(ScriptState& state, LineHandlers& handlers);

// Copies the line at readPos (at most kLineBufferSize − 1 bytes, the rest dropped) into lineBuffer and
// moves readPos past its NUL. Returns the copied line.
std::string_view takeLine(ScriptState& state);

// The line now in lineBuffer.
std::string_view currentLine(const ScriptState& state);

}  // namespace tavrin::script
