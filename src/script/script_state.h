#pragma once
// The running script and the data script: decoded buffers, read positions and the call stack.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "script/label_index.h"

namespace tavrin::script {

inline constexpr int32_t kScriptBufferSize = 262144;
inline constexpr int32_t kLineBufferSize = 2048;
inline constexpr int kCallStackFrames = 9;
inline constexpr size_t kScriptNameBytes = 30;  // including the NUL of the stored form

struct CallFrame {
  std::string name;  // the caller's currentScriptName
  int32_t returnPos = 0;
};

// What the interpreter waits for until the player clicks (clickWaitKind).
enum ClickWaitKind : int {
  kClickWaitNone = 0,
  kClickWaitPage = 1,           // "\": the end of a page
  kClickWaitInPage = 2,         // "=": a wait within a page
  kClickWaitChoice = 3,         // a choice is shown
  kClickWaitPageKeepVoice = 4,  // "~": the end of a page; a click does not stop the voice
  kClickWaitPageNoIcon = 5,     // "+": the end of a page without the animated icon
};

// The waits that end a page: the next text starts a new one.
inline bool endsPage(int clickWaitKind) {
  return clickWaitKind == kClickWaitPage || clickWaitKind == kClickWaitPageKeepVoice ||
         clickWaitKind == kClickWaitPageNoIcon;
}

struct ScriptState {
  std::vector<uint8_t> scriptBuffer = std::vector<uint8_t>(kScriptBufferSize, 0);
  int32_t scriptSize = 0;
  // Derived from scriptBuffer on the first jump after setScriptBytes; not part of what a save holds.
  mutable LabelIndex labels;
  int32_t readPos = 0;
  bool needLine = true;
  std::string currentScriptName = "main";
  std::string loadedScriptName;
  int callDepth = 0;
  std::array<CallFrame, kCallStackFrames> callStack{};

  std::vector<uint8_t> dataBuffer = std::vector<uint8_t>(kScriptBufferSize, 0);
  int32_t dataSize = 0;
  int32_t dataPos = 0;

  // The line being executed.
  std::array<char, kLineBufferSize> lineBuffer{};
  int32_t linePos = 0;
  int32_t lineStart = 0;
  int clickWaitKind = kClickWaitNone;  // a ClickWaitKind
  bool nameLine = false;
  bool finishLine = false;
};

}  // namespace tavrin::script
