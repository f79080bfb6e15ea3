#pragma once
// Screens: whatever owns the player's input for a while. A screen keeps its state and answers the
// pointer, the keys and the wheel; it may tick with the game, step with the 55 ms timer and draw the
// window when it must be redrawn; and it answers the questions the input routing asks of it (does it
// cover the game screen, does it hold off skipping and automatic advance, the menu bar's buttons).
//
// The stack has three kinds of places: one screen per screen mode (the game screen at mode 0, the
// hidden text window at 1, the map at 4 …), chosen by the engine's screen mode; over a mode's screen
// its overlay while the overlay is shown (the choice display over the game screen, while a choice
// waits); and above them the layers pushed while they are open (the slot screen, the backlog page,
// the confirmation band …), the last pushed on top. Input goes to the top screen. A new screen is one
// class and one `push` (or `setModeScreen`, `setModeOverlay`) where it opens.
#include <array>
#include <vector>

#include "base/surface.h"
#include "platform/host.h"

namespace tavrin::shell {

class Screen {
 public:
  virtual ~Screen() = default;

  virtual void mouseDown(platform::MouseButton button, int x, int y) {}
  virtual void mouseUp(platform::MouseButton button, int x, int y) {}
  virtual void mouseMove(int x, int y) {}  // the hover
  virtual void wheel(int delta) {}
  // Backspace, Enter, Escape or Space. True when the screen took the key; false leaves it to its
  // common meaning (Enter a left click, Escape a right click, Space the hidden text window).
  virtual bool key(platform::Key key) { return false; }

  // Whether the screen ticks and steps with the timer; by default only while it is on top. A mode's
  // screen counts as on top under its own overlay.
  virtual bool ticks(bool onTop) const { return onTop; }
  // The game tick. Returns the length in ms the screen gives this tick, or 0 for the standard one.
  virtual uint32_t tick() { return 0; }
  // The 55 ms timer.
  virtual void timer() {}
  // Draws the window's picture when it must be redrawn; true when it drew.
  virtual bool repaint(graphics::Surface& window) { return false; }

  // An overlay stands on the stack only while it is shown; a mode's screen or a layer always is.
  virtual bool shown() const { return true; }

  // A question: it takes the pointer even while a modal dialog runs, and leaves the voice playing.
  virtual bool isQuestion() const { return false; }
  // It hides the game screen: its quick buttons are not drawn and the button release is its own.
  virtual bool coversGame() const { return false; }
  // Skipping and automatic advance (Shift, Ctrl, "自動送り") do not start while it is open.
  virtual bool blocksPlayModes() const { return false; }
  // The menu bar's save, load, edit and settings buttons are off while it is open.
  virtual bool blocksMenuBar() const { return false; }
};

class ScreenStack {
 public:
  static constexpr int kScreenModes = 10;

  // `screenMode` is the engine's screen mode, read at every question.
  explicit ScreenStack(const int& screenMode) : screenMode_(screenMode) {}

  // `screen` is the bottom of the stack while the screen mode (0 … 9) is `mode`.
  void setModeScreen(int mode, Screen& screen);
  // `overlay` stands over the screen of `mode`, under the layers, while it is shown.
  void setModeOverlay(int mode, Screen& overlay);
  // Opens a layer on top (a layer already open moves to the top); `remove` closes it wherever it is.
  void push(Screen& layer);
  void remove(Screen& layer);
  bool isOpen(const Screen& layer) const;
  // Any layer is open over the mode's screen.
  bool layerOpen() const { return !layers_.empty(); }

  // The top layer, else the current mode's overlay while shown, else the screen of the current mode;
  // nullptr for a mode without a screen (the picture scroll, for one: it ignores input).
  Screen* top() const;
  Screen* modeScreen() const;
  // The current mode's overlay while it is shown, else nullptr.
  Screen* modeOverlay() const;
  // No layer covers the current mode's screen (its overlay may stand over it).
  bool modeOnTop() const { return layers_.empty() && modeScreen() != nullptr; }

  // Routes a pointer, wheel or key event to the top screen; `key` returns whether it was taken.
  void mouseDown(platform::MouseButton button, int x, int y) const;
  void mouseUp(platform::MouseButton button, int x, int y) const;
  void mouseMove(int x, int y) const;
  void wheel(int delta) const;
  bool key(platform::Key key) const;

  // Ticks every screen that wants it, bottom to top; the length the top-most of them asked for, or 0.
  uint32_t tick() const;
  void timer() const;
  // The mode's screen, then the layers, draw the window; true when any of them drew.
  bool repaint(graphics::Surface& window) const;

  // The policy questions over every screen on the stack.
  bool gameCovered() const;
  bool playModesBlocked() const;
  bool menuBarBlocked() const;

 private:
  std::vector<Screen*> screens() const;  // bottom to top
  struct OnTop {
    const Screen* top;
    const Screen* uncoveredMode;
    bool holds(const Screen* screen) const { return screen == top || screen == uncoveredMode; }
  };
  OnTop onTop() const;

  const int& screenMode_;
  std::array<Screen*, kScreenModes> modeScreens_{};
  std::array<Screen*, kScreenModes> modeOverlays_{};
  std::vector<Screen*> layers_;
};

}  // namespace tavrin::shell
