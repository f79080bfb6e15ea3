#pragma once
// The open dialogs: each is a model (src/tools) shown by the host until it closes. Input reaches the
// dialog it names; what the opener wanted done after the close runs at the next game tick, outside
// the host's event dispatch (it may pump events itself, as a display-mode change does).
#include <functional>
#include <memory>
#include <vector>

#include "base/json_writer.h"
#include "platform/host.h"
#include "tools/dialog.h"

namespace tavrin::shell {

class Dialogs {
 public:
  explicit Dialogs(platform::Host& host) : host_(host) {}

  // Shows `dialog`; `afterClose` runs at the first game tick after it closed.
  void open(std::unique_ptr<tools::Dialog> dialog, std::function<void()> afterClose);
  // The player's change to a control of the open dialog NAME; other input is dropped.
  void input(const platform::DialogInput& input);
  // A key while a modal dialog is open: Escape goes to it. True when a modal dialog took the key.
  bool key(platform::Key key);
  // Runs what the closed dialogs left to do.
  void runAfterClose();

  // Its section of the state dump: "dialog", the modal dialog open and its controls.
  void dump(base::JsonWriter& json) const;

  bool modalOpen() const { return modal() != nullptr; }
  // The modal dialog open, or nullptr.
  const tools::Dialog* modal() const;

 private:
  struct Open {
    std::unique_ptr<tools::Dialog> dialog;
    std::function<void()> afterClose;
  };
  void apply(size_t index, tools::DialogOutcome outcome);
  void publish();

  platform::Host& host_;
  std::vector<Open> open_;
  std::vector<std::function<void()>> closed_;
  int revision_ = 0;
};

}  // namespace tavrin::shell
