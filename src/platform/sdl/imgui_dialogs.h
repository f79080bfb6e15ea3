#pragma once
// The engine's dialogs drawn with Dear ImGui: each DialogView as a window with its caption, placed
// centred over the main window and kept inside it, its controls at the view's positions (scaled), and
// the player's changes turned into DialogInput.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/dialog_view.h"
#include "platform/sdl/layout.h"

namespace tavrin::platform {

class ImGuiDialogs {
 public:
  void setDialogs(const std::vector<DialogView>& views);
  bool empty() const { return views_.empty(); }
  bool modalOpen() const;
  // Every text the dialogs show, for the font atlas.
  std::string texts() const;
  // Draws the dialogs over a window of `drawable` pixels; `fontScale` sizes the dialogs' text against the
  // atlas. Changes are appended to `inputs`.
  void draw(const WindowLayout& layout, float width, float height, float fontScale,
            std::vector<DialogInput>& inputs);

 private:
  struct State {
    int revision = -1;
    std::map<std::string, std::string> texts;  // edit boxes' contents while the player types
  };
  void drawDialog(const DialogView& view, const WindowLayout& layout, float width, float height, float fontScale,
                  std::vector<DialogInput>& inputs);
  void drawControl(const DialogView& view, const DialogControl& c, std::vector<DialogInput>& inputs);
  void drawColumnList(const DialogControl& c, ImVec2 size, const std::function<void(std::string)>& changed);
  void drawTextGrid(const DialogControl& c, ImVec2 pos, ImVec2 size, const std::function<void(std::string)>& changed);

  std::vector<DialogView> views_;
  std::map<std::string, State> states_;  // by dialog name
  float scale_ = 1;
  float originX_ = 0, originY_ = 0;  // the client area's corner within the ImGui window
};

}  // namespace tavrin::platform
