// The play modes the player switches: skipping, automatic advance, the hidden text window; the menu
// bar's state; the display modes.
#include "shell/engine.h"

namespace tavrin::shell {
namespace {

constexpr int32_t kDefaultAutoSpeed = 3;

}  // namespace

void Engine::applyMenuState() {
  menuBar.applyState(game.vars.s(0), shell.menuLocked, overlays.isOpen(OverlayLayer::SlotScreen));
  refreshMenuBar();
}

void Engine::setSkipButton(int state) {
  game.vars.s(60) = state;
  redrawQuickButtons();
}

// Shift: skipping at SkipMode + 1, where the third level becomes the first.
void Engine::startSkipping() {
  sound.stopVoice();
  setSkipButton(1);
  const int32_t level = mirror.skipMode + 1;
  shell.skipLevel = level == 3 ? 1 : level;
}

void Engine::endSkipping() {
  game.vars.s(61) = 0;
  setSkipButton(0);
  shell.skipLevel = 0;
}

// On at the remembered speed (3 when it is outside 1–10); off remembering the speed.
void Engine::toggleAutoAdvance() {
  script::VariableTable& v = game.vars;
  if (v.s(26) != 0) {
    v.s(61) = 0;
    v.s(27) = v.s(26);
    v.s(26) = 0;
  } else {
    v.s(61) = 1;
    if (v.s(27) < 1 || v.s(27) > 10) v.s(27) = kDefaultAutoSpeed;
    v.s(26) = v.s(27);
  }
  menuBar.setAutoAdvanceCaption(v.s(26) != 0);
  refreshMenuBar();
}

// At a choice (unless BreakonSelect is 0), before loading, on opening the settings dialog, and
// forced by a click while either mode runs.
void Engine::stopSkipAndAuto(bool force) {
  if (mirror.breakOnSelect == 0 && !force) return;
  endSkipping();
  if (game.vars.s(26) == 0) return;
  game.vars.s(26) = 0;
  menuBar.setAutoAdvanceCaption(false);
  menuBar.setTrackBarVisible(false);
  refreshMenuBar();
  redrawQuickButtons();
}

// Space or a right click hides the text window (the menu bar locked meanwhile); the same key or
// any click shows it again. Not during an effect, over another screen or a list choice.
void Engine::toggleWindowHidden() {
  const InputOwner owner = overlays.owner(shell.screenMode);
  const bool ownScreen = owner.kind == InputOwner::Kind::Game || shell.screenMode == kScreenTextHidden;
  if (shell.effectBusy || !ownScreen || listChoiceShown()) return;
  if (shell.screenMode == kScreenGame) {
    shell.menuLocked = true;
    applyMenuState();
    hiddenWindowCopy_ = host.windowContents();
    shell.screenMode = kScreenTextHidden;
    repaint();
  } else {
    host.windowContents() = hiddenWindowCopy_;
    shell.screenMode = kScreenGame;
    shell.menuLocked = false;
    applyMenuState();
  }
  host.present();
}

// SMode 1 switches to full screen, any other non-zero value to a borderless window at the top-left
// corner; a display that refuses full screen leaves the window as it was.
void Engine::enterFullScreen() {
  if (shell.fullScreenActive || mirror.sMode == 0) return;
  if (mirror.sMode != 1) {
    host.setDisplayMode(platform::DisplayMode::Borderless);
    return;
  }
  shell.fullScreenActive = host.setDisplayMode(platform::DisplayMode::FullScreen);
}

void Engine::leaveFullScreen() {
  if (!shell.fullScreenActive) return;
  host.setDisplayMode(platform::DisplayMode::Window);
  shell.fullScreenActive = false;
}

// The quick-button column beside the text window and the backlog; their parts join here.
// Draws the column with the buttons' states (S060, S061, S063–S065) on the window.
void Engine::redrawQuickButtons() {}
// Highlights the button under the pointer.
void Engine::quickButtonHover(int x, int y) {}
// Acts on the hovered button; true when the click was taken.
bool Engine::quickButtonClick() { return false; }
// Opens the backlog over the game screen (S065 = 1 while it opens).
void Engine::openBacklog() {}

}  // namespace tavrin::shell
