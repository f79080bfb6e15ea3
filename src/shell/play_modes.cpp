// The play modes the player switches: skipping, automatic advance, the hidden text window; the menu
// bar's state; the display modes.
#include "script/system_variables.h"
#include "shell/engine.h"
#include "shell/system_texts.h"

namespace tavrin::shell {
namespace {

constexpr int32_t kDefaultAutoSpeed = 3;

}  // namespace

void Engine::applyMenuState() {
  menuBar.applyState(game.vars.s(script::kSysMenuState), shell.menuLocked, screens.menuBarBlocked());
  refreshMenuBar();
}

void Engine::setSkipButton(int state) {
  game.vars.s(script::kSysSkipButton) = state;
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
  game.vars.s(script::kSysAutoButton) = 0;
  setSkipButton(0);
  shell.skipLevel = 0;
}

// On at the remembered speed (3 when it is outside 1–10); off remembering the speed.
void Engine::toggleAutoAdvance() {
  script::VariableTable& v = game.vars;
  if (v.s(script::kSysAutoSpeed) != 0) {
    v.s(script::kSysAutoButton) = 0;
    v.s(script::kSysLastAutoSpeed) = v.s(script::kSysAutoSpeed);
    v.s(script::kSysAutoSpeed) = 0;
  } else {
    v.s(script::kSysAutoButton) = 1;
    if (v.s(script::kSysLastAutoSpeed) < 1 || v.s(script::kSysLastAutoSpeed) > 10) v.s(script::kSysLastAutoSpeed) = kDefaultAutoSpeed;
    v.s(script::kSysAutoSpeed) = v.s(script::kSysLastAutoSpeed);
  }
  menuBar.setAutoAdvanceCaption(v.s(script::kSysAutoSpeed) != 0);
  refreshMenuBar();
}

// At a choice (unless BreakonSelect is 0), before loading, on opening the settings dialog, and
// forced by a click while either mode runs.
void Engine::stopSkipAndAuto(bool force) {
  if (mirror.breakOnSelect == 0 && !force) return;
  endSkipping();
  if (game.vars.s(script::kSysAutoSpeed) == 0) return;
  game.vars.s(script::kSysAutoSpeed) = 0;
  menuBar.setAutoAdvanceCaption(false);
  menuBar.setTrackBarVisible(false);
  refreshMenuBar();
  redrawQuickButtons();
}

// Space or a right click hides the text window (the menu bar locked meanwhile); the same key or
// any click shows it again. Not during an effect, over another screen or a list choice.
void Engine::toggleWindowHidden() {
  const bool ownScreen = gameScreenOnTop() || shell.screenMode == kScreenTextHidden;
  if (shell.effectBusy || !ownScreen || listChoiceShown()) return;
  if (shell.screenMode == kScreenGame) {
    shell.menuLocked = true;
    applyMenuState();
    hiddenWindowScreen_.windowCopy = host.windowContents();
    shell.screenMode = kScreenTextHidden;
    repaint();
  } else {
    host.windowContents() = hiddenWindowScreen_.windowCopy;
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

// The quick-button column is drawn on the game screen alone: not during an effect, not over the hidden
// window, the backlog or the slot screen.
bool Engine::quickButtonsAllowed() const {
  return !shell.effectBusy && shell.screenMode != kScreenTextHidden && !screens.gameCovered();
}

void Engine::redrawQuickButtons() {
  text::TextWindowContext window = windowContext();
  text::showQuickButtons(window);
  host.present();
}

// The slot under the pointer lit (the corner menu area is slot 8); skip is offered over read text only
// when Seen is 1. Slots 4 and 5 have no button, so the modes that take them away change nothing.
void Engine::quickButtonHover(int x, int y) {
  if (novelMode() || !game.text.windowVisible || !gameScreenOnTop()) return;
  int slot = text::quickButtonAt(x, y, windowY());
  if (slot == text::kQuickSkip && mirror.seen == 1 && !play.textAlreadyRead) slot = 0;
  if (text::inQuickCorner(x, y)) slot = text::kQuickCornerSlot;
  if (slot == quickButtons.hover) return;
  quickButtons.hover = slot;
  for (int s = 1; s <= text::kQuickSlots; ++s) {
    int32_t& state = game.vars.s(text::kQuickFirstStateVariable + s);
    if (state == text::kQuickHovered) state = text::kQuickNormal;
  }
  if (slot >= 1 && slot <= text::kQuickSlots) {
    int32_t& state = game.vars.s(text::kQuickFirstStateVariable + slot);
    if (state != text::kQuickOn) state = text::kQuickHovered;
  }
  redrawQuickButtons();
}

// Acts on the hovered slot; true when the click was taken.
bool Engine::quickButtonClick() {
  switch (quickButtons.hover) {
    case text::kQuickSkip:
      if (skipping()) {
        shell.skipLevel = 0;
        setSkipButton(text::kQuickNormal);
      } else {
        shell.skipLevel = mirror.skipMode + 1;
        setSkipButton(text::kQuickOn);
      }
      return true;
    case text::kQuickAuto:
      toggleAutoAdvance();
      redrawQuickButtons();
      return true;
    case text::kQuickHide: toggleWindowHidden(); return true;
    case text::kQuickLoad: askConfirmation(kQuickLoadQuestionGbk, text::kConfirmQuickLoad); return true;
    case text::kQuickBacklog: openBacklog(); return true;
    case text::kQuickCornerSlot: return true;
    default: return false;
  }
}

// Backspace, the wheel turned up and the backlog button; S065 = 1 while it opens.
void Engine::openBacklog() {
  game.vars.s(text::kQuickFirstStateVariable + text::kQuickBacklog) = text::kQuickOn;
  backlog_.open();
}

}  // namespace tavrin::shell
