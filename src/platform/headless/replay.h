#pragma once
// Replay files: one input event per line, "MS EVENT ARGS"; '#' starts a comment. MS is the time in
// milliseconds since start; coordinates are in the 800 × 600 picture.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace tavrin::platform {

struct ReplayEvent {
  enum class Type { Move, Down, Up, Wheel, KeyDown, KeyUp, Close, Answer, Menu, Dialog, Debug, Popup };
  uint32_t time = 0;
  Type type = Type::Move;
  MouseButton button = MouseButton::Left;
  int x = 0, y = 0;
  int wheel = 0;
  KeyEvent key;
  bool answerYes = true;
  MenuCommand menu = MenuCommand::SpeedButton1;
  int menuValue = 0;  // the slider position for TrackBar1
  DialogInput dialog;  // for Dialog: it waits until the dialog it names is open; for Debug: the panel's
                       // command as input to the dialog "debug" (dropped when the panel is not there)
  std::string popupItem;  // for Popup: the caption to choose in the open context menu
};

struct ReplayParse {
  std::vector<ReplayEvent> events;  // in time order; equal times keep their file order
  std::string error;                // "line N: ..." for the first bad line
};

// Expands the shorthand events: click = move, down, up; rclick and mclick likewise; key = keydown, keyup.
// "dialog NAME CONTROL [VALUE]": VALUE is the rest of the line (UTF-8, a '#' still starts a comment).
// "debug COMMAND [ARG]": the debug panel's COMMAND, ARG the rest of the line; it does not wait.
// "popup ITEM": ITEM is the rest of the line, the caption of a context-menu item.
ReplayParse parseReplay(std::string_view text);

// Key names: Enter, Escape, Space, Backspace, Tab, Up, Down, Left, Right, PageUp, PageDown, Home, End,
// Delete, Shift, Ctrl, Alt, F1 … F12, or one printable ASCII character (letters in lower case).
std::optional<KeyEvent> keyFromName(std::string_view name);
// The name keyFromName reads back; "" for a key that has none (a character beyond ASCII).
std::string keyName(const KeyEvent& key);

// Menu names are those of the controls: SpeedButton1 … SpeedButton7, TrackBar1, N1, N2, N6, N7.
std::optional<MenuCommand> menuCommandFromName(std::string_view name);

}  // namespace tavrin::platform
