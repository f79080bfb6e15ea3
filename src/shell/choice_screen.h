#pragma once
// The choice display: the list of `select` (window or novel layout), the areas of `clickmap` and the
// selection tree while they wait for the player. It stands over the game screen while a choice is
// shown and takes the pointer; the game screen under it keeps ticking. The choices themselves (the
// entries, the hit-testing, the decision record) are text/choices' plain state and rules.
#include "base/surface.h"
#include "shell/screen.h"

namespace tavrin {
namespace audio { class SoundSystem; }
namespace graphics { struct SurfaceSet; }
namespace text { struct GlyphRenderer; }
}  // namespace tavrin

namespace tavrin::shell {

struct ShellState;
struct GameState;
struct PlayState;
struct ChoiceSurfaces;
class TreeMenu;

// The list choice's geometry, for moving the pointer onto its entries with the arrow keys.
struct ChoiceList {
  int kind = 0;     // text::ChoiceKind
  int count = 0;    // entries
  int hovered = 0;  // 1-based, 0 none
  int listLeft = 0, listTop = 0, plateWidth = 0;
};

// The entry (0-based) that Up or Down puts the pointer on: the one before or after the hovered one,
// the first or the last when none is hovered.
int choiceTargetIndex(const ChoiceList& list, bool up);

// The game screen's rules the choice display shares, and the engine's services it asks for.
class ChoiceScreenServices {
 public:
  // The speed gauge and the novel layout's dead strip; true when the click was taken.
  virtual bool windowLayoutClick(int x, int y) = 0;
  virtual void quickButtonHover(int x, int y) = 0;
  virtual void toggleWindowHidden() = 0;
  virtual void clearPage() = 0;
  virtual void buildBackSurface() = 0;
  // Takes up a close refused while the chosen band blinked.
  virtual void askDeferredClose() = 0;
  virtual bool closed() const = 0;

 protected:
  ~ChoiceScreenServices() = default;
};

// What the choice display works on.
struct ChoiceScreenEnv {
  ChoiceScreenServices& services;
  platform::Host& host;
  ShellState& shell;
  GameState& game;
  PlayState& play;
  graphics::SurfaceSet& surfaces;
  ChoiceSurfaces& choiceSurfaces;
  const text::GlyphRenderer& glyphs;
  audio::SoundSystem& sound;
  TreeMenu& treeMenu;
  Screen& gameScreen;  // the wheel and Backspace keep their meaning there
};

class ChoiceScreen final : public Screen {
 public:
  explicit ChoiceScreen(ChoiceScreenEnv env) : env_(env) {}

  bool shown() const override;
  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override;
  void wheel(int delta) override { env_.gameScreen.wheel(delta); }
  bool key(platform::Key key) override { return env_.gameScreen.key(key); }
  // While decisions are replayed, the next recorded one is taken by itself.
  void timer() override;

  // The pointer moved over, or pressed on, a list, a click map or the selection tree.
  void hover(int x, int y);
  void click();
  // Up or Down: the pointer onto the previous or next entry of a list in the window layout.
  void movePointer(bool up);
  ChoiceList list() const;

 private:
  void showHover(int previous);
  void redrawListBands(int previous);
  void drawNovelList();
  void showMapHover(int previous);
  void blinkChosenBand(int index);
  void finish(int index);

  ChoiceScreenEnv env_;
};

}  // namespace tavrin::shell
