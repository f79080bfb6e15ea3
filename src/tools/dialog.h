#pragma once
// The dialog models: each dialog holds its controls' values, says what each change writes and does,
// and describes itself for the host to draw (platform::DialogView). No drawing happens here; the host
// draws the view and sends the player's changes back as dialog input (control name and value).
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/dialog_view.h"

namespace tavrin::tools {

// What one input did.
enum class DialogOutcome {
  Ignored,  // an unknown control, or a value the control does not take
  Changed,  // a value changed (the view is drawn again)
  Closed,   // the dialog is done
};

// A control's value as the state dump shows it: a number, a text or a list of texts.
using FieldValue = std::variant<int, std::string, std::vector<std::string>>;

struct DialogField {
  std::string name;  // the control's name in dialog input
  FieldValue value;
};

class Dialog {
 public:
  virtual ~Dialog() = default;
  // The NAME of dialog input ("nameEntry", "settings", …).
  virtual std::string_view name() const = 0;
  // A modal dialog keeps the game from reacting to the player while it is open.
  virtual bool modal() const { return true; }
  virtual platform::DialogView view() const = 0;
  // The player changed `control` to `value` (empty for a button).
  virtual DialogOutcome input(std::string_view control, std::string_view value) = 0;
  // The Escape key while the dialog has the focus.
  virtual DialogOutcome escape() { return DialogOutcome::Ignored; }
  // The controls' values by their input names, in the order the dialog lists them.
  virtual std::vector<DialogField> fields() const = 0;
};

// Shorthands for building views.
platform::DialogControl staticText(std::string caption, platform::DialogRect rect, std::string parent = {});
platform::DialogControl groupBox(std::string id, std::string caption, platform::DialogRect rect, std::string parent = {});
platform::DialogControl button(std::string id, std::string caption, platform::DialogRect rect, std::string parent = {});
platform::DialogControl editBox(std::string id, std::string text, platform::DialogRect rect);

// A decimal number (optional sign); false for anything else.
bool parseInt(std::string_view text, int& value);

}  // namespace tavrin::tools
