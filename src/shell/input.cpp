// Input routing: the pointer, the keys and the wheel reach the screen on top of the stack (the game
// screen when nothing covers it); the game screen's own rules; the menu bar's commands.
#include <algorithm>

#include "script/system_variables.h"
#include "shell/engine.h"
#include "shell/system_texts.h"

namespace tavrin::shell {
namespace {

using platform::Key;
using platform::MenuCommand;
using platform::MouseButton;

// The speed gauge beside the quick buttons: 10 steps of 11 pixels, fastest at the top.
constexpr int kGaugeLeft = 755, kGaugeRight = 766, kGaugeTop = 48, kGaugeStep = 11, kGaugeSteps = 10;
// In novel mode a strip at the bottom right takes no clicks.
constexpr int kNovelStripLeft = 672, kNovelStripRight = 763, kNovelStripTop = 577, kNovelStripBottom = 591;

}  // namespace

bool GameScreen::key(Key key) {
  if (key != Key::Backspace) return false;
  rules_.openBacklog();
  return true;
}

bool GameScreen::repaint(graphics::Surface& window) {
  graphics::copySurface(window, back_);
  return true;
}

bool HiddenWindowScreen::repaint(graphics::Surface& window) {
  graphics::copySurface(window, scene_);
  return true;
}

// Mouse button down on the picture; the first matching rule wins.
void Engine::onMouseDown(MouseButton button, int x, int y) {
  shell.pointerOrigin = host.pictureOrigin();
  if (movie.playing) {  // the movie panel covers the picture: a click on it ends the movie
    if (button == MouseButton::Left) endMovie(extras::MovieEnd::Click);
    return;
  }
  if (shell.effectBusy) {
    sound.stopVoice();
    shell.skipRequest = graphics::kSkipEffect;  // the running effect finishes at once
    return;
  }
  Screen* top = screens.top();
  if (top && top->isQuestion()) {
    top->mouseDown(button, x, y);
    return;
  }
  if (shell.modalOpen) return;
  if (button == MouseButton::Left && game.script.clickWaitKind != script::kClickWaitPageKeepVoice && shell.clickDebounce < 3) sound.stopVoice();
  if (top) top->mouseDown(button, x, y);
}

// The game screen with no choice shown (the choice display takes the clicks while one is).
void Engine::gameScreenMouseDown(MouseButton button, int x, int y) {
  if (typingOn() && game.script.clickWaitKind == script::kClickWaitNone) game.script.finishLine = true;
  if (windowLayoutClick(x, y)) return;
  if (skipping()) {
    endSkipping();
    return;
  }
  if (button == MouseButton::Left) {
    quickButtonHover(x, y);
    if (quickButtonClick()) return;
    endClickWait(false);
  } else if (button == MouseButton::Right) {
    toggleWindowHidden();
    return;
  }
  shell.clickDebounce = kClickDebounceTicks;
}

// The gauge, the novel layout's dead strip, and a click that ends skip or automatic advance; true
// when the click was taken.
bool Engine::windowLayoutClick(int x, int y) {
  if (!novelMode()) {
    const int top = windowY() + kGaugeTop;
    if (autoAdvancing() && x > kGaugeLeft && x < kGaugeRight && y >= top && y < top + kGaugeStep * kGaugeSteps) {
      game.vars.s(script::kSysAutoSpeed) = game.vars.s(script::kSysLastAutoSpeed) = (y - top) / kGaugeStep + 1;
      redrawQuickButtons();
      return true;
    }
  } else if (x > kNovelStripLeft && x < kNovelStripRight && y > kNovelStripTop && y < kNovelStripBottom) {
    return true;
  }
  if (play.choice.kind == text::kChoiceNone && (skipping() || autoAdvancing())) {
    stopSkipAndAuto(true);
    return true;
  }
  return false;
}

// The release goes to the top screen; a question band leaves it to the game screen under it.
void Engine::onMouseUp(MouseButton button, int x, int y) {
  Screen* target = screens.gameCovered() || shell.screenMode != kScreenGame ? screens.top() : &gameScreen_;
  if (target) target->mouseUp(button, x, y);
}

// The quick buttons pressed go back to normal.
void Engine::gameScreenMouseUp() {
  bool pressed = false;
  for (int i = 63; i <= 65; ++i) {
    pressed = pressed || game.vars.s(i) != 0;
    game.vars.s(i) = 0;
  }
  if (pressed) redrawQuickButtons();
}

void Engine::onMouseMove(int x, int y) {
  shell.pointerX = x;
  shell.pointerY = y;
  if (shell.modalOpen || shell.effectBusy) return;
  screens.mouseMove(x, y);
}

void Engine::gameScreenMouseMove(int x, int y) {
  if (!skipping() && !autoAdvancing() && game.text.windowVisible) quickButtonHover(x, y);
}

void Engine::onWheel(int delta) { screens.wheel(delta); }

void Engine::onKeyDown(const platform::KeyEvent& key) {
  shell.pointerOrigin = host.pictureOrigin();
  if (dialogs.modalOpen()) {  // a modal dialog takes the keys (Escape closes the settings dialog)
    if (!key.repeat) dialogs.key(key.key);
    return;
  }
  switch (key.key) {
    case Key::Backspace:
    case Key::Enter:
    case Key::Escape:
    case Key::Space: characterKeyDown(key.key); break;
    case Key::Up:
    case Key::Down:
      if (play.choice.kind == text::kChoiceList) choiceScreen_.movePointer(key.key == Key::Up);
      break;
    case Key::Shift:
      if (shell.screenMode == kScreenScrollText) scrollTextScreen_.stopRequested = true;
      if (!key.repeat && playModeKeysApply() && !shell.modalOpen) startSkipping();
      break;
    case Key::F5:
      if (!key.repeat && quickKeysApply() && menuBar.accepts(MenuCommand::SpeedButton3)) quickSave();
      break;
    case Key::F9:
      if (!key.repeat) quickLoadKey();
      break;
    case Key::Ctrl:
      if (!key.repeat && playModeKeysApply() && !shell.modalOpen) {
        toggleAutoAdvance();
        setSkipButton(0);
      }
      break;
    default: break;
  }
}

void Engine::onKeyUp(const platform::KeyEvent& key) {
  if (key.key != Key::Shift) return;
  if (shell.screenMode == kScreenGame && !screens.playModesBlocked() && !shell.modalOpen) {
    setSkipButton(0);
  }
  shell.skipLevel = 0;
}

// Backspace, Enter, Escape and Space go to the top screen first (the confirmation band takes them all,
// the backlog and the game screen Backspace); what it leaves has its common meaning.
void Engine::characterKeyDown(Key key) {
  if (screens.key(key)) return;
  switch (key) {
    case Key::Enter: onMouseDown(MouseButton::Left, shell.pointerX, shell.pointerY); break;
    case Key::Escape: onMouseDown(MouseButton::Right, shell.pointerX, shell.pointerY); break;
    case Key::Space: {
      const bool gameScreen = shell.screenMode == kScreenGame || shell.screenMode == kScreenTextHidden;
      if (gameScreen && !shell.modalOpen && (play.choice.kind == text::kChoiceNone || listChoiceShown())) {
        toggleWindowHidden();
      }
      break;
    }
    default: break;
  }
}

// Shift and Ctrl act on the game screen with the slot screen closed and no choice beyond a list.
bool Engine::playModeKeysApply() const {
  return shell.screenMode == kScreenGame && !screens.playModesBlocked() &&
         (play.choice.kind == text::kChoiceNone || listChoiceShown());
}

void Engine::onMenuCommand(MenuCommand command, int value) {
  if (!menuBar.accepts(command)) return;
  switch (command) {
    case MenuCommand::SpeedButton1:
      if (shell.modalOpen) return;
      stopSkipAndAuto(true);
      host.openPopupMenu();
      break;
    case MenuCommand::SpeedButton2: openSettingsDialog(); break;
    case MenuCommand::SpeedButton3:
    case MenuCommand::SpeedButton4:
    case MenuCommand::SpeedButton5: slotScreenButton(command); break;
    case MenuCommand::SpeedButton6:
      game.vars.s(script::kSysDecisionMode) = 1;  // recording goes on from here
      game.vars.s(script::kSysDecisionCount) = game.vars.s(script::kSysDecisionReplay);
      menuBar.hideButton(MenuCommand::SpeedButton6);
      refreshMenuBar();
      break;
    case MenuCommand::SpeedButton7:
      if (playModeKeysApply()) {
        toggleAutoAdvance();
        setSkipButton(0);
      }
      break;
    case MenuCommand::TrackBar1: game.vars.s(script::kSysAutoSpeed) = game.vars.s(script::kSysLastAutoSpeed) = 11 - std::clamp(value, 1, 10); break;
    case MenuCommand::N6:
      if (!shell.modalOpen && !screens.isOpen(confirmBandScreen_)) {
        askConfirmation(kBackToTitleQuestionGbk, text::kConfirmTitle);
      }
      break;
    case MenuCommand::N7: close(); break;
    // "シーンスキップ": the voice and the sound effects stop and the next scene of a record plays.
    case MenuCommand::N1:
      sound.stopVoice();
      sound.stopSoundEffects();
      recollection.nextScene();
      break;
    // "回想モード終了": the voice and the sound effects stop and the scene replay ends.
    case MenuCommand::N2:
      sound.stopVoice();
      sound.stopSoundEffects();
      sceneReplay.replayReturn();
      break;
  }
}

// "セーブ", "ロード" and "セーブ編集": their sound and the save list, the load list or the edit screen; not
// while an effect runs.
void Engine::slotScreenButton(MenuCommand command) {
  struct Button {
    MenuCommand command;
    std::string_view sound;
    int mode;
  };
  static constexpr Button kButtons[] = {{MenuCommand::SpeedButton3, "SSE05", extras::kSlotSaveList},
                                        {MenuCommand::SpeedButton4, "SSE06", extras::kSlotLoadList},
                                        {MenuCommand::SpeedButton5, "SSE11", extras::kSlotEdit}};
  if (shell.effectBusy || slotScreen_.isOpen() || screens.isOpen(confirmBandScreen_)) return;
  for (const Button& b : kButtons) {
    if (b.command != command) continue;
    sound.playVoice(b.sound, shell.skipLevel != 0);
    openSlotScreen(b.mode);
  }
}

}  // namespace tavrin::shell
