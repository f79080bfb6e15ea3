#include "shell/slot_screen_layer.h"

#include "extras/extras_dump.h"
#include "persist/save_slots.h"
#include "shell/engine.h"
#include "shell/system_texts.h"

namespace tavrin::shell {

extras::SlotScreenContext SlotScreenLayer::context() {
  Engine& e = engine_;
  platform::FontService& fonts = e.host.fonts();
  return {e.surfaces.backSurface, e.host.windowContents(), fonts,
          fonts.openFont(e.glyphs.settings.fontName, extras::kSlotFontHeight, false), e.persistence.directory,
          [&e](const std::string& message) { e.reportPersistError(message); }};
}

// Steps 1–5 of opening: the menu bar's save, load, edit and settings buttons go off while it is open.
void SlotScreenLayer::open(int mode) {
  Engine& e = engine_;
  screen_.loadPictures(e.archives, e.pictureBuffers);
  extras::SlotScreenContext c = context();
  screen_.open(c, mode);
  e.screens.push(*this);
  e.applyMenuState();
  e.host.present();
}

// The pictures stay while they are kept resident (the engine starts resident).
void SlotScreenLayer::close() {
  Engine& e = engine_;
  if (!isOpen()) return;
  if (!e.shell.picturesResident) screen_.releasePictures();
  e.screens.remove(*this);
  e.applyMenuState();
  extras::SlotScreenContext c = context();
  screen_.close(c);
  e.host.present();
}

void SlotScreenLayer::dump(base::JsonWriter& json) const { extras::dumpSlotScreen(json, screen_); }

void SlotScreenLayer::overwriteConfirmed() {
  if (!isOpen() || overwriteSlot_ == 0) return;
  const int slot = overwriteSlot_;
  overwriteSlot_ = 0;
  close();
  engine_.saveGame(slot, false);
}

void SlotScreenLayer::mouseDown(platform::MouseButton button, int x, int y) {
  extras::SlotScreenContext c = context();
  run(screen_.press(c, button, x, y));
  engine_.host.present();
}

void SlotScreenLayer::mouseUp(platform::MouseButton button, int x, int y) {
  extras::SlotScreenContext c = context();
  screen_.release(c, x, y);
  engine_.host.present();
}

void SlotScreenLayer::mouseMove(int x, int y) {
  extras::SlotScreenContext c = context();
  screen_.hover(c, x, y);
  engine_.host.present();
}

void SlotScreenLayer::run(const extras::SlotAction& action) {
  switch (action.kind) {
    case extras::SlotAction::None: break;
    case extras::SlotAction::Close: close(); break;
    case extras::SlotAction::CloseAndLoad:
      close();
      engine_.loadGame(action.slot);
      break;
    case extras::SlotAction::CloseAndSave:
      close();
      engine_.saveGame(action.slot, false);
      break;
    case extras::SlotAction::AskOverwrite:
      overwriteSlot_ = action.slot;
      engine_.askConfirmation(kOverwriteQuestionGbk, text::kConfirmOverwrite);
      break;
  }
}

}  // namespace tavrin::shell
