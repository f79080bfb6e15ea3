#pragma once
// The screens the engine itself owns: the game screen (mode 0), the hidden text window (mode 1), the
// scrolling text (mode 5) and the confirmation band over any of them. The choice display over the game
// screen is choice_screen.h's.
#include <functional>

#include "base/surface.h"
#include "shell/screen.h"

namespace tavrin::shell {

// After a click on the game screen or a choice, the ticks before a left click may choose again.
inline constexpr int kClickDebounceTicks = 10;

// The game screen's rules, which are the game's own (the engine implements them: input.cpp,
// engine.cpp).
class GameScreenRules {
 public:
  virtual void gameScreenMouseDown(platform::MouseButton button, int x, int y) = 0;
  // The quick buttons pressed go back to normal.
  virtual void gameScreenMouseUp() = 0;
  virtual void gameScreenMouseMove(int x, int y) = 0;
  // The interpreter's tick; the length in ms it asks for, or 0 for the standard one.
  virtual uint32_t gameScreenTick() = 0;
  // The waits, the click icon and automatic advance.
  virtual void gameScreenTimer() = 0;
  // The backlog page (S065 = 1 while it opens).
  virtual void openBacklog() = 0;

 protected:
  ~GameScreenRules() = default;
};

// Screen mode 0: the text window and the quick buttons. It ticks the interpreter and steps the waits
// with the timer, also under the choice display. The wheel turned up (while the text window shows)
// and Backspace open the backlog.
class GameScreen final : public Screen {
 public:
  GameScreen(GameScreenRules& rules, const bool& windowVisible, const graphics::Surface& back)
      : rules_(rules), windowVisible_(windowVisible), back_(back) {}
  void mouseDown(platform::MouseButton button, int x, int y) override { rules_.gameScreenMouseDown(button, x, y); }
  void mouseUp(platform::MouseButton button, int x, int y) override { rules_.gameScreenMouseUp(); }
  void mouseMove(int x, int y) override { rules_.gameScreenMouseMove(x, y); }
  void wheel(int delta) override {
    if (delta > 0 && windowVisible_) rules_.openBacklog();
  }
  bool key(platform::Key key) override;
  uint32_t tick() override { return rules_.gameScreenTick(); }
  void timer() override { rules_.gameScreenTimer(); }
  bool repaint(graphics::Surface& window) override;

 private:
  GameScreenRules& rules_;
  const bool& windowVisible_;        // the text window shows
  const graphics::Surface& back_;  // the picture with the text window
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
