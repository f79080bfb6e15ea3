/*
 * Runs a name list filtered after a delay. input() stores the mask and marks a filter pending, and
 * timer() counts 100 ms ticks and refilters once the count passes kSelectorFilterDelay. close()
 * reports the choice and the mask through the optional Handover. Selection is limited to names
 * currently listed, and a refilter drops a selection that no longer matches.
 */
#include "tools/script_selector.h"

#include <algorithm>

#include "base/encoding.h"

namespace tavrin::tools {
namespace {

using platform::ControlKind;
using platform::DialogControl;
using platform::DialogRect;

constexpr int kWidth = 212, kHeight = 391;  // the client area of the 220 × 418 window

std::string_view trimmed(std::string_view text) {
  // Any byte at or below the space, control bytes included, counts as blank. The unsigned cast
  // keeps bytes from 0x80 up, as in multibyte characters, from counting as blank.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool containsFolded(std::string_view name, std::string_view part) {
  if (part.size() > name.size()) return false;
  // Tries each start position in turn; an empty part is tried once at position 0.
  for (size_t i = 0; i + part.size() <= name.size(); ++i) {
    if (text::equalsFolded(name.substr(i, part.size()), part)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> filterNames(const std::vector<std::string>& names, std::string_view mask) {
  const std::string_view part = trimmed(mask);
  std::vector<std::string> out;
  for (const std::string& n : names) {
    if (containsFolded(n, part)) out.push_back(n);
  }
  return out;
}

ScriptSelector::ScriptSelector(std::vector<std::string> names, std::string mask, Handover handover)
    : handover_(std::move(handover)) {
  state_.names = std::move(names);
  state_.listed = state_.names;
  state_.mask = std::move(mask);
  if (!state_.mask.empty()) {
    // Starting at the delay makes the first timer call push ticks to 7, past 6, so a remembered
    // mask is applied at once instead of after 0.7 s.
    state_.ticks = kSelectorFilterDelay;
    state_.pending = true;
  }
}

platform::DialogView ScriptSelector::view() const {
  platform::DialogView v;
  v.name = name();
  v.caption = "ScriptSelector";
  v.width = kWidth;
  v.height = kHeight;
  v.closeButton = true;
  v.fontPixels = 12;
  DialogControl list;
  list.id = "select";
  list.kind = ControlKind::ListBox;
  list.rect = DialogRect{8, 40, 185, 313};
  list.items = state_.listed;
  list.text = state_.selected;
  list.activateId = "execute";
  v.controls = {
      staticText("FileMask", DialogRect{16, 16, 50, 13}),
      editBox("mask", state_.mask, DialogRect{80, 8, 73, 20}),
      std::move(list),
      button("execute", "Executre", DialogRect{8, 360, 97, 25}),
      button("close", "Close", DialogRect{112, 360, 75, 25}),
  };
  return v;
}

// Every keystroke shows all names again and restarts the delay; an empty mask changes nothing.
DialogOutcome ScriptSelector::input(std::string_view control, std::string_view value) {
  if (control == "mask") {
    state_.mask = value;
    // The early return leaves listed and any pending filter as they were, so a filter already due
    // still runs, now with the empty mask.
    if (state_.mask.empty()) return DialogOutcome::Changed;
    state_.listed = state_.names;
    // From 0, the filter runs on the seventh tick after the last keystroke, about 0.7 s at 100 ms
    // a tick.
    state_.ticks = 0;
    state_.pending = true;
    return DialogOutcome::Changed;
  }
  if (control == "select") {
    if (std::find(state_.listed.begin(), state_.listed.end(), value) == state_.listed.end()) {
      return DialogOutcome::Ignored;
    }
    state_.selected = value;
    return DialogOutcome::Changed;
  }
  if (control == "execute") {
    // Execute with nothing highlighted is ignored, so an empty chosen name comes only from the
    // close button.
    if (state_.selected.empty()) return DialogOutcome::Ignored;
    return close(state_.selected);
  }
  if (control == "close") return close("");
  return DialogOutcome::Ignored;
}

DialogOutcome ScriptSelector::close(std::string chosen) {
  chosen_ = std::move(chosen);
  if (handover_) handover_(chosen_, state_.mask);
  return DialogOutcome::Closed;
}

bool ScriptSelector::timer() {
  if (!state_.pending) return false;
  if (++state_.ticks <= kSelectorFilterDelay) return false;
  state_.pending = false;
  state_.listed = filterNames(state_.names, state_.mask);
  // The highlight is kept only if the new list still holds it.
  if (std::find(state_.listed.begin(), state_.listed.end(), state_.selected) == state_.listed.end()) {
    state_.selected.clear();
  }
  return true;
}

std::vector<DialogField> ScriptSelector::fields() const {
  return {{"mask", state_.mask}, {"names", state_.listed}, {"selected", state_.selected}};
}

}  // namespace tavrin::tools
