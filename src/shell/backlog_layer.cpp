#include "shell/backlog_layer.h"

#include "shell/engine.h"
#include "text/text_dump.h"

namespace tavrin::shell {
namespace {

constexpr std::string_view kOpenSound = "SSE09";

}  // namespace

text::BacklogContext BacklogLayer::context() {
  Engine& e = engine_;
  platform::FontService& fonts = e.host.fonts();
  return {e.game.log, e.surfaces.backSurface, e.host.windowContents(), fonts,
          fonts.openFont(e.glyphs.settings.fontName, text::kBacklogFontHeight, false)};
}

// The menu locked, "SSE09", the screen kept, the page over the scene without the window.
void BacklogLayer::open() {
  Engine& e = engine_;
  if (isOpen()) return;
  e.shell.menuLocked = true;
  e.applyMenuState();
  e.sound.playVoice(kOpenSound, e.shell.skipLevel != 0);
  page_.loadPictures(e.archives, e.pictureBuffers);
  text::BacklogContext c = context();
  page_.open(c, e.surfaces.sceneSurface);
  e.screens.push(*this);
  e.host.present();
}

void BacklogLayer::dump(base::JsonWriter& json) const { text::dumpBacklogPage(json, page_, engine_.game.log); }

void BacklogLayer::close() {
  Engine& e = engine_;
  if (!isOpen()) return;
  text::BacklogContext c = context();
  page_.close(c);
  e.screens.remove(*this);
  e.shell.menuLocked = false;
  e.applyMenuState();
  e.redrawQuickButtons();
  e.host.present();
}

void BacklogLayer::mouseDown(platform::MouseButton button, int x, int y) {
  if (button == platform::MouseButton::Right) {
    close();
    return;
  }
  text::BacklogContext c = context();
  const std::string voice = page_.press(c, x, y);
  if (!voice.empty()) engine_.sound.playVoice(voice, false);
  engine_.host.present();
}

void BacklogLayer::mouseUp(platform::MouseButton button, int x, int y) { page_.release(); }

void BacklogLayer::mouseMove(int x, int y) {
  text::BacklogContext c = context();
  page_.pointerMove(c, x, y);
  engine_.host.present();
}

void BacklogLayer::wheel(int delta) {
  text::BacklogContext c = context();
  page_.wheel(c, delta);
  engine_.host.present();
}

bool BacklogLayer::key(platform::Key key) {
  if (key == platform::Key::Backspace) close();
  return true;
}

}  // namespace tavrin::shell
