/*
 * Runs the slot screen as a layer on the screen stack. Each entry point builds a fresh drawing
 * context from the environment, hands the event to the extras slot screen, then presents the
 * window. Presses come back as SlotAction values, and run() turns them into closing, loading,
 * saving or the overwrite question. The slot awaiting that question's answer is kept in
 * overwriteSlot_ until overwriteConfirmed() uses it.
 */
#include "shell/slot_screen_layer.h"

#include "extras/extras_dump.h"
#include "persist/save_slots.h"
#include "graphics/surface_set.h"
#include "shell/engine_state.h"
#include "text/glyphs.h"
#include "shell/system_texts.h"

namespace tavrin::shell {

extras::SlotScreenContext SlotScreenLayer::context() {
  platform::FontService& fonts = env_.host.fonts();
  SlotScreenServices& services = env_.services;
  // The error callback captures env_.services by reference, so a context must not outlive it; the
  // slot font is asked of the font service on every call, using the glyph settings' font name.
  return {env_.surfaces.backSurface, env_.host.windowContents(), fonts,
          fonts.openFont(env_.glyphs.settings.fontName, extras::kSlotFontHeight, false), env_.directory,
          [&services](const std::string& message) { services.reportPersistError(message); }};
}

// Steps 1–5 of opening: the menu bar's save, load, edit and settings buttons go off while it is open.
void SlotScreenLayer::open(int mode) {
  screen_.loadPictures(env_.archives, env_.pictureBuffers);
  extras::SlotScreenContext c = context();
  screen_.open(c, mode);
  // The layer is pushed before applyMenuState, so the menu state is recomputed with the layer
  // already on the stack.
  env_.screens.push(*this);
  env_.services.applyMenuState();
  env_.host.present();
}

// The pictures stay while they are kept resident (the engine starts resident).
void SlotScreenLayer::close() {
  // A second close, or a close before any open, returns at once.
  if (!isOpen()) return;
  if (!env_.shell.picturesResident) screen_.releasePictures();
  env_.screens.remove(*this);
  env_.services.applyMenuState();
  extras::SlotScreenContext c = context();
  screen_.close(c);
  env_.host.present();
}

void SlotScreenLayer::dump(base::JsonWriter& json) const { extras::dumpSlotScreen(json, screen_); }

void SlotScreenLayer::overwriteConfirmed() {
  // Slot 0 means no overwrite question is pending; the slot is cleared before close() and the
  // save, so a repeated confirmation does nothing.
  if (!isOpen() || overwriteSlot_ == 0) return;
  const int slot = overwriteSlot_;
  overwriteSlot_ = 0;
  close();
  env_.services.saveGame(slot, false);
}

void SlotScreenLayer::mouseDown(platform::MouseButton button, int x, int y) {
  extras::SlotScreenContext c = context();
  run(screen_.press(c, button, x, y));
  env_.host.present();
}

void SlotScreenLayer::mouseUp(platform::MouseButton button, int x, int y) {
  extras::SlotScreenContext c = context();
  screen_.release(c, x, y);
  env_.host.present();
}

void SlotScreenLayer::mouseMove(int x, int y) {
  extras::SlotScreenContext c = context();
  screen_.hover(c, x, y);
  env_.host.present();
}

void SlotScreenLayer::run(const extras::SlotAction& action) {
  switch (action.kind) {
    case extras::SlotAction::None: break;
    case extras::SlotAction::Close: close(); break;
    case extras::SlotAction::CloseAndLoad:
      // close() comes first, so the stack and menu state are restored before the load or save
      // runs.
      close();
      env_.services.loadGame(action.slot);
      break;
    case extras::SlotAction::CloseAndSave:
      close();
      env_.services.saveGame(action.slot, false);
      break;
    case extras::SlotAction::AskOverwrite:
      // The slot is only remembered here; overwriteConfirmed() saves over it once the yes answer
      // arrives.
      overwriteSlot_ = action.slot;
      env_.services.askConfirmation(kOverwriteQuestionGbk, text::kConfirmOverwrite);
      break;
  }
}

}  // namespace tavrin::shell
