/*
 * Loads scripts from the archives into the run or data buffer and searches the running script's
 * text. That text is a run of NUL-ended lines, viewed only up to scriptSize, so the zero fill
 * after it is never searched. Each search scans linearly from a start clamped to the text.
 * pushCall and popCall keep caller frames in callStack, indexed by callDepth.
 */
#include "script/script_store.h"

#include <algorithm>
#include <cstring>

#include "base/encoding.h"

namespace tavrin::script {
namespace {

std::string_view scriptText(const ScriptState& state) {
  return {reinterpret_cast<const char*>(state.scriptBuffer.data()), static_cast<size_t>(state.scriptSize)};
}

// The text from `pos` up to the NUL that ends its line (or the end of the script).
std::string_view restOfLine(std::string_view script, size_t pos) {
  size_t end = script.find('\0', pos);
  if (end == std::string_view::npos) end = script.size();
  return script.substr(pos, end - pos);
}

size_t clampFrom(const ScriptState& state, int32_t from) {
  return static_cast<size_t>(std::clamp(from, 0, state.scriptSize));
}

}  // namespace

// Replaces each byte by its negation modulo 256, so 0x01 becomes 0xFF and 0 stays 0. Applying it
// twice gives the bytes back.
void negateBytes(std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(-b);
}

LoadResult loadScriptBytes(ScriptState& state, const resources::ArchiveSet& archives, std::string_view name,
                           LoadMode mode) {
  resources::Found found = resources::findScript(archives, name);
  if (!found) return LoadResult::NotFound;
  // The size is checked before anything is read, so a script larger than the buffer changes no
  // state.
  if (found.archive->sizes[static_cast<size_t>(found.index)] > kScriptBufferSize) return LoadResult::TooLarge;
  std::vector<uint8_t> bytes;
  if (!resources::readEntry(*found.archive, found.index, bytes)) return LoadResult::Unreadable;
  negateBytes(bytes);
  std::vector<uint8_t>& buffer = mode == LoadMode::Run ? state.scriptBuffer : state.dataBuffer;
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  // Zero-filling the rest removes what a longer earlier script left behind.
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(bytes.size()), buffer.end(), 0);
  if (mode == LoadMode::Run) {
    state.loadedScriptName = std::string(name);
    state.scriptSize = static_cast<int32_t>(bytes.size());
    state.readPos = 0;
    state.needLine = true;
  } else {
    state.dataSize = static_cast<int32_t>(bytes.size());
    state.dataPos = 0;
  }
  return LoadResult::Loaded;
}

int32_t findLabel(const ScriptState& state, std::string_view name) {
  std::string_view script = scriptText(state);
  for (size_t pos = script.find(':'); pos != std::string_view::npos; pos = script.find(':', pos + 1)) {
    std::string_view tail = restOfLine(script, pos + 1);
    if (text::equalsFolded(tail, name)) {
      // The result is the start of the line after the label. For ":X" at offset 2 with its NUL at
      // 4, the result is 5.
      size_t next = pos + 1 + tail.size() + 1;  // past the line's NUL
      return static_cast<int32_t>(std::min(next, script.size()));
    }
  }
  return -1;
}

int32_t findLineStartingWith(const ScriptState& state, int32_t from, char ch) {
  std::string_view script = scriptText(state);
  size_t pos = clampFrom(state, from);
  while (pos < script.size()) {
    // `pos` is a line start here whenever `from` was one. If no line matches, the result is
    // scriptSize.
    if (script[pos] == ch) return static_cast<int32_t>(pos);
    size_t end = script.find('\0', pos);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return state.scriptSize;
}

int32_t findBlockEnd(const ScriptState& state, int32_t from, std::string_view text) {
  std::string_view script = scriptText(state);
  for (size_t pos = script.find("}:", clampFrom(state, from)); pos != std::string_view::npos;
       pos = script.find("}:", pos + 1)) {
    // The "}:" may sit anywhere in a line. The offset of its "}" is returned.
    if (text::equalsFolded(restOfLine(script, pos + 2), text)) return static_cast<int32_t>(pos);
  }
  // A missing end must not send reading to an arbitrary offset: continue at the end of the script.
  return state.scriptSize;
}

int32_t findBlockStart(const ScriptState& state, int32_t from, std::string_view prefix) {
  std::string_view script = scriptText(state);
  for (size_t pos = script.find("{:", clampFrom(state, from)); pos != std::string_view::npos;
       pos = script.find("{:", pos + 1)) {
    // Only a prefix of the text after "{:" has to match. Finding none gives kBlockNotFound rather
    // than scriptSize.
    if (text::startsWithFolded(script.substr(pos + 2), prefix)) {
      return static_cast<int32_t>(pos);
    }
  }
  return kBlockNotFound;
}

int32_t findByte(const ScriptState& state, int32_t from, char ch) {
  std::string_view script = scriptText(state);
  size_t start = clampFrom(state, from);
  // The byte at `from` is skipped: from 5 with `ch` at 5 and 9 gives 9. No match, or a start at
  // the end, returns `from` unchanged.
  size_t pos = start < script.size() ? script.find(ch, start + 1) : std::string_view::npos;
  return pos == std::string_view::npos ? from : static_cast<int32_t>(pos);
}

bool pushCall(ScriptState& state) {
  if (state.callDepth < 0 || state.callDepth >= kCallStackFrames) return false;
  CallFrame& frame = state.callStack[static_cast<size_t>(state.callDepth)];
  // The name is cut to 29 bytes, the stored form's limit without its NUL. callDepth is not changed
  // here, and a full stack of nine frames refuses the call.
  frame.name = state.currentScriptName.substr(0, kScriptNameBytes - 1);
  frame.returnPos = state.readPos;
  return true;
}

bool popCall(ScriptState& state, CallFrame& frame) {
  // An empty stack returns false and leaves `frame` as it was.
  if (state.callDepth <= 0) return false;
  --state.callDepth;
  frame = state.callStack[static_cast<size_t>(state.callDepth)];
  return true;
}

}  // namespace tavrin::script
