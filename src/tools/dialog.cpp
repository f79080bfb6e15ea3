/*
 * Builds DialogControl values for dialog views and parses decimal input. groupBox and button start
 * from staticText and then set their own kind and id.
 */
#include "tools/dialog.h"

#include <charconv>
#include <utility>

namespace tavrin::tools {

using platform::ControlKind;
using platform::DialogControl;
using platform::DialogRect;

platform::DialogControl staticText(std::string caption, DialogRect rect, std::string parent) {
  DialogControl c;
  c.kind = ControlKind::StaticText;
  c.caption = std::move(caption);
  c.rect = rect;
  c.parent = std::move(parent);
  return c;
}

platform::DialogControl groupBox(std::string id, std::string caption, DialogRect rect, std::string parent) {
  DialogControl c = staticText(std::move(caption), rect, std::move(parent));
  c.kind = ControlKind::GroupBox;
  c.id = std::move(id);
  return c;
}

platform::DialogControl button(std::string id, std::string caption, DialogRect rect, std::string parent) {
  DialogControl c = staticText(std::move(caption), rect, std::move(parent));
  c.kind = ControlKind::Button;
  c.id = std::move(id);
  return c;
}

// Takes no parent, so the control's parent keeps its default value.
platform::DialogControl editBox(std::string id, std::string text, DialogRect rect) {
  DialogControl c;
  c.kind = ControlKind::EditBox;
  c.id = std::move(id);
  c.text = std::move(text);
  c.rect = rect;
  return c;
}

bool parseInt(std::string_view text, int& value) {
  // from_chars accepts a leading '-' but not '+', so a '+' is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12a" and "" fail. Even on false, value may have been
  // written: "12a" stores 12 before the end check fails.
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace tavrin::tools
