#pragma once
// Screen mode 8: the recollection screen as the input owner of that mode, the scene list's seen marks
// on every script load, the scene menu and the naming dialog, and the scenes it replays. The state and
// the drawing are extras' (recollection, scene_list).
#include <string>
#include <string_view>

#include "extras/recollection.h"
#include "text/scene_list.h"
#include "base/json_writer.h"
#include "shell/screen.h"

namespace tavrin::shell {

class Engine;

class RecollectionLayer final : public Screen {
 public:
  // Registers the return of the replays it starts with the engine's scene replay.
  explicit RecollectionLayer(Engine& engine);

  // Start-up: the scene list from "sys_flashbak".
  void loadSceneList();
  // Every script load reports its name: a scene's flag (and its header's) is set.
  void markSceneSeen(std::string_view name);
  // `kaisou`: the screen opens on tab 0 and record 0 (screen mode 8).
  void open();
  // The end of a replay started here: the screen as it was, nothing selected.
  void reopen();
  // "シーンスキップ": the next scene of the play queue, or back to the screen after the last.
  void nextScene();
  // A load or the return to the title leaves the screen for the game screen.
  void takeDown();

  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override;
  bool coversGame() const override { return true; }
  bool blocksPlayModes() const override { return true; }
  // The scene menu's "登録" or "確認".
  void menuChoice(const std::string& item);

  // Its sections of the state dump: "scenes" and "recollection".
  void dump(base::JsonWriter& json) const;

  const text::SceneList& scenes() const { return scenes_; }
  const extras::RecollectionState& state() const { return state_; }

 private:
  extras::RecollectionCanvas canvas();
  void run(const extras::RecollectionAction& action);
  // The back surface into the window, nothing lit.
  void show();
  // What drawing the tab page asks beyond the picture: music 31, automatic advance and skipping off.
  void tabPageEffects();
  void leave();
  bool startQueuedScene(bool first);
  void rename();

  Engine& engine_;
  text::SceneList scenes_;
  extras::RecollectionState state_;
};

}  // namespace tavrin::shell
