#pragma once
// Screen mode 6: the viewer's pages as the input owner of that mode, and what their clicks ask of the
// game (music, a scene replay, leaving the viewer). The page state and the drawing are extras' (cg_viewer).
#include <string>
#include <string_view>
#include <vector>

#include "base/json_writer.h"
#include "extras/cg_viewer.h"
#include "shell/screen.h"

namespace tavrin::shell {

class Engine;

class ViewerScreen final : public Screen {
 public:
  explicit ViewerScreen(Engine& engine) : engine_(engine) {}

  // Start-up: the CG list from the gallery page of "view".
  void loadCgList();
  // openViewerPage: the command `viewer`, the confirmation of action 2 and the page buttons.
  void open(std::string_view page);
  // Every idle tick in screen mode 6: the lit items fade back.
  uint32_t tick() override;
  // The set drawn again and shown (the end of a scene replay comes back here).
  void redraw();
  // The return to the title leaves the viewer for the game screen.
  void takeDown();

  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override;
  bool coversGame() const override { return true; }
  bool blocksPlayModes() const override { return true; }

  // Its sections of the state dump: "cgList" and "viewer".
  void dump(base::JsonWriter& json) const;

  std::vector<std::string> cgList;  // upper case; CG-seen flag i is name i's
  extras::ViewerState state;

 private:
  extras::ViewerFlags flags() const;
  extras::ViewerSurfaces viewerSurfaces();
  void act(const extras::ViewerAction& action);
  void showCg(const std::string& name);
  void playMusic(int number);
  void leave(bool player);
  void releasePictures();
  void present();

  Engine& engine_;
  extras::ViewerPictures pictures_;
};

}  // namespace tavrin::shell
