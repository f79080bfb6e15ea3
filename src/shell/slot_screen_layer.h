#pragma once
// The slot screen as a layer over the game screen: opening and closing it with the menu bar, the input
// routing and its pictures, and what its presses ask of the game (loading, saving, the overwrite question).
#include "base/json_writer.h"
#include "extras/slot_screen.h"
#include "shell/screen.h"

namespace tavrin::shell {

class Engine;

class SlotScreenLayer final : public Screen {
 public:
  explicit SlotScreenLayer(Engine& engine) : engine_(engine) {}
  void open(int mode);
  void close();
  bool isOpen() const { return screen_.state().open; }
  const extras::SlotScreen& screen() const { return screen_; }
  // Action 4 of the confirmation band: the screen closes and the chosen used slot is saved over.
  void overwriteConfirmed();

  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseUp(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override;
  bool coversGame() const override { return true; }
  bool blocksPlayModes() const override { return true; }
  bool blocksMenuBar() const override { return true; }

  // Its section of the state dump: "slotScreen".
  void dump(base::JsonWriter& json) const;

  // The drawing of the screen, for benchmarks and tests.
  extras::SlotScreenContext context();

 private:
  void run(const extras::SlotAction& action);

  Engine& engine_;
  extras::SlotScreen screen_;
  int overwriteSlot_ = 0;
};

}  // namespace tavrin::shell
