/*
 * Works out which screen or layer gets the player's input from the open layers and the current
 * screen mode.
 */
#include "shell/overlay.h"

namespace tavrin::shell {

void Overlays::registerScreen(int screenMode, Overlay& screen) {
  // Modes outside 1–9 are dropped without notice. Mode 0 is the game screen and never takes a
  // registration.
  if (screenMode > 0 && screenMode < kScreenModes) screens_[static_cast<size_t>(screenMode)] = &screen;
}

InputOwner Overlays::owner(int screenMode) const {
  constexpr InputOwner::Kind kLayerKinds[] = {InputOwner::Kind::SystemMenu, InputOwner::Kind::Backlog,
                                              InputOwner::Kind::SlotScreen};
  for (size_t i = 0; i < layers_.size(); ++i) {
    // kLayerKinds follows the OverlayLayer order, and the first open layer wins. With the backlog
    // and the slot screen both open, the backlog gets the input.
    if (layers_[i]) return {kLayerKinds[i], layers_[i]};
  }
  if (screenMode == 0) return {};
  const bool known = screenMode > 0 && screenMode < kScreenModes;
  // An unregistered or out-of-range mode still yields Screen with a null overlay, so its input is
  // ignored rather than given to the game.
  return {InputOwner::Kind::Screen, known ? screens_[static_cast<size_t>(screenMode)] : nullptr};
}

}  // namespace tavrin::shell
