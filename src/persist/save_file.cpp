/*
 * Lays out and checks the fixed-size save snapshot. The writer fills a zero-filled buffer block by
 * block from SaveFile. The parser copies its input into PaddedBytes so every read at a layout
 * offset stays inside a full-size buffer, then reads the same blocks back and records each broken
 * rule as a "PATH: text" problem without stopping. checkSaveForLoad runs the parser and then, only
 * for a file of the right size, checkSaveAgainstGame, which asks the game for script sizes. Texts
 * are written so that a NUL always fits and are read up to the first NUL in their field.
 */
#include "persist/save_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/encoding.h"

namespace tavrin::persist {
namespace {

using base::readLe32;
using base::writeLe32;

// These are the fields after the nine 30-byte call-stack frames (9 × 30 = 270), each placed right
// after the one before. The last one, 20 bytes at 540, ends at byte 560 of the 1024-byte record.
constexpr NameField kNameFields[] = {
    {"names.currentScript", 270, 30, &SaveNamesRecord::currentScript},
    {"names.loadedScript", 300, 30, &SaveNamesRecord::loadedScript},
    {"names.background", 330, 30, &SaveNamesRecord::background},
    {"names.char", 360, 30, &SaveNamesRecord::charName},
    {"names.clearedName", 390, 30, &SaveNamesRecord::clearedName},
    {"names.rightChar", 420, 30, &SaveNamesRecord::rightChar},
    {"names.recordStartScript", 450, 30, &SaveNamesRecord::recordStartScript},
    {"names.loopingSound", 480, 30, &SaveNamesRecord::loopingSound},
    {"names.messageVoice", 510, 30, &SaveNamesRecord::messageVoice},
    {"names.speaker", 540, 20, &SaveNamesRecord::speaker},
};

// The first `size` bytes of the file, zero past its end: the parser never reads beyond the span.
class PaddedBytes {
 public:
  explicit PaddedBytes(std::span<const uint8_t> bytes) : bytes_(kSaveFileSize, 0) {
    std::memcpy(bytes_.data(), bytes.data(), std::min(bytes.size(), kSaveFileSize));
  }
  // There is no bounds check: callers pass offsets built from the layout constants, and these must
  // leave room for what is read.
  const uint8_t* at(size_t offset) const { return bytes_.data() + offset; }
  // Reads four bytes little-endian and reinterprets them as signed, so offset + 4 must lie within
  // the buffer.
  int32_t word(size_t offset) const { return static_cast<int32_t>(readLe32(at(offset))); }

 private:
  std::vector<uint8_t> bytes_;
};

void putText(uint8_t* field, size_t fieldBytes, std::string_view text) {
  // At most fieldBytes − 1 bytes are copied, and no NUL is written here: the terminator comes from
  // the zero-filled output. A 40-byte name in a 30-byte field keeps its first 29 bytes.
  std::memcpy(field, text.data(), std::min(text.size(), fieldBytes - 1));
}

// The text before the NUL; the whole field, and a problem, when there is none.
std::string takeText(const uint8_t* field, size_t fieldBytes, std::string_view path, std::vector<std::string>& problems) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, fieldBytes));
  if (!end) {
    problems.push_back(std::string(path) + ": no NUL within its " + std::to_string(fieldBytes) + " bytes");
    end = field + fieldBytes;
  }
  return std::string(reinterpret_cast<const char*>(field), static_cast<size_t>(end - field));
}

// Both bounds are inclusive: 9 against 0–9 passes, while 10 gives "PATH: 10 is outside 0–9".
void checkRange(int32_t value, int32_t low, int32_t high, std::string_view path, std::vector<std::string>& problems) {
  if (value >= low && value <= high) return;
  problems.push_back(std::string(path) + ": " + std::to_string(value) + " is outside " + std::to_string(low) + "–" +
                     std::to_string(high));
}

void checkNotNegative(int32_t value, std::string_view path, std::vector<std::string>& problems) {
  if (value < 0) problems.push_back(std::string(path) + ": " + std::to_string(value) + " is negative");
}

