#pragma once
// The slot screen: the load list (mode 0), the save list (mode 1), the edit screen (mode 2), on which the
// player moves, copies and deletes saves by dragging their icons, and the icon grid alone (mode 3). It
// draws itself on the back surface and the window and hit-tests the pointer; what a press asks of the
// game (load, save, the overwrite question, closing) it returns, and the file work goes to the save slots.
#include <array>
#include <functional>
#include <string>

#include "base/surface.h"
#include "graphics/picture_loader.h"
#include "persist/global_data.h"
#include "platform/font_service.h"
#include "platform/host.h"
#include "resources/archive.h"

namespace tavrin::extras {

enum SlotMode : int { kSlotLoadList = 0, kSlotSaveList = 1, kSlotEdit = 2, kSlotGrid = 3 };

inline constexpr int kSlotListRows = 20;
inline constexpr int kSlotGridSlots = 80;
inline constexpr int kSlotFontHeight = 18;
// Hover values beyond the slots: the edit buttons and the page tabs (selection values 100–103).
inline constexpr int kEditClose = 110, kEditMove = 111, kEditCopy = 112;
inline constexpr int kFirstPageTab = 100;
inline constexpr int kIconWidth = 48, kIconHeight = 40;

// What the screen draws on and with, handed over for each call.
struct SlotScreenContext {
  graphics::Surface& back;
  graphics::Surface& window;
  platform::FontService& fonts;
  platform::FontId font = platform::kNoFont;  // the main text face at height 18
  const persist::SaveDirectory& directory;
  std::function<void(const std::string&)> reportError;  // a file operation failed: "PATH: REASON"
};

// What a press asks of the game.
struct SlotAction {
  enum Kind { None, Close, CloseAndLoad, CloseAndSave, AskOverwrite } kind = None;
  int slot = 0;
};

struct SlotScreenState {
  bool open = false;
  int mode = kSlotLoadList;
  int page = 0;  // pages of 20 slots
  int hover = 0;
  int lastListHover = 0;
  std::array<bool, kSlotGridSlots> slotUsed{};
  std::array<std::string, kSlotGridSlots> slotText;  // Shift-JIS
  bool dragging = false;
  int grabX = 0, grabY = 0;  // the pointer inside the icon being dragged
  int lastX = 0, lastY = 0;  // where the dragged icon was drawn last
  int dragSource = 0;        // the slot being dragged
  bool copyMode = false;
};

// One row or slot as last drawn: the list's 20 rows or the grid's 80 slots.
struct SlotEntry {
  int slot = 0;
  bool used = false;
  std::string text;  // Shift-JIS
};

class SlotScreen {
 public:
  // The four page pictures by name; kept until releasePictures.
  void loadPictures(const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers);
  void releasePictures();
  bool picturesLoaded() const { return picturesLoaded_; }

  // Steps 1–5 of opening but the menu bar and the input routing: keeps the back surface to restore,
  // resets a save list's page 3 to 0, draws and shows the screen.
  void open(SlotScreenContext& c, int mode);
  // Puts the kept picture back on the back surface and the window.
  void close(SlotScreenContext& c);
  // Draws the whole screen on the back surface and shows it in the window.
  void draw(SlotScreenContext& c);

  void hover(SlotScreenContext& c, int x, int y);
  SlotAction press(SlotScreenContext& c, platform::MouseButton button, int x, int y);
  void release(SlotScreenContext& c, int x, int y);

  const SlotScreenState& state() const { return state_; }
  std::vector<SlotEntry> entries() const;

 private:
  void drawBackground(SlotScreenContext& c);
  void drawList(SlotScreenContext& c);
  void drawPageTabs(SlotScreenContext& c);
  void drawGrid(SlotScreenContext& c);
  void listHover(SlotScreenContext& c, int x, int y);
  SlotAction listPress(SlotScreenContext& c, int x, int y);
  void editHover(SlotScreenContext& c, int x, int y);
  SlotAction editPress(SlotScreenContext& c, int x, int y);
  void dragTo(SlotScreenContext& c, int x, int y);
  void drop(SlotScreenContext& c, int x, int y);
  void drawLitIcon(graphics::Surface& target, const graphics::Surface& under, int x, int y) const;

  SlotScreenState state_;
  graphics::Surface load_, save_, edit_, parts_;
  graphics::Surface kept_;  // the picture under the screen, put back on closing
  bool picturesLoaded_ = false;
};

// The list's hit test: row 1–20 for 28 ≤ x < 728, 130 ≤ y < 510; a page tab 100 + k − 1 for the tabs the
// mode offers (1–4 on the load list, 1–3 on the save list); else 0.
int listItemAt(int mode, int x, int y);
// The grid slot (1–80) whose 48 × 40 icon holds (x, y), first in group, column, row order; else 0.
int gridSlotAt(int x, int y);
// The top-left corner of grid slot s (1–80).
int gridSlotX(int slot);
int gridSlotY(int slot);

}  // namespace tavrin::extras
