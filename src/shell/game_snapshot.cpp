/*
 * Converts between the running GameState and a persist::SaveFile. captureGame copies the flag,
 * decision, variable, read-mark, backlog, line-buffer, string and page data, and fills the save's
 * state and names records through captureState and captureNames. restoreGame copies them back
 * through restoreState and restoreNames, then recomputes the page's character count. It returns
 * what belongs to other owners (the interpreter's running flag, the screen mode and the looping
 * sound) as SnapshotExtras. Restoring is not a mirror of capturing: the needLine, readPos,
 * scriptSize and loaded-script fields written to a save are not written back by these functions.
 */
#include "shell/game_snapshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/encoding.h"
#include "script/system_variables.h"

namespace tavrin::shell {
namespace {

using persist::SaveFile;
using persist::SaveNamesRecord;
using persist::SaveStateRecord;

// Only this many leading bytes of the log's lines are saved; on restore, logLines beyond them is
// zeroed.
constexpr size_t kSavedLogBytes = persist::kBacklogLines * persist::kBacklogLineBytes;

// resumePos is stored as readPos in place of any position held in the script state, so the caller
// decides where a load resumes.
SaveStateRecord captureState(const GameState& p, const SnapshotExtras& extras, int32_t resumePos) {
  const script::ScriptState& s = p.script;
  const text::TextState& t = p.text;
  SaveStateRecord r;
  r.callDepth = s.callDepth;
  // The loop runs over the record's array, so the script's call stack must have at least as many
  // entries.
  for (size_t k = 0; k < r.returnPos.size(); ++k) r.returnPos[k] = s.callStack[k].returnPos;
  r.windowVisible = t.windowVisible;
  r.waitTicks = t.waitTicks;
  r.charDelay = t.charDelay;
  r.clickWaitKind = s.clickWaitKind;
  // A save taken on the map screen records mode 0, so loading it returns to the game screen; every
  // other mode keeps its number.
  r.screenMode = extras.screenMode == kMapScreenMode ? 0 : extras.screenMode;
  r.loadOnly = p.loadOnly;
  r.word16 = p.word16;
  r.cursorCol = t.page.cursorCol;
  r.cursorRow = t.page.cursorRow;
  // Stored as 1 or 0; restoreState reads any nonzero value as true.
  r.largeText = t.largeText ? 1 : 0;
  r.textColour = t.textColour;
  r.logCount = p.log.logCount;
  r.logPos = p.log.logPos;
  r.interpreterRunning = extras.interpreterRunning;
  r.needLine = s.needLine;
  r.lineStart = s.lineStart;
  r.readPos = resumePos;
  r.scriptSize = s.scriptSize;
  r.linePos = s.linePos;
  r.novelMode = p.vars.s(script::kSysNovelMode);
  r.pageEmpty = t.page.pageEmpty;
  return r;
}

SaveNamesRecord captureNames(const GameState& p, const SnapshotExtras& extras) {
  SaveNamesRecord n;
  for (size_t k = 0; k < n.callStack.size(); ++k) n.callStack[k] = p.script.callStack[k].name;
  n.currentScript = p.script.currentScriptName;
  n.loadedScript = p.script.loadedScriptName;
  n.background = p.scene.backgroundName;
  n.charName = p.scene.charName;
  n.rightChar = p.scene.rightCharName;
  n.recordStartScript = p.recordStartScript;
  n.loopingSound = extras.loopingSound;
  n.messageVoice = p.text.currentVoice;
  n.speaker = p.speakerName;
  return n;
}

void restoreState(const SaveStateRecord& r, GameState& p) {
  script::ScriptState& s = p.script;
  text::TextState& t = p.text;
  s.callDepth = r.callDepth;
  for (size_t k = 0; k < r.returnPos.size(); ++k) s.callStack[k].returnPos = r.returnPos[k];
  t.windowVisible = r.windowVisible;
  t.waitTicks = r.waitTicks;
  t.charDelay = r.charDelay;
  s.clickWaitKind = r.clickWaitKind;
  t.page.cursorCol = r.cursorCol;
  t.page.cursorRow = r.cursorRow;
  t.largeText = r.largeText != 0;
  t.textColour = r.textColour;
  p.log.logCount = r.logCount;
  p.log.logPos = r.logPos;
  s.lineStart = r.lineStart;
  s.linePos = r.linePos;
  p.vars.s(script::kSysNovelMode) = r.novelMode;
  t.page.pageEmpty = r.pageEmpty;
}

void restoreNames(const SaveNamesRecord& n, GameState& p) {
  for (size_t k = 0; k < n.callStack.size(); ++k) p.script.callStack[k].name = n.callStack[k];
  p.script.currentScriptName = n.currentScript;
  p.scene.backgroundName = n.background;
  p.scene.charName = n.charName;
  p.scene.rightCharName = n.rightChar;
  p.recordStartScript = n.recordStartScript;
  p.text.currentVoice = n.messageVoice;
}

// The characters now on the restored page.
int countPageChars(const text::PageGrid& grid) {
  // Counts characters, not bytes: zero cells are empty, and a Shift-JIS lead byte with its trail
  // byte counts once. For example, a row holding 'A', one two-byte character and two zeros counts
  // 2. A lead byte in a row's last cell counts as one.
  int count = 0;
  for (const auto& row : grid) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (row[c] == 0) continue;
      ++count;
      if (text::isShiftJisLeadByte(row[c]) && c + 1 < row.size()) ++c;
    }
  }
  return count;
}

}  // namespace

