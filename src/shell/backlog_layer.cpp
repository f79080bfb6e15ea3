/*
 * Runs the backlog page as a layer on the screen stack: open locks the menu, plays the opening
 * sound, loads the page pictures, draws the page over the scene surface and pushes itself, and
 * close pops it, unlocks the menu and redraws the quick buttons. Both do nothing when already in
 * that state. Each handler builds a fresh context, which opens the backlog font again, and
 * presents the window after drawing.
 */
#include "shell/backlog_layer.h"

#include "audio/sound_system.h"
#include "graphics/surface_set.h"
#include "shell/engine_state.h"
#include "text/glyphs.h"
#include "text/text_dump.h"

namespace tavrin::shell {
namespace {

constexpr std::string_view kOpenSound = "SSE09";

}  // namespace

text::BacklogContext BacklogLayer::context() {
  platform::FontService& fonts = env_.host.fonts();
  return {env_.log, env_.surfaces.backSurface, env_.host.windowContents(), fonts,
          fonts.openFont(env_.glyphs.settings.fontName, text::kBacklogFontHeight, false)};
}

// The menu locked, "SSE09", the screen kept, the page over the scene without the window.
void BacklogLayer::open() {
  if (isOpen()) return;
  env_.shell.menuLocked = true;
  env_.services.applyMenuState();
  env_.sound.playVoice(kOpenSound, env_.shell.skipLevel != 0);
  page_.loadPictures(env_.archives, env_.pictureBuffers);
  text::BacklogContext c = context();
  page_.open(c, env_.surfaces.sceneSurface);
  env_.screens.push(*this);
  env_.host.present();
}

void BacklogLayer::dump(base::JsonWriter& json) const { text::dumpBacklogPage(json, page_, env_.log); }

void BacklogLayer::close() {
  if (!isOpen()) return;
  text::BacklogContext c = context();
  page_.close(c);
  env_.screens.remove(*this);
  env_.shell.menuLocked = false;
  env_.services.applyMenuState();
  env_.services.redrawQuickButtons();
  env_.host.present();
}

void BacklogLayer::mouseDown(platform::MouseButton button, int x, int y) {
  if (button == platform::MouseButton::Right) {
    close();
    return;
  }
  text::BacklogContext c = context();
  // press yields the voice of the line under the pointer, or an empty string when there is none.
  const std::string voice = page_.press(c, x, y);
  if (!voice.empty()) env_.sound.playVoice(voice, false);
  env_.host.present();
}

void BacklogLayer::mouseUp(platform::MouseButton button, int x, int y) { page_.release(); }

void BacklogLayer::mouseMove(int x, int y) {
  text::BacklogContext c = context();
  page_.pointerMove(c, x, y);
  env_.host.present();
}

void BacklogLayer::wheel(int delta) {
  text::BacklogContext c = context();
  page_.wheel(c, delta);
  env_.host.present();
}

bool BacklogLayer::key(platform::Key key) {
  if (key == platform::Key::Backspace) close();
  // Every key is reported as handled, so none reaches the layers below.
  return true;
}

}  // namespace tavrin::shell
