// Input routing: the pointer, the keys and the wheel reach the screen or overlay that owns them
// (Overlays::owner), else the game screen; the menu bar's commands.
#include <algorithm>

#include "shell/engine.h"
#include "shell/system_texts.h"

namespace tavrin::shell {
namespace {

using platform::Key;
using platform::MenuCommand;
using platform::MouseButton;

constexpr int kDebounceTicks = 10;

// The speed gauge beside the quick buttons: 10 steps of 11 pixels, fastest at the top.
constexpr int kGaugeLeft = 755, kGaugeRight = 766, kGaugeTop = 48, kGaugeStep = 11, kGaugeSteps = 10;
// In novel mode a strip at the bottom right takes no clicks.
constexpr int kNovelStripLeft = 672, kNovelStripRight = 763, kNovelStripTop = 577, kNovelStripBottom = 591;

}  // namespace

int choiceTargetIndex(const ChoiceList& list, bool up) {
  const int c = list.hovered, n = list.count;
  if (up) return (c < 2 || c > n) ? 0 : c - 2;
  return (c < 1 || c >= n) ? n - 1 : c;
}

void HiddenWindowScreen::mouseDown(MouseButton button, int x, int y) { engine_.toggleWindowHidden(); }

// Mouse button down on the picture; the first matching rule wins.
void Engine::onMouseDown(MouseButton button, int x, int y) {
  shell.pointerOrigin = host.pictureOrigin();
  if (movie.playing) {  // the movie panel covers the picture: a click on it ends the movie
    if (button == MouseButton::Left) endMovie(extras::MovieEnd::Click);
    return;
  }
  if (shell.effectBusy) {
    sound.stopVoice();
    shell.skipRequest = 1;  // the running effect finishes at once
    return;
  }
  const InputOwner owner = overlays.owner(shell.screenMode);
  if (owner.kind == InputOwner::Kind::SystemMenu) {
    owner.overlay->mouseDown(button, x, y);
    return;
  }
  if (shell.modalOpen) return;
  if (button == MouseButton::Left && game.script.clickWaitKind != 4 && shell.clickDebounce < 3) sound.stopVoice();
  if (owner.kind != InputOwner::Kind::Game) {
    if (owner.overlay) owner.overlay->mouseDown(button, x, y);
    return;
  }
  gameScreenMouseDown(button, x, y);
}

void Engine::gameScreenMouseDown(MouseButton button, int x, int y) {
  const bool choiceShown = game.choice.kind != text::kChoiceNone;
  if (typingOn() && game.script.clickWaitKind == 0 && !choiceShown) game.script.finishLine = true;
  if (windowLayoutClick(x, y)) return;
  if (skipping() && !choiceShown) {
    endSkipping();
    return;
  }
  if (button == MouseButton::Left && !choiceShown) {
    quickButtonHover(x, y);
    if (quickButtonClick()) return;
    endClickWait(false);
  } else if (button == MouseButton::Left && shell.clickDebounce == 0) {
    clickChoice();
  } else if (button == MouseButton::Right) {
    const int kind = game.choice.kind;
    if (kind == text::kChoiceMap || kind == text::kChoiceTree) cancelChoice();
    else toggleWindowHidden();
    return;
  }
  shell.clickDebounce = kDebounceTicks;
}

// The gauge, the novel layout's dead strip, and a click that ends skip or automatic advance; true
// when the click was taken.
bool Engine::windowLayoutClick(int x, int y) {
  if (!novelMode()) {
    const int top = windowY() + kGaugeTop;
    if (autoAdvancing() && x > kGaugeLeft && x < kGaugeRight && y >= top && y < top + kGaugeStep * kGaugeSteps) {
      game.vars.s(26) = game.vars.s(27) = (y - top) / kGaugeStep + 1;
      redrawQuickButtons();
      return true;
    }
  } else if (x > kNovelStripLeft && x < kNovelStripRight && y > kNovelStripTop && y < kNovelStripBottom) {
    return true;
  }
  if (game.choice.kind == text::kChoiceNone && (skipping() || autoAdvancing())) {
    stopSkipAndAuto(true);
    return true;
  }
  return false;
}

void Engine::onMouseUp(MouseButton button, int x, int y) {
  if (overlays.isOpen(OverlayLayer::SlotScreen) || overlays.isOpen(OverlayLayer::Backlog) ||
      shell.screenMode != kScreenGame) {
    const InputOwner owner = overlays.owner(shell.screenMode);
    if (owner.overlay) owner.overlay->mouseUp(button, x, y);
    return;
  }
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
  const InputOwner owner = overlays.owner(shell.screenMode);
  if (owner.kind != InputOwner::Kind::Game) {
    if (owner.overlay) owner.overlay->mouseMove(x, y);
    return;
  }
  gameScreenMouseMove(x, y);
}

void Engine::gameScreenMouseMove(int x, int y) {
  switch (game.choice.kind) {
    case text::kChoiceNone:
      if (!skipping() && !autoAdvancing() && game.text.windowVisible) quickButtonHover(x, y);
      break;
    case text::kChoiceList:
      quickButtonHover(x, y);
      hoverAt(x, y);
      break;
    default: hoverAt(x, y); break;
  }
}

void Engine::onWheel(int delta) {
  const InputOwner owner = overlays.owner(shell.screenMode);
  if (owner.kind != InputOwner::Kind::Game) {
    if (owner.overlay) owner.overlay->wheel(delta);
    return;
  }
  if (delta > 0 && game.text.windowVisible) openBacklog();
}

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
      if (game.choice.kind == text::kChoiceList) moveToListChoice(key.key == Key::Up);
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
  if (shell.screenMode == kScreenGame && !overlays.isOpen(OverlayLayer::SlotScreen) && !shell.modalOpen) {
    setSkipButton(0);
  }
  shell.skipLevel = 0;
}

