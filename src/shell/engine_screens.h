#pragma once
// The screens the engine itself owns: the game screen (mode 0), the hidden text window (mode 1), the
// scrolling text (mode 5) and the confirmation band over any of them. The choice display over the game
// screen is choice_screen.h's.
#include <functional>

#include "base/surface.h"
#include "shell/screen.h"

namespace tavrin::shell {

class Engine;

// After a click on the game screen or a choice, the ticks before a left click may choose again.
inline constexpr int kClickDebounceTicks = 10;

// Screen mode 0: the text window and the quick buttons. Its rules are the game's own (input.cpp,
// engine.cpp); it ticks the interpreter and steps the waits with the timer, also under the choice
// display.
class GameScreen final : public Screen {
 public:
  explicit GameScreen(Engine& engine) : engine_(engine) {}
  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseUp(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override;
  void wheel(int delta) override;
  bool key(platform::Key key) override;
  uint32_t tick() override;
  void timer() override;
  bool repaint(graphics::Surface& window) override;

 private:
  Engine& engine_;
};

// Screen mode 1: the player hid the text window; the scene shows alone and any click brings the
// window back as it was.
class HiddenWindowScreen final : public Screen {
 public:
  HiddenWindowScreen(std::function<void()> showWindow, const graphics::Surface& scene)
      : showWindow_(std::move(showWindow)), scene_(scene) {}
  void mouseDown(platform::MouseButton button, int x, int y) override { showWindow_(); }
  bool repaint(graphics::Surface& window) override;

  graphics::Surface windowCopy;  // the window as it was when the player hid the text

 private:
  std::function<void()> showWindow_;
  const graphics::Surface& scene_;
};

// Screen mode 5: the scrolling text screen. A click stops it only on a screen seen before.
class ScrollTextScreen final : public Screen {
 public:
  explicit ScrollTextScreen(std::function<bool()> seenBefore) : seenBefore_(std::move(seenBefore)) {}
  void mouseDown(platform::MouseButton button, int x, int y) override {
    if (seenBefore_()) stopRequested = true;
  }
  bool stopRequested = false;  // a click (on a screen seen before), the skip key or the close question

 private:
  std::function<bool()> seenBefore_;
};

// The confirmation band takes the pointer, Enter and Escape while it is open, even over a dialog: the
// pointer lights an answer, a left click or Enter answers, a right click or Escape cancels.
class ConfirmBandScreen final : public Screen {
 public:
  ConfirmBandScreen(std::function<void(int x, int y)> hover, std::function<void(bool cancelled)> close)
      : hover_(std::move(hover)), close_(std::move(close)) {}
  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override { hover_(x, y); }
  bool key(platform::Key key) override;
  bool isQuestion() const override { return true; }

 private:
  std::function<void(int x, int y)> hover_;
  std::function<void(bool cancelled)> close_;
};

}  // namespace tavrin::shell
