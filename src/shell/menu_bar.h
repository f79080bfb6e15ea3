#pragma once
// The menu bar above the picture (Panel1) and its pop-up menu (PopupMenu1): which buttons and items
// exist, their captions, which are shown and enabled. The host draws this model and reports clicks.
#include <cstdint>

#include "platform/host.h"

namespace tavrin::shell {

inline constexpr uint32_t kCaptionBlack = 0x000000;
inline constexpr uint32_t kCaptionBlue = 0x0000FF;  // the automatic-advance caption while it is on

class MenuBar {
 public:
  // The buttons left to right as placed, SpeedButton5, TrackBar1 and SpeedButton6 hidden; the pop-up's
  // scene-replay items N1 and N2 hidden.
  MenuBar();

  // Enables the bar and its buttons: everything off while `locked`; otherwise the bar, SpeedButton1,
  // SpeedButton2 and SpeedButton7 on and the save, load and save-edit buttons by `s000` (0 all on, 1 save
  // off, 2 or 3 all off, other values leave them); an open slot screen turns off settings and those three.
  void applyState(int32_t s000, bool locked, bool slotScreenOpen);
  void setAutoAdvanceCaption(bool on);
  void setTrackBarVisible(bool visible) { view_.trackBarVisible = visible; }
  void hideButton(platform::MenuCommand command);
  void showButton(platform::MenuCommand command);

  // Whether a click on `command` may act now: a shown and enabled button of an enabled bar, or a shown
  // pop-up item.
  bool accepts(platform::MenuCommand command) const;
  const platform::MenuEntry* button(platform::MenuCommand command) const;
  const platform::MenuBarView& view() const { return view_; }

 private:
  platform::MenuEntry* find(platform::MenuCommand command);
  void enable(platform::MenuCommand command, bool on);

  platform::MenuBarView view_;
};

}  // namespace tavrin::shell
