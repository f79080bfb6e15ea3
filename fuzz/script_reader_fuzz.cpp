// Feeds arbitrary bytes to the stored-script decoder and, as a decoded script, to the line reader and
// the label and block searches.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "authoring/script_codec.h"
#include "script/command_table.h"
#include "script/line_reader.h"
#include "script/script_store.h"

namespace {

using namespace tavrin::script;

// Follows every jump a command line asks for, the way the engine's executors do.
// Lines are counted: a jump back with nothing between would otherwise run 100,000 lines per step.
struct Handlers : LineHandlers {
  static constexpr int kMaxLines = 20000;
  ScriptState* state = nullptr;
  int lines = 0;
  bool runEnding() const override { return lines >= kMaxLines; }
  StepResult executeCommand(int index, std::string_view line) override {
    ++lines;
    std::string_view argument = commandArgument(line, index);
    if (index == kCmdGo) {
      int32_t pos = findLabel(*state, argument);
      if (pos >= 0) state->readPos = pos;
    }
    findBlockStart(*state, state->readPos, argument);
    findByte(*state, state->readPos, argument.empty() ? '{' : argument[0]);
    parseDecimal(argument);
    return kCommandTable[static_cast<size_t>(index)].result;
  }
  void executeAssignment(std::string_view) override { ++lines; }
  void blankLine() override { ++lines; }
  void beginWait(int, bool) override {
    ++lines;
    state->clickWaitKind = 0;
  }
  bool typeMessage() override {
    ++lines;
    state->needLine = true;
    return false;
  }
  void returnFromCall() override { state->callDepth = 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavrin::authoring::decodeScript(std::span(data, size));
  static ScriptState state;
  const size_t n = size < static_cast<size_t>(kScriptBufferSize) ? size : static_cast<size_t>(kScriptBufferSize);
  std::memcpy(state.scriptBuffer.data(), data, n);
  state.scriptSize = static_cast<int32_t>(n);
  state.readPos = 0;
  state.needLine = true;
  state.callDepth = 1;
  Handlers handlers;
  handlers.state = &state;
  for (int i = 0; i < 64 && state.readPos < state.scriptSize && !handlers.runEnding(); ++i) step(state, handlers);
  findBlockEnd(state, 0, "x");
  return 0;
}
