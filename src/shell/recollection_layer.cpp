/*
 * Runs the recollection screen by building a fresh canvas over the scene list, seen flags, records
 * and surfaces for each draw or event. Each event goes to the extras functions, and the action
 * they return is carried out. Opening loads the pictures, sets screen mode 8 and applies the
 * tab-page effects. Leaving releases the pictures and returns to mode 0. Queued scenes replay
 * through SceneReplay, which calls reopen when a replay started here ends. Every input handler
 * does nothing while `state_.open` is false.
 */
#include "shell/recollection_layer.h"

#include <memory>

#include "base/encoding.h"
#include "shell/commands.h"
#include "audio/music.h"
#include "graphics/surface_set.h"
#include "shell/dialogs.h"
#include "shell/engine_state.h"
#include "shell/menu_bar.h"
#include "shell/scene_replay.h"
#include "tools/record_name.h"

namespace tavrin::shell {
namespace {

using platform::MenuCommand;

// Both strings are shown in this order in the popup, and menuChoice compares the chosen item
// against them.
constexpr std::string_view kMenuRegister = "登録";  // as button 5
constexpr std::string_view kMenuReplay = "確認";    // the selected scene alone
// A scene's script is this prefix plus its label, so label "a01" runs script "k_a01".
constexpr std::string_view kSceneScriptPrefix = "k_";

}  // namespace

RecollectionLayer::RecollectionLayer(RecollectionEnv env) : env_(env) {
  // The callback captures `this`, so the layer must stay alive as long as sceneReplay can call it.
  env_.sceneReplay.setReopen(ReplayOrigin::Recollection, [this] { reopen(); });
}

void RecollectionLayer::loadSceneList() {
  scenes_ = text::readSceneList(env_.services.loadDataScript(text::kSceneListScript));
}

void RecollectionLayer::markSceneSeen(std::string_view name) {
  text::markSceneSeen(scenes_, env_.sceneSeen, name);
}

extras::RecollectionCanvas RecollectionLayer::canvas() {
  RecollectionEnv& e = env_;
  // Built on every call, so it always refers to the current window contents.
  return {scenes_, e.sceneSeen, e.records, e.surfaces.backSurface, e.host.windowContents(), e.host.fonts()};
}

void RecollectionLayer::open() {
  RecollectionEnv& e = env_;
  // The pictures must be loaded before openRecollection draws with them.
  extras::loadRecollectionPictures(state_.pictures, e.archives, e.pictureBuffers);
  extras::RecollectionCanvas c = canvas();
  extras::openRecollection(state_, c);
  e.shell.screenMode = kScreenRecollection;
  tabPageEffects();
  show();
}

void RecollectionLayer::reopen() {
  RecollectionEnv& e = env_;
  extras::loadRecollectionPictures(state_.pictures, e.archives, e.pictureBuffers);
  // Unlike open, reopen sets the state directly and hides the text window. Selection returns to
  // scene 0, and the N1 and N2 buttons from the replay are hidden.
  e.game.text.windowVisible = false;
  e.shell.screenMode = kScreenRecollection;
  state_.open = true;
  state_.selectedScene = 0;
  extras::RecollectionCanvas c = canvas();
  extras::drawRecollection(state_, c);
  tabPageEffects();
  e.menuBar.hideButton(MenuCommand::N1);
  e.menuBar.hideButton(MenuCommand::N2);
  e.services.refreshMenuBar();
  show();
}

void RecollectionLayer::takeDown() {
  if (!state_.open) return;
  state_.open = false;
  state_.hoverItem = 0;
  // The mode is reset only if it is still the recollection's, so a mode set by another screen is
  // kept.
  if (env_.shell.screenMode == kScreenRecollection) env_.shell.screenMode = kScreenGame;
}

void RecollectionLayer::show() {
  RecollectionEnv& e = env_;
  graphics::copySurface(e.host.windowContents(), e.surfaces.backSurface);
  state_.hoverItem = 0;
  e.host.present();
}

void RecollectionLayer::tabPageEffects() {
  RecollectionEnv& e = env_;
  e.music.setMusic(e.services.musicNumbers(), extras::kRecollectionMusic);
  e.game.vars.s(26) = 0;
  e.game.vars.s(60) = 0;
  e.services.endSkipping();
}

void RecollectionLayer::mouseMove(int x, int y) {
  if (!state_.open) return;
  extras::RecollectionCanvas c = canvas();
  // The window is presented only when the hover changed.
  if (extras::recollectionHover(state_, c, x, y)) env_.host.present();
}

void RecollectionLayer::mouseDown(platform::MouseButton button, int x, int y) {
  if (!state_.open) return;
  extras::RecollectionCanvas c = canvas();
  run(extras::recollectionClick(state_, c, button, x, y));
}

void RecollectionLayer::run(const extras::RecollectionAction& action) {
  using Kind = extras::RecollectionAction::Kind;
  switch (action.kind) {
    // Even with no action the window is presented.
    case Kind::None: env_.host.present(); break;
    case Kind::Redrawn: show(); break;
    case Kind::TabPage:
      tabPageEffects();
      show();
      break;
    case Kind::Popup:
      show();
      env_.host.openContextMenu({std::string(kMenuRegister), std::string(kMenuReplay)}, action.x, action.y);
      break;
    case Kind::Leave: leave(); break;
    case Kind::PlayQueue:
      // If the queued scene cannot start, the screen is shown again as it was.
      if (!startQueuedScene(true)) show();
      break;
    case Kind::Rename: rename(); break;
  }
}

void RecollectionLayer::menuChoice(const std::string& item) {
  if (!state_.open) return;
  extras::RecollectionCanvas c = canvas();
  if (item == kMenuRegister) {
    extras::appendSelectedScene(state_, c);
    show();
  } else if (item == kMenuReplay && extras::queueSelectedScene(state_)) {
    startQueuedScene(true);
  }
}

// Button 1: the script goes on after `kaisou`.
void RecollectionLayer::leave() {
  RecollectionEnv& e = env_;
  extras::releaseRecollectionPictures(state_.pictures);
  state_.open = false;
  state_.hoverItem = 0;
  e.menuBar.hideButton(MenuCommand::N1);
  e.menuBar.hideButton(MenuCommand::N2);
  e.services.refreshMenuBar();
  e.shell.screenMode = kScreenGame;
  e.host.present();
}

// Buttons 2 and 6 and the menu's "確認" start the first scene of the play queue; "シーンスキップ" the
// following ones. A replay started here comes back here (mode 8) with the script as `kaisou` left it. A
// scene whose script is missing does not start: the screen stays (or the replay ends).
bool RecollectionLayer::startQueuedScene(bool first) {
  RecollectionEnv& e = env_;
  const int32_t line = extras::queuedScene(state_);
  // A queued value of 0 or less, or one past the end of the list, never starts a replay.
  if (line <= 0 || static_cast<size_t>(line) >= scenes_.size()) return false;
  const std::string script = std::string(kSceneScriptPrefix) + scenes_.labels[static_cast<size_t>(line)];
  const bool started = first ? e.sceneReplay.startSceneReplay(ReplayOrigin::Recollection, script, {})
                             : e.sceneReplay.playNextScene(script, {});
  if (!started) return false;
  state_.open = false;
  state_.hoverItem = 0;
  // N1 is offered only while another queued scene follows this one.
  if (extras::sceneFollows(state_)) e.menuBar.showButton(MenuCommand::N1);
  else e.menuBar.hideButton(MenuCommand::N1);
  e.services.refreshMenuBar();
  return true;
}

void RecollectionLayer::nextScene() {
  RecollectionEnv& e = env_;
  if (!e.sceneReplay.replayActive()) return;
  ++state_.playIndex;
  // `playIndex` advances first. The replay ends when the next entry is 0 or its scene fails to
  // start.
  if (extras::queuedScene(state_) != 0 && startQueuedScene(false)) return;
  e.sceneReplay.replayReturn();
}

// Button 7: the record's name in the box; what the box holds when it closes is the name.
void RecollectionLayer::rename() {
  RecollectionEnv& e = env_;
  e.shell.modalOpen = true;
  // The dialog edits this name in place.
  std::string& name = e.records.names[static_cast<size_t>(state_.record)];
  e.dialogs.open(std::make_unique<tools::RecordNameDialog>(name), [this] {
    // The close callback clears the modal flag first. It redraws the record panel only if the
    // screen was not left meanwhile.
    env_.shell.modalOpen = false;
    if (!state_.open) return;
    extras::RecollectionCanvas c = canvas();
    extras::drawRecordPanel(state_, c);
    show();
  });
}

// kaisou: the recollection screen takes over until it is left or a scene is replayed.
script::StepResult commandKaisou(CommandEnv& env, std::string_view) {
  env.recollection.open();
  // EndStep stops the script here while the screen takes input.
  return script::StepResult::EndStep;
}

namespace {

// Ints up to (not including) the first 0.
template <typename Range>
void writeEntries(base::JsonWriter& json, const Range& entries) {
  json.beginArray();
  for (int32_t entry : entries) {
    // Entry 0 ends the list, so {4, 7, 0, 9} writes [4, 7].
    if (entry == 0) break;
    json.value(static_cast<int64_t>(entry));
  }
  json.endArray();
}

}  // namespace

// The scene list (its index is the scene-seen flag) and the recollection screen.
void RecollectionLayer::dump(base::JsonWriter& json) const {
  json.key("scenes").beginArray();
  for (size_t i = 0; i < scenes_.size(); ++i) {
    json.beginObject();
    json.key("text").value(text::sjisToUtf8(scenes_.texts[i]));
    json.key("label").value(text::sjisToUtf8(scenes_.labels[i]));
    json.endObject();
  }
  json.endArray();
  const extras::RecollectionState& s = state_;
  const persist::RecollectionRecords& records = env_.records;
  json.key("recollection").beginObject();
  json.key("open").value(s.open);
  json.key("tab").value(static_cast<int64_t>(s.tab));
  json.key("subPages").beginArray();
  for (int sub : s.subPage) json.value(static_cast<int64_t>(sub));
  json.endArray();
  json.key("visible").beginArray();
  for (int line : s.visible) json.value(static_cast<int64_t>(line));
  json.endArray();
  json.key("selectedScene").value(static_cast<int64_t>(s.selectedScene));
  json.key("record").value(static_cast<int64_t>(s.record));
  json.key("selectedEntry").value(static_cast<int64_t>(s.selectedEntry));
  json.key("hover").value(static_cast<int64_t>(s.hoverItem));
  json.key("records").beginArray();
  // Each record is written as its own zero-terminated array, and the play queue below uses the
  // same rule.
  for (const auto& record : records.records) writeEntries(json, record);
  json.endArray();
  json.key("recordNames").beginArray();
  for (const std::string& name : records.names) json.value(text::sjisToUtf8(name));
  json.endArray();
  json.key("playQueue");
  writeEntries(json, s.playQueue);
  json.key("playIndex").value(static_cast<int64_t>(s.playIndex));
  json.endObject();
}

}  // namespace tavrin::shell
