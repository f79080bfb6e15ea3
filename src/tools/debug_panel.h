#pragma once
// The debug panel beside the picture (offered only when the engine runs with --debug): "RePlay Script",
// "Flag Editor", "Script Selector", "Check Seen", and the watch list of variables and flags that the
// "RealTime Watcher" refreshes every 16th timer tick. The list is kept in the settings ("WatchCount",
// "Watch00" …) and read back when the panel opens.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "persist/global_state.h"
#include "persist/settings_store.h"
#include "script/variables.h"
#include "tools/dialog.h"

namespace tavrin::tools {

inline constexpr int kWatchRefreshTicks = 16;

struct WatchItem {
  std::string name;   // upper case
  std::string value;  // "" until refreshed, and for a name that names nothing
};

// A watched name's value: "E" or "F" and a number in the next three characters give that flag ("0" or
// "1"), "S" or "V" that variable; anything else (or a number outside the bank) gives "".
std::string watchValue(std::string_view name, const script::VariableTable& vars, const persist::GlobalFlags& e);

// What the panel's buttons ask of the engine.
class DebugActions {
 public:
  virtual ~DebugActions() = default;
  virtual void replayScript() = 0;
  virtual void openFlagEditor() = 0;
  virtual void openScriptSelector() = 0;
};

class DebugPanel final : public Dialog {
 public:
  DebugPanel(persist::SettingsStore& settings, DebugActions& actions);

  std::string_view name() const override { return "debug"; }
  bool modal() const override { return false; }
  platform::DialogView view() const override;
  // "replay-script", "flag-editor", "script-selector", "check-seen", "watch-text TEXT" (the edit box),
  // "watch-add [TEXT]" (the box's text when none is given), "watch-del N" (0-based row), "watch-select N",
  // "watcher on|off".
  DialogOutcome input(std::string_view control, std::string_view value) override;
  std::vector<DialogField> fields() const override;
  // The 55 ms timer with its running count: true when the values were refreshed.
  bool timer(int32_t timerCount, const script::VariableTable& vars, const persist::GlobalFlags& e);

  const std::vector<WatchItem>& watch() const { return watch_; }
  bool watcherEnabled() const { return watcher_; }

 private:
  void addWatch(std::string_view text);
  void deleteWatch(std::string_view row);
  void storeWatchList();

  persist::SettingsStore& settings_;
  DebugActions& actions_;
  std::vector<WatchItem> watch_;
  std::string edit_;
  int selected_ = -1;
  bool watcher_ = false;
};

}  // namespace tavrin::tools
