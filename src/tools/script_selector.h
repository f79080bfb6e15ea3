#pragma once
// The script selector "ScriptSelector": the names of the game's scripts, narrowed by a mask about 0.7 s
// after the last keystroke; the chosen name goes back to the opener. Names are UTF-8.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dialog.h"

namespace tavrin::tools {

// The filter runs on the timer tick after `ticks` passes this (ticks of 100 ms).
inline constexpr int kSelectorFilterDelay = 6;
inline constexpr int kSelectorTimerMs = 100;

struct SelectorState {
  std::vector<std::string> names;   // every name, sorted
  std::vector<std::string> listed;  // what the list shows
  std::string mask;
  std::string selected;             // the highlighted name, or ""
  bool pending = false;             // a filter is due
  int ticks = 0;
};

// The names of `listed` that contain the mask without its surrounding blanks (blind to the case of a–z),
// in their order; all of them for an empty mask.
std::vector<std::string> filterNames(const std::vector<std::string>& names, std::string_view mask);

class ScriptSelector final : public Dialog {
 public:
  // Called as the dialog closes with the name handed over ("" for the close button) and the mask.
  using Handover = std::function<void(const std::string& chosen, const std::string& mask)>;

  // `names` sorted; a mask kept from the last opening is applied at the first timer tick.
  ScriptSelector(std::vector<std::string> names, std::string mask, Handover handover = nullptr);

  std::string_view name() const override { return "scriptSelector"; }
  platform::DialogView view() const override;
  // "mask TEXT", "select NAME", "execute", "close".
  DialogOutcome input(std::string_view control, std::string_view value) override;
  std::vector<DialogField> fields() const override;
  // The 100 ms timer: true when the list changed.
  bool timer();

  const SelectorState& state() const { return state_; }
  // The name handed over: the one executed, or "" when the dialog was closed.
  const std::string& chosen() const { return chosen_; }

 private:
  DialogOutcome close(std::string chosen);

  SelectorState state_;
  std::string chosen_;
  Handover handover_;
};

}  // namespace tavrin::tools
