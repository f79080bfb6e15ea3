/*
 * Keeps a replay's return point in an optional whose presence is the replay flag: startSceneReplay
 * fills it from the running script, playNextScene requires it, replayReturn consumes it, and
 * abandon drops it without restoring. Starting a scene resets the call stack and text state and
 * loads the script in game screen mode. Returning reloads the saved script, puts its position and
 * call stack back, restores the screen mode and then calls the reopen callback that setReopen
 * registered for the saved origin.
 */
#include "shell/scene_replay.h"

#include <algorithm>

#include "resources/archive.h"
#include "shell/commands.h"
#include "shell/engine.h"

namespace tavrin::shell {

using platform::MenuCommand;

// Everything before the first ':' (all of it when there is none), cut to kScriptNameBytes − 1
// bytes: "ev01:start" gives "ev01".
std::string replayScriptName(std::string_view target) {
  const std::string_view file = target.substr(0, target.find(':'));
  return std::string(file.substr(0, script::kScriptNameBytes - 1));
}

void SceneReplay::setReopen(ReplayOrigin origin, ReopenScreen reopen) {
  reopen_[static_cast<size_t>(origin)] = std::move(reopen);
}

// The script's existence is checked before anything is saved, so a missing script leaves the state
// alone. A start while a replay runs replaces the earlier return point.
bool SceneReplay::startSceneReplay(ReplayOrigin origin, std::string_view script, std::string_view label) {
  if (!resources::findScript(engine_.archives, script)) return false;
  const script::ScriptState& s = engine_.game.script;
  ReplayReturnPoint point;
  point.currentScriptName = s.currentScriptName;
  // An empty loaded name falls back to the current name, so restoreScript always has a name to
  // load by.
  point.loadedScriptName = s.loadedScriptName.empty() ? s.currentScriptName : s.loadedScriptName;
  point.readPos = s.readPos;
  point.callDepth = s.callDepth;
  point.callStack = s.callStack;
  point.screenMode = engine_.shell.screenMode;
  point.origin = origin;
  returnPoint_ = std::move(point);
  return loadScene(script, label);
}

bool SceneReplay::playNextScene(std::string_view script, std::string_view label) {
  if (!replayActive() || !resources::findScript(engine_.archives, script)) return false;
  return loadScene(script, label);
}

// Everything is reset before the load; the label jump happens only when the load succeeded and the
// label is not empty, while the menu button is shown either way.
bool SceneReplay::loadScene(std::string_view script, std::string_view label) {
  Engine& e = engine_;
  e.shell.screenMode = kScreenGame;
  e.game.script.callDepth = 0;
  e.game.script.callStack = {};
  e.game.script.currentScriptName = replayScriptName(script);
  e.resetTextState();
  e.game.text.windowVisible = false;
  const bool loaded = e.loadScript(script, script::LoadMode::Run);
  e.menuBar.showButton(MenuCommand::N2);
  e.refreshMenuBar();
  if (loaded && !label.empty()) goToLabel(e.game.script, label);
  return loaded;
}

void SceneReplay::replayReturn() {
  if (!returnPoint_) return;
  Engine& e = engine_;
  // The point is moved out and the optional reset before anything is restored, so replayActive is
  // already false during the restore and the reopen callback, and a second replayReturn does
  // nothing.
  const ReplayReturnPoint point = std::move(*returnPoint_);
  returnPoint_.reset();
  e.sound.stopSoundEffects();
  restoreScript(point);
  e.game.text.windowVisible = false;
  e.game.vars.s(script::kSysNovelMode) = 0;
  e.game.vars.s(script::kSysWindowLayout) = 0;
  e.menuBar.hideButton(MenuCommand::N1);
  e.menuBar.hideButton(MenuCommand::N2);
  e.refreshMenuBar();
  e.shell.screenMode = point.screenMode;
  // Runs last, after the screen mode is back; an origin with no registered callback reopens
  // nothing.
  if (const ReopenScreen& reopen = reopen_[static_cast<size_t>(point.origin)]) reopen();
}

void SceneReplay::abandon() { returnPoint_.reset(); }

void SceneReplay::dump(base::JsonWriter& json) const {
  json.key("replay").beginObject();
  json.key("active").value(returnPoint_.has_value());
  const char* from = !returnPoint_ ? "" : returnPoint_->origin == ReplayOrigin::Viewer ? "viewer" : "recollection";
  json.key("from").value(from);
  json.endObject();
}

// The script is loaded again by the name it was loaded by, then every field of the position and of the
// call stack is put back as it was: the callers resume after their `call` lines as if nothing had run.
void SceneReplay::restoreScript(const ReplayReturnPoint& point) {
  Engine& e = engine_;
  e.resetTextState();
  e.loadScript(point.loadedScriptName, script::LoadMode::Run);
  script::ScriptState& s = e.game.script;
  s.currentScriptName = point.currentScriptName;
  // The saved position is clamped to the reloaded script's size: a saved 5000 in a 4000-byte
  // script gives 4000. needLine makes the next step read a fresh line from there.
  s.readPos = std::clamp(point.readPos, 0, s.scriptSize);
  s.needLine = true;
  s.callDepth = point.callDepth;
  s.callStack = point.callStack;
}

}  // namespace tavrin::shell