// The stamp is 21 bytes for a four-digit year ("YYYY/MM/DD hh:mm:ss" plus two spaces). The title
// follows, then "(Map)" when on the map, and text::truncateShiftJis cuts the whole line to
// kMaxDescriptionBytes.
std::string saveDescription(const DescriptionTime& w, std::string_view titleText, bool onMap) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d  ", w.year, w.month, w.day, w.hour, w.minute, w.second);
  std::string line = stamp + std::string(titleText);
  if (onMap) line += "(Map)";
  return text::truncateShiftJis(line, persist::kMaxDescriptionBytes);
}

SaveFile captureGame(const GameState& p, const ReadMarks& readMarks, const SnapshotExtras& extras, int32_t resumePos,
                     std::string description) {
  SaveFile f;
  f.description = std::move(description);
  f.f = p.vars.f.bytes;
  f.decisions = p.decisions.bytes;
  // The V and S banks are copied cell by cell through the table's accessors; only the first
  // kVBankCells and kSBankCells cells go into the save.
  for (size_t i = 0; i < persist::kVBankCells; ++i) f.v[i] = p.vars.v(static_cast<int>(i));
  for (size_t i = 0; i < persist::kSBankCells; ++i) f.s[i] = p.vars.s(static_cast<int>(i));
  f.readMarks = readMarks.bytes;
  f.t = p.vars.t.bytes;
  f.state = captureState(p, extras, resumePos);
  std::copy_n(p.log.logLines.begin(), kSavedLogBytes, f.backlog.begin());
  std::copy(p.script.lineBuffer.begin(), p.script.lineBuffer.end(), f.lineBuffer.begin());
  f.names = captureNames(p, extras);
  // Sized by the table's string slots, so f.strings must hold at least as many.
  for (size_t i = 0; i < p.vars.strings.size(); ++i) f.strings[i] = p.vars.strings[i];
  f.pageChars = p.text.page.pageChars;
  f.pageAttrs = p.text.page.pageAttrs;
  return f;
}

// Overwrites the caller's read marks with the copy the save holds.
SnapshotExtras restoreGame(const SaveFile& f, GameState& p, ReadMarks& readMarks) {
  p.vars.f.bytes = f.f;
  p.decisions.bytes = f.decisions;
  for (size_t i = 0; i < persist::kVBankCells; ++i) p.vars.v(static_cast<int>(i)) = f.v[i];
  for (size_t i = 0; i < persist::kSBankCells; ++i) p.vars.s(static_cast<int>(i)) = f.s[i];
  readMarks.bytes = f.readMarks;
  p.vars.t.bytes = f.t;
  restoreState(f.state, p);
  std::copy(f.backlog.begin(), f.backlog.end(), p.log.logLines.begin());
  // Clears the part of the log that a save does not hold, so no lines from the previous run
  // survive past the restored backlog.
  std::fill(p.log.logLines.begin() + static_cast<std::ptrdiff_t>(kSavedLogBytes), p.log.logLines.end(), 0);
  std::copy(f.lineBuffer.begin(), f.lineBuffer.end(), p.script.lineBuffer.begin());
  restoreNames(f.names, p);
  for (size_t i = 0; i < p.vars.strings.size(); ++i) p.vars.strings[i] = f.strings[i];
  p.text.page.pageChars = f.pageChars;
  p.text.page.pageAttrs = f.pageAttrs;
  // A save holds no character count, so it is rebuilt from the restored grid.
  p.text.page.pageCharCount = countPageChars(f.pageChars);
  SnapshotExtras extras;
  extras.interpreterRunning = f.state.interpreterRunning;
  extras.screenMode = f.state.screenMode;
  // loadOnly, word16 and the speaker's name are set here rather than in restoreState and
  // restoreNames, which leave them untouched.
  p.loadOnly = f.state.loadOnly;
  p.word16 = f.state.word16;
  p.speakerName = f.names.speaker;
  extras.loopingSound = f.names.loopingSound;
  return extras;
}

}  // namespace tavrin::shell