// Word k lies at 4 × k. Words 30, 31 and 33–63 are not written and keep the buffer's zeros, and
// bools go out as 0 or 1.
void writeState(uint8_t* out, const SaveStateRecord& r) {
  auto put = [out](size_t word, int32_t value) { writeLe32(out + 4 * word, static_cast<uint32_t>(value)); };
  put(0, r.callDepth);
  for (size_t k = 0; k < 9; ++k) put(1 + k, r.returnPos[k]);
  put(10, r.windowVisible);
  put(11, r.waitTicks);
  put(12, r.charDelay);
  put(13, r.clickWaitKind);
  put(14, r.screenMode);
  put(15, r.loadOnly);
  put(16, r.word16);
  put(17, r.cursorCol);
  put(18, r.cursorRow);
  put(19, r.largeText);
  put(20, r.textColour);
  put(21, r.logCount);
  put(22, r.logPos);
  put(23, r.interpreterRunning);
  put(24, r.needLine);
  put(25, r.lineStart);
  put(26, r.readPos);
  put(27, r.scriptSize);
  put(28, r.linePos);
  put(29, r.novelMode);
  put(32, r.pageEmpty);
}

SaveStateRecord readState(const PaddedBytes& in) {
  auto get = [&in](size_t word) { return in.word(kStateRecordOffset + 4 * word); };
  SaveStateRecord r;
  r.callDepth = get(0);
  for (size_t k = 0; k < 9; ++k) r.returnPos[k] = get(1 + k);
  r.windowVisible = get(10) != 0;
  r.waitTicks = get(11);
  r.charDelay = get(12);
  r.clickWaitKind = get(13);
  r.screenMode = get(14);
  r.loadOnly = get(15) != 0;
  r.word16 = get(16) != 0;
  r.cursorCol = get(17);
  r.cursorRow = get(18);
  r.largeText = get(19);
  r.textColour = get(20);
  r.logCount = get(21);
  r.logPos = get(22);
  r.interpreterRunning = get(23) != 0;
  r.needLine = get(24) != 0;
  r.lineStart = get(25);
  r.readPos = get(26);
  r.scriptSize = get(27);
  r.linePos = get(28);
  r.novelMode = get(29);
  r.pageEmpty = get(32) != 0;
  // reserved keeps words 30, 31 and 33–63 at their own indices; its other entries stay 0.
  for (size_t w = 0; w < kStateWords; ++w) {
    if (isReservedStateWord(w)) r.reserved[w] = get(w);
  }
  return r;
}

void checkState(const SaveStateRecord& r, std::vector<std::string>& problems) {
  checkRange(r.callDepth, 0, kMaxCallDepth, "state.callDepth", problems);
  // The clamp keeps a bad depth from indexing past the nine returnPos entries: depth 12 is
  // reported, and frames 0–8 are still checked.
  const int32_t frames = std::clamp(r.callDepth, 0, kMaxCallDepth);
  for (int32_t k = 0; k < frames; ++k) {
    checkRange(r.returnPos[static_cast<size_t>(k)], 0, kMaxScriptBytes,
               "state.returnPos[" + std::to_string(k) + "]", problems);
  }
  checkNotNegative(r.waitTicks, "state.waitTicks", problems);
  checkNotNegative(r.charDelay, "state.charDelay", problems);
  checkRange(r.clickWaitKind, 0, 5, "state.clickWaitKind", problems);
  checkRange(r.cursorCol, 0, kPageColumns - 1, "state.cursorCol", problems);
  checkRange(r.cursorRow, 0, kPageRows - 1, "state.cursorRow", problems);
  checkRange(r.logCount, 0, static_cast<int32_t>(kBacklogLines), "state.logCount", problems);
  // logPos must lie within the line after logCount full lines: with logCount 3 and 70-byte lines,
  // it must be 210–279. It is only checked when logCount itself is in range, so one bad count
  // gives one problem.
  if (r.logCount >= 0 && r.logCount <= static_cast<int32_t>(kBacklogLines)) {
    const int32_t first = r.logCount * static_cast<int32_t>(kBacklogLineBytes);
    checkRange(r.logPos, first, first + static_cast<int32_t>(kBacklogLineBytes) - 1, "state.logPos", problems);
  }
  checkRange(r.linePos, 0, static_cast<int32_t>(kLineBufferBytes) - 1, "state.linePos", problems);
  // Here lineStart and readPos are checked only against the script buffer. checkSaveAgainstGame
  // narrows them to the loaded script's real size.
  checkRange(r.lineStart, 0, kMaxScriptBytes, "state.lineStart", problems);
  checkRange(r.readPos, 0, kMaxScriptBytes, "state.readPos", problems);
}

