/*
 * Decides where input goes and which screens tick, time and draw, from three sources: one screen
 * and one overlay per screen mode, plus a list of pushed layers. The screen mode is read through a
 * reference at every question, so a mode change takes effect at once. screens() lists them bottom
 * to top for ticking, the timer, repainting and the policy questions, while top() alone receives
 * input. The stack holds only pointers, so each screen must outlive its registration.
 */
#include "shell/screen.h"

#include <algorithm>

namespace tavrin::shell {

void ScreenStack::setModeScreen(int mode, Screen& screen) {
  // An out-of-range mode is ignored; registering a mode again replaces its screen.
  if (mode >= 0 && mode < kScreenModes) modeScreens_[static_cast<size_t>(mode)] = &screen;
}

void ScreenStack::setModeOverlay(int mode, Screen& overlay) {
  if (mode >= 0 && mode < kScreenModes) modeOverlays_[static_cast<size_t>(mode)] = &overlay;
}

void ScreenStack::push(Screen& layer) {
  // Removing first keeps each layer in the list at most once, so pushing an open layer moves it to
  // the top.
  remove(layer);
  layers_.push_back(&layer);
}

// Closing a layer that is not open does nothing.
void ScreenStack::remove(Screen& layer) { std::erase(layers_, &layer); }

bool ScreenStack::isOpen(const Screen& layer) const {
  return std::find(layers_.begin(), layers_.end(), &layer) != layers_.end();
}

Screen* ScreenStack::modeScreen() const {
  const bool known = screenMode_ >= 0 && screenMode_ < kScreenModes;
  return known ? modeScreens_[static_cast<size_t>(screenMode_)] : nullptr;
}

Screen* ScreenStack::modeOverlay() const {
  const bool known = screenMode_ >= 0 && screenMode_ < kScreenModes;
  Screen* overlay = known ? modeOverlays_[static_cast<size_t>(screenMode_)] : nullptr;
  // An overlay counts only while it reports itself shown and its mode also has a screen.
  return overlay && overlay->shown() && modeScreen() ? overlay : nullptr;
}

// Input priority: the last pushed layer, then the shown overlay, then the mode's screen.
Screen* ScreenStack::top() const {
  if (!layers_.empty()) return layers_.back();
  if (Screen* overlay = modeOverlay()) return overlay;
  return modeScreen();
}

std::vector<Screen*> ScreenStack::screens() const {
  std::vector<Screen*> all;
  if (Screen* bottom = modeScreen()) all.push_back(bottom);
  if (Screen* overlay = modeOverlay()) all.push_back(overlay);
  all.insert(all.end(), layers_.begin(), layers_.end());
  return all;
}

void ScreenStack::mouseDown(platform::MouseButton button, int x, int y) const {
  if (Screen* screen = top()) screen->mouseDown(button, x, y);
}

void ScreenStack::mouseUp(platform::MouseButton button, int x, int y) const {
  if (Screen* screen = top()) screen->mouseUp(button, x, y);
}

void ScreenStack::mouseMove(int x, int y) const {
  if (Screen* screen = top()) screen->mouseMove(x, y);
}

void ScreenStack::wheel(int delta) const {
  if (Screen* screen = top()) screen->wheel(delta);
}

bool ScreenStack::key(platform::Key key) const {
  Screen* screen = top();
  return screen && screen->key(key);
}

// Which screens count as on top, taken before any of them ticks: the top one, and the mode's screen
// under nothing but its overlay.
ScreenStack::OnTop ScreenStack::onTop() const {
  return {top(), modeOnTop() ? modeScreen() : nullptr};
}

uint32_t ScreenStack::tick() const {
  // The on-top answer and the screen list are both taken before any screen ticks, so layers opened
  // or closed during a tick only change the next round.
  const OnTop onTop = this->onTop();
  uint32_t length = 0;
  for (Screen* screen : screens()) {
    if (!screen->ticks(onTop.holds(screen))) continue;
    // A later nonzero request overrides an earlier one, so the top-most asking screen wins: the
    // mode's screen asking 30 under a layer asking 50 gives 50, and under a layer asking 0 it
    // gives 30.
    if (const uint32_t asked = screen->tick(); asked != 0) length = asked;
  }
  return length;
}

void ScreenStack::timer() const {
  const OnTop onTop = this->onTop();
  for (Screen* screen : screens()) {
    if (screen->ticks(onTop.holds(screen))) screen->timer();
  }
}

bool ScreenStack::repaint(graphics::Surface& window) const {
  bool drew = false;
  // The call comes before the ||, so every screen repaints even after one below it drew.
  for (Screen* screen : screens()) drew = screen->repaint(window) || drew;
  return drew;
}

bool ScreenStack::gameCovered() const {
  // Only layers are asked here; the mode's screen and overlay never count as covering the game.
  return std::any_of(layers_.begin(), layers_.end(), [](const Screen* s) { return s->coversGame(); });
}

bool ScreenStack::playModesBlocked() const {
  const std::vector<Screen*> all = screens();
  return std::any_of(all.begin(), all.end(), [](const Screen* s) { return s->blocksPlayModes(); });
}

bool ScreenStack::menuBarBlocked() const {
  const std::vector<Screen*> all = screens();
  return std::any_of(all.begin(), all.end(), [](const Screen* s) { return s->blocksMenuBar(); });
}

}  // namespace tavrin::shell