// Backspace, Enter, Escape and Space; the system menu (the confirmation band) takes Enter and Escape, the
// backlog only Backspace.
void Engine::characterKeyDown(Key key) {
  const InputOwner owner = overlays.owner(shell.screenMode);
  if (owner.kind == InputOwner::Kind::SystemMenu) {
    if (key == Key::Enter || key == Key::Escape) owner.overlay->characterKey(key);
    return;
  }
  if (owner.kind == InputOwner::Kind::Backlog) {
    if (key == Key::Backspace) owner.overlay->characterKey(key);
    return;
  }
  switch (key) {
    case Key::Backspace:
      if (owner.kind == InputOwner::Kind::Game) openBacklog();
      break;
    case Key::Enter: onMouseDown(MouseButton::Left, shell.pointerX, shell.pointerY); break;
    case Key::Escape: onMouseDown(MouseButton::Right, shell.pointerX, shell.pointerY); break;
    case Key::Space: {
      const bool gameScreen = shell.screenMode == kScreenGame || shell.screenMode == kScreenTextHidden;
      if (gameScreen && !shell.modalOpen && (game.choice.kind == text::kChoiceNone || listChoiceShown())) {
        toggleWindowHidden();
      }
      break;
    }
    default: break;
  }
}

// Up and Down put the pointer on the previous or next entry of a list choice.
void Engine::moveToListChoice(bool up) {
  const ChoiceList list = choiceList();
  if (list.count <= 0) return;
  const int i = choiceTargetIndex(list, up);
  host.warpPointer(shell.pointerOrigin, list.listLeft + list.plateWidth - 7, list.listTop + 31 + text::kChoicePitch * i);
}

// Shift and Ctrl act on the game screen with the slot screen closed and no choice beyond a list.
bool Engine::playModeKeysApply() const {
  return shell.screenMode == kScreenGame && !overlays.isOpen(OverlayLayer::SlotScreen) &&
         (game.choice.kind == text::kChoiceNone || listChoiceShown());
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
      game.vars.s(151) = 1;  // recording goes on from here
      game.vars.s(152) = game.vars.s(153);
      menuBar.hideButton(MenuCommand::SpeedButton6);
      refreshMenuBar();
      break;
    case MenuCommand::SpeedButton7:
      if (playModeKeysApply()) {
        toggleAutoAdvance();
        setSkipButton(0);
      }
      break;
    case MenuCommand::TrackBar1: game.vars.s(26) = game.vars.s(27) = 11 - std::clamp(value, 1, 10); break;
    case MenuCommand::N6:
      if (!shell.modalOpen && !overlays.isOpen(OverlayLayer::SystemMenu)) {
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
  if (shell.effectBusy || slotScreen_.isOpen() || overlays.isOpen(OverlayLayer::SystemMenu)) return;
  for (const Button& b : kButtons) {
    if (b.command != command) continue;
    sound.playVoice(b.sound, shell.skipLevel != 0);
    openSlotScreen(b.mode);
  }
}

// A right click on a click map or the selection tree: nothing says what a cancel would do or where the
// script would go, so the choice keeps waiting.
void Engine::cancelChoice() {}

ChoiceList Engine::choiceList() const {
  const text::ChoiceState& c = game.choice;
  return {c.kind, c.count, c.hovered, c.listLeft, c.listTop, c.plateWidth};
}

}  // namespace tavrin::shell