void writeNames(uint8_t* out, const SaveNamesRecord& names) {
  // Frame k sits at 30 × k, and the single fields come from kNameFields, whose member pointers let
  // one table serve both writing and reading.
  for (size_t k = 0; k < names.callStack.size(); ++k) putText(out + kFrameNameBytes * k, kFrameNameBytes, names.callStack[k]);
  for (const NameField& field : kNameFields) putText(out + field.offset, field.bytes, names.*field.member);
}

SaveNamesRecord readNames(const uint8_t* in, std::vector<std::string>& problems) {
  SaveNamesRecord names;
  for (size_t k = 0; k < names.callStack.size(); ++k) {
    names.callStack[k] =
        takeText(in + kFrameNameBytes * k, kFrameNameBytes, "names.callStack[" + std::to_string(k) + "]", problems);
  }
  for (const NameField& field : kNameFields) names.*field.member = takeText(in + field.offset, field.bytes, field.path, problems);
  return names;
}

void writeGrid(uint8_t* out, const PageBytes& grid) {
  // Row r sits at r × 100, so 20 rows make the 2,000-byte grid.
  for (size_t r = 0; r < grid.size(); ++r) std::memcpy(out + r * kPageColumns, grid[r].data(), kPageColumns);
}

void readGrid(const uint8_t* in, PageBytes& grid) {
  for (size_t r = 0; r < grid.size(); ++r) std::memcpy(grid[r].data(), in + r * kPageColumns, kPageColumns);
}

void writeWords(uint8_t* out, std::span<const int32_t> words) {
  for (size_t i = 0; i < words.size(); ++i) writeLe32(out + 4 * i, static_cast<uint32_t>(words[i]));
}

void readWords(const PaddedBytes& in, size_t offset, std::span<int32_t> words) {
  for (size_t i = 0; i < words.size(); ++i) words[i] = in.word(offset + 4 * i);
}

}  // namespace

// Word 32 is pageEmpty, so the reserved words are 30, 31 and 33 up to 63.
bool isReservedStateWord(size_t word) { return word == 30 || word == 31 || (word >= 33 && word < kStateWords); }

// The call-stack frames are not in this table; callers place them at 30 × k.
std::span<const NameField> nameFields() { return kNameFields; }

std::vector<uint8_t> writeSaveFile(const SaveFile& file) {
  std::vector<uint8_t> out(kSaveFileSize, 0);
  uint8_t* p = out.data();
  putText(p + kDescriptionOffset, kDescriptionBytes, file.description);
  std::memcpy(p + kFFlagsOffset, file.f.data(), kFFlagsBytes);
  std::memcpy(p + kReservedAreaOffset, file.decisions.data(), kReservedAreaBytes);
  writeWords(p + kVBankOffset, file.v);
  writeWords(p + kSBankOffset, file.s);
  std::memcpy(p + kReadMarksOffset, file.readMarks.data(), kReadMarksBytes);
  std::memcpy(p + kTFlagsOffset, file.t.data(), kTFlagsBytes);
  writeState(p + kStateRecordOffset, file.state);
  // The backlog is a vector, so its copy is capped at 1000 × 70 bytes, and a shorter vector leaves
  // the rest zero.
  std::memcpy(p + kBacklogOffset, file.backlog.data(), std::min(file.backlog.size(), kBacklogLines * kBacklogLineBytes));
  std::memcpy(p + kLineBufferOffset, file.lineBuffer.data(), kLineBufferBytes);
  // Forcing the last byte to NUL means a written file always passes the parser's line-buffer rule.
  p[kLineBufferOffset + kLineBufferBytes - 1] = 0;
  writeNames(p + kNamesRecordOffset, file.names);
  for (size_t i = 0; i < kSavedStringSlots; ++i) {
    putText(p + kStringSlotsOffset + kSavedStringBytes * i, kSavedStringBytes, file.strings[i]);
  }
  writeGrid(p + kPageCharsOffset, file.pageChars);
  writeGrid(p + kPageAttrsOffset, file.pageAttrs);
  return out;
}

