#pragma once
// The slot screen as a layer over the game screen: opening and closing it with the menu bar, the input
// routing and its pictures, and what its presses ask of the game (loading, saving, the overwrite question).
#include "base/json_writer.h"
#include "extras/slot_screen.h"
#include "shell/screen.h"

namespace tavrin {
namespace audio { class SoundSystem; }
namespace graphics { struct SurfaceSet; }
namespace text { struct GlyphRenderer; }
}  // namespace tavrin

namespace tavrin::shell {

struct ShellState;

// What the slot screen's presses ask of the game, and the engine's services it uses.
class SlotScreenServices {
 public:
  virtual void applyMenuState() = 0;
  virtual void saveGame(int slot, bool automatic) = 0;
  virtual void loadGame(int slot) = 0;
  // The yes/no band (GBK question) for a confirmed action.
  virtual void askConfirmation(std::string_view gbkQuestion, int action) = 0;
  // A file operation failed: "PATH: REASON".
  virtual void reportPersistError(const std::string& message) = 0;

 protected:
  ~SlotScreenServices() = default;
};

// What the slot screen works on.
struct SlotScreenEnv {
  SlotScreenServices& services;
  platform::Host& host;
  const ShellState& shell;
  graphics::SurfaceSet& surfaces;
  const text::GlyphRenderer& glyphs;
  const resources::ArchiveSet& archives;
  graphics::PictureBuffers& pictureBuffers;
  const persist::SaveDirectory& directory;
  ScreenStack& screens;
};

class SlotScreenLayer final : public Screen {
 public:
  explicit SlotScreenLayer(SlotScreenEnv env) : env_(env) {}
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

  SlotScreenEnv env_;
  extras::SlotScreen screen_;
  int overwriteSlot_ = 0;
};

}  // namespace tavrin::shell
