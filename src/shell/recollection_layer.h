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

namespace tavrin {
namespace audio { class MusicPlayer; struct MusicNumbers; }
namespace graphics { struct SurfaceSet; }
}  // namespace tavrin

namespace tavrin::shell {

struct ShellState;
struct GameState;
class MenuBar;
class Dialogs;
class SceneReplay;

// The engine's services the recollection screen asks for.
class RecollectionServices {
 public:
  // Loads a data script into the second buffer; its bytes, or nothing when it does not load.
  virtual std::string_view loadDataScript(std::string_view name) = 0;
  // The piece of music the game asked for and the one playing (S003, S005).
  virtual audio::MusicNumbers musicNumbers() const = 0;
  virtual void endSkipping() = 0;
  // The menu bar as it now is, to the window.
  virtual void refreshMenuBar() = 0;

 protected:
  ~RecollectionServices() = default;
};

// What the recollection screen works on.
struct RecollectionEnv {
  RecollectionServices& services;
  platform::Host& host;
  ShellState& shell;
  GameState& game;
  text::SceneSeenFlags& sceneSeen;
  persist::RecollectionRecords& records;
  graphics::SurfaceSet& surfaces;
  const resources::ArchiveSet& archives;
  graphics::PictureBuffers& pictureBuffers;
  audio::MusicPlayer& music;
  MenuBar& menuBar;
  Dialogs& dialogs;
  SceneReplay& sceneReplay;
};

class RecollectionLayer final : public Screen {
 public:
  // Registers the return of the replays it starts with the scene replay.
  explicit RecollectionLayer(RecollectionEnv env);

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

  RecollectionEnv env_;
  text::SceneList scenes_;
  extras::RecollectionState state_;
};

}  // namespace tavrin::shell
