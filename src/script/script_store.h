#pragma once
// Loading scripts by name, and the text searches over the running script: labels, blocks, bytes.
// A stored script is its Shift-JIS lines, each ended by NUL, with every byte negated.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "resources/archive.h"
#include "script/script_state.h"

namespace tavrin::script {

enum class LoadMode { Run = 1, Data = 2 };

// Returned by findBlockStart when there is no such block.
inline constexpr int32_t kBlockNotFound = 65535;

// Negates every byte: (256 − b) mod 256. The same operation stores and restores a script.
void negateBytes(std::span<uint8_t> bytes);

enum class LoadResult { Loaded, NotFound, TooLarge, Unreadable };

// Reads the script `name` from the script archives into the buffer of `mode` and resets that buffer's
// position. Nothing changes unless the result is Loaded. The run-mode side effects on the rest of the
// engine (interpreter state, backto point, scene list) are the caller's.
LoadResult loadScriptBytes(ScriptState& state, const resources::ArchiveSet& archives, std::string_view name,
                           LoadMode mode);

// Makes `bytes` (already restored) the running script: the rest of the buffer is cleared and the label
// index is rebuilt on the next jump. Every change of scriptBuffer goes through here.
void setScriptBytes(ScriptState& state, std::span<const uint8_t> bytes);

// The stored size of the script `name` (what a run-mode load makes `scriptSize`), or nullopt when no
// script archive holds it or it is too large to load.
std::optional<int32_t> storedScriptSize(const resources::ArchiveSet& archives, std::string_view name);

// Start of the line after the first ":NAME" (to the end of its line, blind to the case of a–z), or −1.
int32_t findLabel(const ScriptState& state, std::string_view name);
// Next line at or after `from` whose first byte is `ch`; scriptSize when there is none.
int32_t findLineStartingWith(const ScriptState& state, int32_t from, char ch);
// Next "}:" at or after `from` followed by `text` up to the end of its line; scriptSize when there is none.
int32_t findBlockEnd(const ScriptState& state, int32_t from, std::string_view text);
// Next "{:" at or after `from` followed by `prefix` (over its length); kBlockNotFound when there is none.
int32_t findBlockStart(const ScriptState& state, int32_t from, std::string_view prefix);
// Next byte `ch` after `from`, or `from` when there is none.
int32_t findByte(const ScriptState& state, int32_t from, char ch);

// Call stack. pushCall writes the caller (currentScriptName, readPos) into frame callDepth without raising
// callDepth — that happens only once the called script has loaded. False when all frames are in use.
bool pushCall(ScriptState& state);
// Takes the top frame; false when the stack is empty. The caller reloads the frame's script.
bool popCall(ScriptState& state, CallFrame& frame);

}  // namespace tavrin::script
