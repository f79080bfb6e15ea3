#pragma once
// Dialogs as the host sees them: what to draw (a caption, a client area and its controls at their
// places) and what the player did (a control's new value). The dialog models (the engine's) describe
// themselves with these; the SDL host draws them with its widget toolkit, the headless host takes the
// player's part from replay events. Texts are UTF-8.
#include <algorithm>
#include <string>
#include <vector>

namespace tavrin::platform {

enum class ControlKind {
  StaticText,  // a text
  GroupBox,    // a frame with a caption round other controls
  RadioGroup,  // a frame with a caption and one choice of `items`; `value` the index
  CheckBox,    // `value` 0 or 1
  Slider,      // `value` within minimum … maximum
  SpinEdit,    // a number box with up and down arrows, `value` within minimum … maximum
  ComboBox,    // a list to choose from (no typing); `text` the choice, `items` the list
  EditBox,     // a line of text: `text`
  ListBox,     // a list with one selected line: `text` the selection, `items` the list; a click sends the
               // line. With a tab-separated `caption` it is a table (the caption its header, each line's
               // cells tab-separated) and a click sends the line's index
  Button,      // a push button
  TextGrid,    // lines of fixed-width text (`items`), white on blue, 8 × 16 pixels a character; a click
               // sends "X Y left|right|middle" (the point in the control)
};

struct DialogRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct DialogControl {
  std::string id;       // the control's name in dialog input; empty for controls that take none
  ControlKind kind = ControlKind::StaticText;
  std::string caption;
  DialogRect rect;      // in the dialog's client area, or in the enclosing group box's when `parent` is set
  std::string parent;   // the id of the group box it lies in, or empty
  std::vector<std::string> items;
  int columns = 1;      // radio groups: items side by side in this many columns
  int value = 0;
  int minimum = 0, maximum = 0;
  std::string text;
  bool enabled = true;
  bool valueIsCaption = false;  // a radio group sends the chosen item's caption rather than its index
  std::string activateId;       // a list box: a double click on an item also sends this control (no value)
};

// Where the host puts a dialog: centred over the main window, or beside the picture (a tool panel).
enum class DialogPlacement { Centred, Beside };

struct DialogView {
  std::string name;     // "nameEntry", "settings", …
  std::string caption;
  int width = 0, height = 0;  // the client area
  bool modal = true;          // the game ignores the player while it is open
  bool closeButton = false;   // the frame has a close button (one that sends the input "close")
  DialogPlacement placement = DialogPlacement::Centred;
  int fontPixels = 0;         // the dialog's text height (0: the host's own)
  int revision = 0;           // grows with every change the engine made to the values shown
  std::vector<DialogControl> controls;  // in tab order; a group box comes before what it holds
};

// One thing the player did in a dialog: `control` took `value` (a radio index, a number, a text), or a
// button was pressed (no value).
struct DialogInput {
  std::string dialog;
  std::string control;
  std::string value;
};

struct PlacementRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where a dialog of the given outer size goes: centred over `owner` (integer halves of the size
// differences), then moved inside `screen` (left and top not below its origin, right and bottom not
// beyond it; the top-left corner wins when the dialog is larger than the screen).
inline PlacementRect placeDialog(PlacementRect owner, int width, int height, PlacementRect screen) {
  int x = owner.x + (owner.width - width) / 2;
  int y = owner.y + (owner.height - height) / 2;
  x = std::max(std::min(x, screen.x + screen.width - width), screen.x);
  y = std::max(std::min(y, screen.y + screen.height - height), screen.y);
  return {x, y, width, height};
}

}  // namespace tavrin::platform
