#pragma once
// Screens and overlays that take the player's input while they are open. The input routing asks
// `Overlays::owner` who owns an event and hands it over; each screen registers itself here when it
// is built: the system menu, the backlog and the slot screen open and close as layers over the game
// screen, the other screens own the input while `screenMode` has their number.
#include <array>

#include "platform/host.h"

namespace tavrin::shell {

class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual void mouseDown(platform::MouseButton button, int x, int y) = 0;
  virtual void mouseUp(platform::MouseButton button, int x, int y) {}
  virtual void mouseMove(int x, int y) {}  // the hover
  virtual void wheel(int delta) {}
  // The character keys the routing passes on (Backspace to the backlog).
  virtual void characterKey(platform::Key key) {}
};

// The layers over the game screen, in the order in which they take input.
enum class OverlayLayer { SystemMenu, Backlog, SlotScreen };

struct InputOwner {
  enum class Kind { Game, SystemMenu, Backlog, SlotScreen, Screen };
  Kind kind = Kind::Game;
  // The screen or layer; nullptr for the game screen and for a screen mode that ignores input
  // (the picture scroll, for one).
  Overlay* overlay = nullptr;
};

class Overlays {
 public:
  static constexpr int kScreenModes = 10;

  void open(OverlayLayer layer, Overlay& overlay) { layers_[static_cast<size_t>(layer)] = &overlay; }
  void close(OverlayLayer layer) { layers_[static_cast<size_t>(layer)] = nullptr; }
  bool isOpen(OverlayLayer layer) const { return layers_[static_cast<size_t>(layer)] != nullptr; }
  // `screen` owns the input while `screenMode` (1 … 9) is set.
  void registerScreen(int screenMode, Overlay& screen);
  // The first open layer (system menu, backlog, slot screen), else the screen of a non-zero
  // `screenMode`, else the game screen.
  InputOwner owner(int screenMode) const;

 private:
  std::array<Overlay*, 3> layers_{};
  std::array<Overlay*, kScreenModes> screens_{};
};

}  // namespace tavrin::shell
