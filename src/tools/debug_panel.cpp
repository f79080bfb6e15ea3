/*
 * Models the debug dialog. view builds the buttons, the watch edit box, the watch list and the
 * watcher check box from the panel's state, and input applies one control change, forwarding three
 * of the buttons to DebugActions and editing the watch list. timer refreshes the watched values.
 * Every add or delete rewrites the whole list into the settings store, which the constructor reads
 * back, and selected_ either indexes watch_ or is -1.
 */
#include "tools/debug_panel.h"

#include <cstdio>

#include "base/encoding.h"

namespace tavrin::tools {
namespace {

using platform::ControlKind;
using platform::DialogControl;
using platform::DialogRect;

constexpr int kWidth = 240, kHeight = 400;
constexpr int kBankSize = 1000;

// The number is zero-padded to two digits: 0 gives "Watch00", 12 gives "Watch12" and 100 gives
// "Watch100".
std::string watchKey(size_t i) {
  char key[32];
  std::snprintf(key, sizeof key, "Watch%02zu", i);
  return key;
}

// A list row as the host shows it: the three columns "Name", "Value", "Condition" (never filled).
std::string watchRow(const WatchItem& item) { return item.name + "\t" + item.value + "\t"; }

}  // namespace

std::string watchValue(std::string_view name, const script::VariableTable& vars, const persist::GlobalFlags& e) {
  if (name.empty()) return {};
  int n = 0;
  // Up to three characters after the letter are read, and the rest is ignored: "V12" reads 12 and
  // "F0123" reads "012", which is 12. A lone letter leaves an empty text, which parseInt rejects.
  if (!parseInt(name.substr(1, 3), n)) return {};
  switch (name[0]) {
    // E and F pass any parsed number to the flag tables with no range check here, while S and V
    // are limited to 0–999.
    case 'E': return e.get(n) ? "1" : "0";
    case 'F': return vars.f.get(n) ? "1" : "0";
    case 'S': return n >= 0 && n < kBankSize ? std::to_string(vars.s(n)) : std::string();
    case 'V': return n >= 0 && n < kBankSize ? std::to_string(vars.v(n)) : std::string();
    default: return {};
  }
}

DebugPanel::DebugPanel(persist::SettingsStore& settings, DebugActions& actions)
    : settings_(settings), actions_(actions) {
  // Reading stops at the stored count or at the first missing key, whichever comes first. Values
  // start empty until the first refresh.
  const int count = settings_.readInt(persist::kMainSection, "WatchCount", 0);
  for (int i = 0; i < count; ++i) {
    const std::string key = watchKey(static_cast<size_t>(i));
    if (!settings_.has(persist::kMainSection, key)) break;
    watch_.push_back({settings_.readString(persist::kMainSection, key, ""), ""});
  }
}

platform::DialogView DebugPanel::view() const {
  platform::DialogView v;
  v.name = name();
  v.caption = "Debug";
  v.width = kWidth;
  v.height = kHeight;
  v.modal = false;
  v.placement = platform::DialogPlacement::Beside;
  v.fontPixels = 12;
  DialogControl list;
  list.id = "watch-select";
  list.kind = ControlKind::ListBox;
  list.caption = "Name\tValue\tCondition";
  list.rect = DialogRect{8, 136, 224, 224};
  for (const WatchItem& item : watch_) list.items.push_back(watchRow(item));
  // selected_ is only ever set to an existing row, and deleteWatch resets it to -1 after an erase,
  // so the index is within items.
  if (selected_ >= 0) list.text = list.items[static_cast<size_t>(selected_)];
  DialogControl watcher;
  watcher.id = "watcher";
  watcher.kind = ControlKind::CheckBox;
  watcher.caption = "RealTime Watcher Enable";
  watcher.rect = DialogRect{8, 368, 224, 20};
  watcher.value = watcher_ ? 1 : 0;
  v.controls = {
      button("replay-script", "RePlay Script", DialogRect{8, 8, 108, 25}),
      button("flag-editor", "Flag Editor", DialogRect{124, 8, 108, 25}),
      button("script-selector", "Script Selector", DialogRect{8, 40, 108, 25}),
      button("check-seen", "Check Seen", DialogRect{124, 40, 108, 25}),
      editBox("watch-text", edit_, DialogRect{8, 104, 120, 20}),
      button("watch-add", "Add ->", DialogRect{136, 100, 48, 25}),
      button("watch-del", "Del", DialogRect{188, 100, 44, 25}),
      std::move(list),
      std::move(watcher),
  };
  return v;
}

DialogOutcome DebugPanel::input(std::string_view control, std::string_view value) {
  // The three forwarded buttons report Changed, and "check-seen" reports Ignored.
  if (control == "replay-script") actions_.replayScript();
  else if (control == "flag-editor") actions_.openFlagEditor();
  else if (control == "script-selector") actions_.openScriptSelector();
  else if (control == "check-seen") return DialogOutcome::Ignored;  // the button has no action
  else if (control == "watch-text") edit_ = value;
  else if (control == "watch-add") addWatch(value.empty() ? std::string_view(edit_) : value);
  else if (control == "watch-del") deleteWatch(value);
  else if (control == "watch-select") {
    // A value matches a row either by its full row text or by its 0-based index in decimal. When
    // several rows match, the last one wins.
    int row = -1;
    for (size_t i = 0; i < watch_.size(); ++i) {
      if (watchRow(watch_[i]) == value || std::to_string(i) == value) row = static_cast<int>(i);
    }
    if (row < 0) return DialogOutcome::Ignored;
    selected_ = row;
  } else if (control == "watcher" && (value == "on" || value == "1")) watcher_ = true;
  else if (control == "watcher" && (value == "off" || value == "0")) watcher_ = false;
  else return DialogOutcome::Ignored;
  return DialogOutcome::Changed;
}

void DebugPanel::addWatch(std::string_view text) {
  // Names are upper-cased on entry, so watchValue's letter switch works however the name was
  // typed.
  watch_.push_back({text::foldUpper(text), ""});
  storeWatchList();
}

// "Del" takes the given row, or the selected one when none is given, and rewrites the stored list.
void DebugPanel::deleteWatch(std::string_view row) {
  int n = selected_;
  // With no row given, the selection is used, and a selection of -1 then fails the range check.
  // Text that is not a number drops the request.
  if (!row.empty() && !parseInt(row, n)) return;
  if (n < 0 || n >= static_cast<int>(watch_.size())) return;
  watch_.erase(watch_.begin() + n);
  // The selection is cleared because erase shifts the later rows up by one.
  selected_ = -1;
  storeWatchList();
}

void DebugPanel::storeWatchList() {
  // Keys beyond the new count from an earlier, longer list stay in the settings, but the stored
  // count keeps the constructor from reading them.
  settings_.writeInt(persist::kMainSection, "WatchCount", static_cast<int32_t>(watch_.size()));
  for (size_t i = 0; i < watch_.size(); ++i) settings_.writeString(persist::kMainSection, watchKey(i), watch_[i].name);
}

bool DebugPanel::timer(int32_t timerCount, const script::VariableTable& vars, const persist::GlobalFlags& e) {
  // Counts 0, 16, 32 and so on refresh, and so does a negative multiple of 16, whose remainder is
  // also 0.
  if (!watcher_ || timerCount % kWatchRefreshTicks != 0) return false;
  for (WatchItem& item : watch_) item.value = watchValue(item.name, vars, e);
  return true;
}

std::vector<DialogField> DebugPanel::fields() const {
  std::vector<std::string> rows;
  for (const WatchItem& item : watch_) rows.push_back(watchRow(item));
  // The rows appear under "watch", not under the view's control id "watch-select".
  return {{"watch-text", edit_}, {"watch", rows}, {"watcher", watcher_ ? 1 : 0}};
}

}  // namespace tavrin::tools