SaveParse parseSaveFile(std::span<const uint8_t> bytes) {
  SaveParse result;
  std::vector<std::string>& problems = result.problems;
  // A wrong size is noted, but parsing goes on over the padded copy so the inspector still sees
  // every field.
  if (bytes.size() != kSaveFileSize) {
    problems.push_back("size: " + std::to_string(bytes.size()) + ", not " + std::to_string(kSaveFileSize));
  }
  const PaddedBytes in(bytes);
  SaveFile& f = result.file;
  f.description = takeText(in.at(kDescriptionOffset), kDescriptionBytes, "description", problems);
  std::memcpy(f.f.data(), in.at(kFFlagsOffset), kFFlagsBytes);
  std::memcpy(f.decisions.data(), in.at(kReservedAreaOffset), kReservedAreaBytes);
  readWords(in, kVBankOffset, f.v);
  readWords(in, kSBankOffset, f.s);
  std::memcpy(f.readMarks.data(), in.at(kReadMarksOffset), kReadMarksBytes);
  std::memcpy(f.t.data(), in.at(kTFlagsOffset), kTFlagsBytes);
  f.state = readState(in);
  checkState(f.state, problems);
  // f.backlog still has its default size of 70,000 bytes, which matches the block.
  std::memcpy(f.backlog.data(), in.at(kBacklogOffset), f.backlog.size());
  std::memcpy(f.lineBuffer.data(), in.at(kLineBufferOffset), kLineBufferBytes);
  if (!std::memchr(f.lineBuffer.data(), 0, kLineBufferBytes)) {
    problems.push_back("lineBuffer: no NUL within its 2048 bytes");
    // The in-memory copy is terminated anyway, so it always holds a NUL after the problem is
    // reported.
    f.lineBuffer.back() = 0;
  }
  f.names = readNames(in.at(kNamesRecordOffset), problems);
  for (size_t i = 0; i < kSavedStringSlots; ++i) {
    f.strings[i] = takeText(in.at(kStringSlotsOffset + kSavedStringBytes * i), kSavedStringBytes,
                            "strings[" + std::to_string(i) + "]", problems);
  }
  readGrid(in.at(kPageCharsOffset), f.pageChars);
  readGrid(in.at(kPageAttrsOffset), f.pageAttrs);
  return result;
}

void checkSaveAgainstGame(const SaveFile& file, const ScriptSizeLookup& scriptSize, bool callStackToo,
                          std::vector<std::string>& problems) {
  // The loaded script decides the real size. Without it, the position checks are skipped because
  // there is nothing to compare against.
  const std::optional<int32_t> size = scriptSize(file.names.loadedScript);
  if (!size) {
    problems.push_back("names.loadedScript: no script \"" + text::sjisToUtf8(file.names.loadedScript) + "\" in the game");
  } else {
    // A position equal to the script's size passes.
    checkRange(file.state.lineStart, 0, *size, "state.lineStart", problems);
    checkRange(file.state.readPos, 0, *size, "state.readPos", problems);
  }
  if (!callStackToo) return;
  // The same clamp as in checkState keeps a bad depth from reading past the nine frames.
  const int32_t frames = std::clamp(file.state.callDepth, 0, kMaxCallDepth);
  for (int32_t k = 0; k < frames; ++k) {
    const std::string& name = file.names.callStack[static_cast<size_t>(k)];
    if (!scriptSize(name)) {
      problems.push_back("names.callStack[" + std::to_string(k) + "]: no script \"" + text::sjisToUtf8(name) +
                         "\" in the game");
    }
  }
}

SaveParse checkSaveForLoad(std::span<const uint8_t> bytes, const ScriptSizeLookup& scriptSize) {
  SaveParse parse = parseSaveFile(bytes);
  // A file of the wrong size is refused for that alone; its other fields mean nothing.
  if (bytes.size() != kSaveFileSize) return parse;
  // callStackToo is false here, so at load only the loaded script must exist and the frames are
  // not looked up.
  checkSaveAgainstGame(parse.file, scriptSize, false, parse.problems);
  return parse;
}

std::string problemAsReason(std::string_view problem) {
  std::string reason(problem);
  // Only the colon goes: "size: 1000, not 95538" becomes "size 1000, not 95538", and a problem
  // without ": " is returned as it is.
  if (const size_t colon = reason.find(": "); colon != std::string::npos) reason.erase(colon, 1);
  return reason;
}

}  // namespace tavrin::persist
