#pragma once
// The scenario writer's tools, offered only when the engine runs with --debug: the debug panel, the
// variable editor and the script selector (their models are in src/tools), and what their buttons do to
// the running game.
#include <cstdint>
#include <span>
#include <string>

#include "base/json_writer.h"

#include "tools/debug_panel.h"
#include "tools/flag_editor.h"
#include "tools/script_selector.h"

namespace tavrin::shell {

class Engine;

class DebugTools final : public tools::DebugActions {
 public:
  explicit DebugTools(Engine& engine) : engine_(engine) {}

  // Shows the panel (at start-up, with --debug). Without it nothing of the tools can be reached.
  void open();
  bool enabled() const { return enabled_; }
  // The 55 ms timer: the watch list every 16th tick, the selector's 100 ms filter timer.
  void timer();

  // What is open now (nullptr otherwise).
  const tools::DebugPanel* panel() const;
  const tools::FlagEditor* flagEditor() const;
  // Its sections of the state dump: "debug" (the panel's watch list) and "flagEditor" (closed and empty
  // without --debug).
  void dump(base::JsonWriter& json) const;

  // tools::DebugActions
  void replayScript() override;
  void openFlagEditor() override;
  void openScriptSelector() override;

 private:
  tools::ScriptSelector* selector();
  void writeEventFlags(std::span<const uint8_t> bytes);
  void selectorClosed(bool wasRunning);
  void runScript(const std::string& sjisName);

  Engine& engine_;
  bool enabled_ = false;
  std::string selectorMask_;    // the selector's mask, kept for its next opening
  std::string selectorChosen_;  // the name the selector handed over
  uint32_t selectorClock_ = 0;  // when the selector's timer last fired
};

}  // namespace tavrin::shell
