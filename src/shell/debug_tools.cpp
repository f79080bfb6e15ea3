/*
 * Drives the debug dialogs, which engine_.dialogs owns; DebugTools holds no pointers to them and
 * finds each by name ("debug", "flagEditor", "scriptSelector") with dynamic_cast whenever needed,
 * so a closed dialog yields nullptr. open() sets enabled_, which gates timer(); timer() feeds the
 * panel's watch list and catches up the selector's filter timer. The script selector is modal:
 * opening it stops the interpreter, and its close callback restores the previous running state
 * before starting the chosen script. The flag editor hands its bytes back to writeEventFlags,
 * which stores them atomically.
 */
#include "shell/debug_tools.h"

#include <algorithm>

#include "base/encoding.h"
#include "persist/atomic_file.h"
#include "shell/engine.h"

namespace tavrin::shell {
namespace {

// The E-flag file's name in the save directory root; also used to shorten error messages.
constexpr std::string_view kEventFlagsFile = "MOST0.dat";

// The names of both script archives, without duplicates, sorted, as UTF-8.
std::vector<std::string> scriptNames(const resources::ArchiveSet& archives) {
  std::vector<std::string> names;
  for (const resources::Archive* a : {&archives.data, &archives.data2}) {
    for (const std::string& n : a->names) names.push_back(text::sjisToUtf8(n));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace

void DebugTools::open() {
  enabled_ = true;
  engine_.dialogs.open(std::make_unique<tools::DebugPanel>(engine_.settings, *this), nullptr);
}

const tools::DebugPanel* DebugTools::panel() const {
  return dynamic_cast<const tools::DebugPanel*>(engine_.dialogs.find("debug"));
}

const tools::FlagEditor* DebugTools::flagEditor() const {
  return dynamic_cast<const tools::FlagEditor*>(engine_.dialogs.find("flagEditor"));
}

tools::ScriptSelector* DebugTools::selector() {
  return dynamic_cast<tools::ScriptSelector*>(engine_.dialogs.find("scriptSelector"));
}

void DebugTools::dump(base::JsonWriter& json) const {
  const tools::DebugPanel* p = panel();
  json.key("debug").beginObject();
  json.key("enabled").value(enabled_);
  json.key("watch").beginArray();
  // With the panel closed the watch array is empty and "watcher" is false, so the section keeps
  // the same keys.
  for (const tools::WatchItem& item : p ? p->watch() : std::vector<tools::WatchItem>{}) {
    json.beginObject().key("name").value(item.name).key("value").value(item.value).endObject();
  }
  json.endArray();
  json.key("watcher").value(p && p->watcherEnabled());
  json.endObject();
  // Indexed by state.view as an int; the default EditorState used when the editor is closed still
  // gives valid entries.
  static constexpr const char* kViews[] = {"F", "V", "S", "E", "T"};
  const tools::FlagEditor* editor = flagEditor();
  const tools::EditorState state = editor ? editor->state() : tools::EditorState{};
  json.key("flagEditor").beginObject();
  json.key("open").value(editor != nullptr);
  json.key("view").value(kViews[static_cast<int>(state.view)]);
  json.key("pageBase").value(static_cast<int64_t>(state.pageBase));
  json.key("picked").value(static_cast<int64_t>(state.picked));
  json.key("editEnabled").value(editor && editor->editEnabled());
  json.key("edit").value(editor ? editor->editText() : std::string());
  json.key("rows").beginArray();
  for (const std::string& row : editor ? editor->rows() : std::vector<std::string>{}) json.value(row);
  json.endArray();
  json.endObject();
}

void DebugTools::timer() {
  if (!enabled_) return;
  auto* panel = dynamic_cast<tools::DebugPanel*>(engine_.dialogs.find("debug"));
  // changed gathers every report of a change so the dialogs are refreshed at most once per tick.
  bool changed = panel && panel->timer(engine_.shell.timerCount, engine_.game.vars, engine_.global.e);
  if (tools::ScriptSelector* s = selector()) {
    const uint32_t now = engine_.host.ticks();
    // Fires once per elapsed period and advances the clock by whole steps, so no time drifts; with
    // a 100 ms step, clock 1000 and now 1250 it fires twice and leaves the clock at 1200. The
    // unsigned subtraction stays correct when the tick count wraps.
    for (; now - selectorClock_ >= tools::kSelectorTimerMs; selectorClock_ += tools::kSelectorTimerMs) {
      // s->timer() comes first so it still runs when changed is already true.
      changed = s->timer() || changed;
    }
  }
  if (changed) engine_.dialogs.refresh();
}

// Both script archives are read again from disk, so a script rebuilt during the run is picked up; the
// script last loaded then starts again from its beginning. Done at the next game tick, outside any
// effect that was pumping events.
void DebugTools::replayScript() {
  engine_.dialogs.defer([this] {
    resources::reloadScriptArchives(engine_.archives, engine_.options.gameDir);
    engine_.resetTextState();
    engine_.loadScript(engine_.game.script.loadedScriptName, script::LoadMode::Run);
  });
}

void DebugTools::openFlagEditor() {
  // Only one flag editor at a time; a second request is ignored.
  if (flagEditor()) return;
  engine_.dialogs.open(std::make_unique<tools::FlagEditor>(
                           engine_.game.vars, engine_.global.e, [this](std::span<const uint8_t> bytes) { writeEventFlags(bytes); }),
                       nullptr);
}

// The E flags go to the save directory, whole or not at all.
void DebugTools::writeEventFlags(std::span<const uint8_t> bytes) {
  const std::filesystem::path path = engine_.persistence.directory.root / kEventFlagsFile;
  std::string error;
  if (persist::writeFileAtomic(path, bytes, &error)) return;
  const std::string full = path.string();
  // An error starting with the full path is rewritten to start with the file name alone.
  if (error.starts_with(full)) error = std::string(kEventFlagsFile) + error.substr(full.size());
  engine_.reportPersistError(error);
}

// Modal: the game waits while it is open.
void DebugTools::openScriptSelector() {
  // Refused while the selector or any other modal dialog is open.
  if (selector() || engine_.dialogs.modalOpen()) return;
  const bool wasRunning = engine_.shell.interpreterRunning;
  engine_.shell.modalOpen = true;
  engine_.shell.interpreterRunning = false;
  // Starting the clock now keeps the first timer() from catching up over time that passed before
  // the selector opened.
  selectorClock_ = engine_.host.ticks();
  // The mask is kept so the next opening starts with the same filter.
  auto handover = [this](const std::string& chosen, const std::string& mask) {
    selectorChosen_ = chosen;
    selectorMask_ = mask;
  };
  engine_.dialogs.open(std::make_unique<tools::ScriptSelector>(scriptNames(engine_.archives), selectorMask_, handover),
                       [this, wasRunning] { selectorClosed(wasRunning); });
}

void DebugTools::selectorClosed(bool wasRunning) {
  engine_.shell.modalOpen = false;
  engine_.shell.interpreterRunning = wasRunning;
  // The names were shown as UTF-8; the chosen one goes back to Shift-JIS, or stays as it is if it
  // cannot be converted.
  if (!selectorChosen_.empty()) runScript(text::utf8ToSjis(selectorChosen_).value_or(selectorChosen_));
}

// The chosen script starts afresh: an empty call stack, the text state reset.
void DebugTools::runScript(const std::string& sjisName) {
  // Zero depth discards the call stack, so no return goes back into the script that was running.
  engine_.game.script.callDepth = 0;
  engine_.game.script.currentScriptName = sjisName;
  // On a failed load the text state and the running flag restored by selectorClosed stay as they
  // are.
  if (!engine_.loadScript(sjisName, script::LoadMode::Run)) return;
  engine_.resetTextState();
  engine_.shell.interpreterRunning = true;
}

}  // namespace tavrin::shell
