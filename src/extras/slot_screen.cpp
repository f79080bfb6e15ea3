/*
 * Draws the four slot screens and turns pointer events into drawing or a SlotAction. open keeps
 * the picture under the screen and draws. draw rebuilds the back surface from the page picture and
 * the list or icon grid read from the save directory, then copies it to the window. Hover effects
 * (the blue row, the lit icon, the dragged icon) go to the window only and are erased by copying
 * the back surface over them. press reads state_.hover as the last hover left it, so hover must
 * come first; release ends a drag begun by an edit press and hands the file work to the save
 * slots.
 */
#include "extras/slot_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "graphics/blend.h"
#include "graphics/fill.h"
#include "persist/save_slots.h"

namespace tavrin::extras {
namespace {

using platform::TextColour;

constexpr TextColour kGrey{128, 128, 128};
constexpr TextColour kBlack{0, 0, 0};
constexpr TextColour kBlue{0, 0, 255};
constexpr TextColour kWhite{255, 255, 255};

// The list: 20 rows of 19 pixels from y = 130, x 28–727.
constexpr int kListLeft = 28, kListRight = 728, kListTop = 130, kListBottom = 510, kRowPitch = 19;
constexpr int kHoverTextY = 111;  // row k's hover text is at 111 + 19k
// The page tabs in the free band under the list: tab k at 28 + 64(k − 1), 56 × 36.
constexpr int kTabLeft = 28, kTabPitch = 64, kTabWidth = 56, kTabTop = 544, kTabBottom = 580;
// The save list offers one tab fewer, which is why open resets its page 3.
constexpr int kLoadTabs = 4, kSaveTabs = 3;
// The grid: four groups of two columns by ten rows.
constexpr int kGroupPitch = 208, kColumnPitch = 105, kGridLeft = 10, kGridTop = 152, kGridRowPitch = 42;
// "sl_parts": rows of each part; colour at x 0–47 and its mask at x 48–95 for the icons.
constexpr int kLitIconRow = 144, kIconRow = 184, kButtonMaskRow = 224, kLitCopyRow = 272, kLitMoveRow = 320;
constexpr int kPartsMaskX = 48;
// The edit screen: the buttons' band, the copy and move buttons, the text strip, the waste bin.
constexpr int kButtonTop = 20, kButtonHeight = 48, kButtonWidth = 96, kCopyButtonX = 329, kMoveButtonX = 446;
constexpr int kStripLeft = 30, kStripRight = 730, kStripTop = 580, kStripHeight = 30;
constexpr int kBinLeft = 684, kBinRight = 796, kBinTop = 22, kBinBottom = 132;
// The drop point: the dragged icon's corner plus (29, 19).
constexpr int kDropOffsetX = 29, kDropOffsetY = 19;

// Two digits and a dot: slot 7 gives "07.", slot 80 "80.".
std::string slotNumber(int slot) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.", slot);
  return text;
}

void drawShadowedText(SlotScreenContext& c, graphics::Surface& target, int x, int y, std::string_view sjis) {
  // The grey copy 1 pixel to the right is the shadow; the black text is drawn over it.
  c.fonts.drawText(target, x + 1, y, sjis, text::CodePage::ShiftJis, c.font, kGrey);
  c.fonts.drawText(target, x, y, sjis, text::CodePage::ShiftJis, c.font, kBlack);
}

bool inListArea(int x, int y) { return x >= kListLeft && x < kListRight && y >= kListTop && y < kListBottom; }

// Modes 2 and 3 offer no tabs, so listItemAt finds only list rows for them.
int tabCount(int mode) { return mode == kSlotLoadList ? kLoadTabs : mode == kSlotSaveList ? kSaveTabs : 0; }

int editButtonAt(int x, int y) {
  // The buttons' hit band is y 20–67; close spans x 563–658, move 446–541 and copy 329–424, the
  // last two matching the 96-pixel buttons drawn at 446 and 329.
  if (y <= 19 || y >= 68) return 0;
  if (x > 562 && x < 659) return kEditClose;
  if (x > 445 && x < 542) return kEditMove;
  if (x > 328 && x < 425) return kEditCopy;
  return 0;
}

bool onWasteBin(int x, int y) { return x > kBinLeft && x < kBinRight && y > kBinTop && y < kBinBottom; }

void fillRect(graphics::Surface& s, int x, int y, int w, int h, graphics::FillColour colour) {
  for (int row = y; row < y + h; ++row) graphics::fillSpan(s, row, x, x + w, colour);
}

}  // namespace

int listItemAt(int mode, int x, int y) {
  // y = 149 gives (149 − 130) / 19 + 1 = row 2.
  if (inListArea(x, y)) return (y - kListTop) / kRowPitch + 1;
  if (y < kTabTop || y >= kTabBottom) return 0;
  for (int k = 1; k <= tabCount(mode); ++k) {
    const int left = kTabLeft + kTabPitch * (k - 1);
    // x = 100 falls in tab 2 (x 92–147) and yields 101.
    if (x >= left && x < left + kTabWidth) return kFirstPageTab + k - 1;
  }
  return 0;
}

int gridSlotX(int slot) {
  const int i = slot - 1;
  // Slot 23: i = 22, column 0, group 1, so x = 208 + 10 = 218; its row (22 % 20) / 2 = 1 gives y =
  // 42 + 152 = 194.
  return (i % 2) * kColumnPitch + (i / 20) * kGroupPitch + kGridLeft;
}

int gridSlotY(int slot) { return ((slot - 1) % 20 / 2) * kGridRowPitch + kGridTop; }

int gridSlotAt(int x, int y) {
  for (int g = 0; g < 4; ++g) {
    for (int col = 0; col < 2; ++col) {
      for (int r = 0; r < 10; ++r) {
        // Numbered as gridSlotX and gridSlotY lay the slots out, so a hit returns the slot whose
        // icon is drawn there.
        const int slot = g * 20 + r * 2 + col + 1;
        const int sx = gridSlotX(slot), sy = gridSlotY(slot);
        if (x >= sx && x < sx + kIconWidth && y >= sy && y < sy + kIconHeight) return slot;
      }
    }
  }
  return 0;
}

void SlotScreen::loadPictures(const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers) {
  // Loads once; releasePictures clears the flag so the next call loads again.
  if (picturesLoaded_) return;
  graphics::loadGraphic(archives, "sl_load", load_, buffers);
  graphics::loadGraphic(archives, "sl_save", save_, buffers);
  graphics::loadGraphic(archives, "sl_edit", edit_, buffers);
  graphics::loadGraphic(archives, "sl_parts", parts_, buffers);
  picturesLoaded_ = true;
}

void SlotScreen::releasePictures() {
  load_ = save_ = edit_ = parts_ = graphics::Surface();
  picturesLoaded_ = false;
}

void SlotScreen::open(SlotScreenContext& c, int mode) {
  state_.mode = mode;
  // kept_ is set before draw because mode 3 uses it as its background.
  kept_ = c.back;
  // The save list has only tabs 1–3, so a page 3 left over from the load list could not be shown
  // or left.
  if (mode == kSlotSaveList && state_.page == 3) state_.page = 0;
  state_.open = true;
  state_.dragging = false;
  state_.copyMode = false;
  draw(c);
  // Cleared after drawing, so any later hover onto a row or slot counts as a change and draws.
  state_.hover = state_.grabX = state_.grabY = state_.lastListHover = 0;
}

void SlotScreen::close(SlotScreenContext& c) {
  state_.open = false;
  state_.dragging = false;
  graphics::copySurface(c.back, kept_);
  graphics::copySurface(c.window, kept_);
  kept_ = graphics::Surface();
}

void SlotScreen::draw(SlotScreenContext& c) {
  drawBackground(c);
  // Modes 2 and 3 show the icon grid and no tabs.
  if (state_.mode == kSlotLoadList || state_.mode == kSlotSaveList) {
    drawList(c);
    drawPageTabs(c);
  } else {
    drawGrid(c);
  }
  // Every full draw ends by showing the whole back surface, which erases any hover drawn on the
  // window.
  graphics::copySurface(c.window, c.back);
}

// The page, or in mode 3 the picture under the screen; the edit screen lights its current mode's button.
void SlotScreen::drawBackground(SlotScreenContext& c) {
  const graphics::Surface* page[] = {&load_, &save_, &edit_, &kept_};
  // Index 3 is kept_, so the bare grid lies over the picture the screen opened on; the clamp sends
  // a negative mode to the load page and one above 3 to kept_.
  graphics::copySurface(c.back, *page[std::clamp(state_.mode, 0, 3)]);
  if (state_.mode != kSlotEdit) return;
  const bool copying = state_.copyMode;
  // Only the current mode's button is lit, through the shared button mask at row 224.
  graphics::blendMaskedBlock(c.back, copying ? kCopyButtonX : kMoveButtonX, kButtonTop, parts_, 0,
                             copying ? kLitCopyRow : kLitMoveRow, parts_, 0, kButtonMaskRow, kButtonWidth, kButtonHeight);
}

void SlotScreen::drawList(SlotScreenContext& c) {
  for (int i = 0; i < kSlotListRows; ++i) {
    // Page 2, row 0 is slot 41.
    const int slot = state_.page * kSlotListRows + i + 1;
    const std::string number = slotNumber(slot);
    // Descriptions are read from the save directory on every draw, so the rows follow the files as
    // they are now.
    const auto description = persist::readSlotDescription(c.directory, slot);
    const size_t index = static_cast<size_t>(i);
    state_.slotUsed[index] = description.has_value();
    // A free slot keeps its number and 38 dashes as hover text, while only the number is drawn
    // here.
    state_.slotText[index] = description ? number + *description : number + std::string(38, '-');
    drawShadowedText(c, c.back, kListLeft, kListTop + kRowPitch * i, description ? state_.slotText[index] : number);
  }
}

// tavrin's page tabs: "1"–"4" (the save list "1"–"3"), the current page lit.
void SlotScreen::drawPageTabs(SlotScreenContext& c) {
  for (int k = 1; k <= tabCount(state_.mode); ++k) {
    const int left = kTabLeft + kTabPitch * (k - 1);
    const bool current = state_.page == k - 1;
    // A one-pixel frame of grey 96, its inside filled warm for the current page and pale for the
    // others.
    fillRect(c.back, left, kTabTop, kTabWidth, kTabBottom - kTabTop, graphics::grey(96));
    fillRect(c.back, left + 1, kTabTop + 1, kTabWidth - 2, kTabBottom - kTabTop - 2,
             current ? graphics::FillColour{200, 110, 60} : graphics::FillColour{246, 238, 232});
    const std::string label(1, static_cast<char>('0' + k));
    // The digit is centred by its measured width and drawn 9 pixels below the tab's top.
    const int width = c.fonts.textWidth(c.font, label, text::CodePage::ShiftJis);
    c.fonts.drawText(c.back, left + (kTabWidth - width) / 2, kTabTop + 9, label, text::CodePage::ShiftJis, c.font,
                     current ? kWhite : kBlack);
  }
}

void SlotScreen::drawGrid(SlotScreenContext& c) {
  for (int slot = 1; slot <= kSlotGridSlots; ++slot) {
    const auto description = persist::readSlotDescription(c.directory, slot);
    const size_t index = static_cast<size_t>(slot - 1);
    state_.slotUsed[index] = description.has_value();
    // Free grid slots get no text and no icon, and slotUsed keeps editHover from lighting them.
    state_.slotText[index] = description ? slotNumber(slot) + *description : std::string();
    if (!description) continue;
    // The icon's colour is at x 0 and its mask at x 48 of row 184.
    graphics::blendMaskedBlock(c.back, gridSlotX(slot), gridSlotY(slot), parts_, 0, kIconRow, parts_, kPartsMaskX,
                               kIconRow, kIconWidth, kIconHeight);
  }
}

void SlotScreen::hover(SlotScreenContext& c, int x, int y) {
  if (state_.mode == kSlotEdit) {
    // During a drag the pointer only moves the icon; no hover is tracked until release.
    if (state_.dragging) dragTo(c, x, y);
    else editHover(c, x, y);
    return;
  }
  listHover(c, x, y);
}

// The row under the pointer in blue, straight into the window (the grid alone tracks it, drawing nothing).
void SlotScreen::listHover(SlotScreenContext& c, int x, int y) {
  const int k = listItemAt(state_.mode, x, y);
  // Only a change is drawn: the window is reset from the back surface, erasing the previous blue
  // row, before the new one goes on.
  if (k != state_.lastListHover) {
    graphics::copySurface(c.window, c.back);
    state_.lastListHover = k;
    if (k >= 1 && k <= kSlotListRows && state_.mode != kSlotGrid) {
      // 111 + 19k is the row's own y, 130 + 19(k − 1), so the blue text covers the black one; a
      // free row shows its dashed text.
      c.fonts.drawText(c.window, kListLeft, kHoverTextY + kRowPitch * k, state_.slotText[static_cast<size_t>(k - 1)],
                       text::CodePage::ShiftJis, c.font, kBlue);
    }
  }
  state_.hover = k;
}

SlotAction SlotScreen::press(SlotScreenContext& c, platform::MouseButton button, int x, int y) {
  // A right press closes any mode, wherever it lands.
  if (button == platform::MouseButton::Right) return {SlotAction::Close, 0};
  if (button != platform::MouseButton::Left) return {};
  if (state_.mode == kSlotEdit) return editPress(c, x, y);
  // The grid alone answers no left press.
  if (state_.mode == kSlotGrid) return {};
  return listPress(c, x, y);
}

SlotAction SlotScreen::listPress(SlotScreenContext& c, int x, int y) {
  // The press acts on the item from the last hover, not on x and y.
  const int k = state_.hover;
  if (k >= kFirstPageTab && k < kFirstPageTab + tabCount(state_.mode)) {
    state_.page = k - kFirstPageTab;
    // Resetting lastListHover makes the next hover draw its blue row on the new page.
    state_.lastListHover = 0;
    draw(c);
    return {};
  }
  if (k < 1 || k > kSlotListRows) return {};
  const int slot = state_.page * kSlotListRows + k;
  const bool used = state_.slotUsed[static_cast<size_t>(k - 1)];
  // A load press on a free row does nothing; a save asks first only when the slot is used.
  if (state_.mode == kSlotLoadList) return used ? SlotAction{SlotAction::CloseAndLoad, slot} : SlotAction{};
  return {used ? SlotAction::AskOverwrite : SlotAction::CloseAndSave, slot};
}

// Hover on the edit screen: the strip and the last lit icon restored, a used slot lit with its text.
void SlotScreen::editHover(SlotScreenContext& c, int x, int y) {
  int item = gridSlotAt(x, y);
  if (item == 0) item = editButtonAt(x, y);
  // Free slots count as nothing, so only used saves light up and can be dragged.
  if (item >= 1 && item <= kSlotGridSlots && !state_.slotUsed[static_cast<size_t>(item - 1)]) item = 0;
  if (item == state_.hover) return;
  // The text strip and the previously lit icon are restored from the back surface, which holds the
  // unlit grid.
  graphics::copyRect(c.window, kStripLeft, kStripTop, c.back, kStripLeft, kStripTop, kStripRight - kStripLeft, kStripHeight);
  const int previous = state_.hover;
  if (previous >= 1 && previous <= kSlotGridSlots) {
    graphics::copyRect(c.window, gridSlotX(previous), gridSlotY(previous), c.back, gridSlotX(previous),
                       gridSlotY(previous), kIconWidth, kIconHeight);
  }
  state_.hover = item;
  if (item < 1 || item > kSlotGridSlots) return;
  const int sx = gridSlotX(item), sy = gridSlotY(item);
  drawLitIcon(c.window, c.back, sx, sy);
  drawShadowedText(c, c.window, kStripLeft, kStripTop, state_.slotText[static_cast<size_t>(item - 1)]);
  // The pointer's offset inside the icon, used by dragTo and release.
  state_.grabX = x - sx;
  state_.grabY = y - sy;
}

// The lit icon blended over `under` at (x, y), drawn on `target`.
void SlotScreen::drawLitIcon(graphics::Surface& target, const graphics::Surface& under, int x, int y) const {
  // The icon area is first copied from `under`, so the lit icon never blends over an earlier lit
  // one.
  graphics::copyRect(target, x, y, under, x, y, kIconWidth, kIconHeight);
  graphics::blendMaskedBlock(target, x, y, parts_, 0, kLitIconRow, parts_, kPartsMaskX, kLitIconRow, kIconWidth,
                             kIconHeight);
}

SlotAction SlotScreen::editPress(SlotScreenContext& c, int x, int y) {
  switch (state_.hover) {
    case kEditClose: return {SlotAction::Close, 0};
    case kEditMove:
    case kEditCopy:
      // Pressing the button of the current mode changes nothing; the other button toggles the mode
      // and redraws so that it lights.
      if (state_.copyMode != (state_.hover == kEditCopy)) {
        state_.copyMode = !state_.copyMode;
        draw(c);
      }
      return {};
    default: break;
  }
  // Only a hovered used slot starts a drag; its lit icon was last drawn at the slot's corner.
  if (state_.hover >= 1 && state_.hover <= kSlotGridSlots) {
    state_.dragging = true;
    state_.dragSource = state_.hover;
    state_.lastX = gridSlotX(state_.hover);
    state_.lastY = gridSlotY(state_.hover);
  }
  return {};
}

// The icon follows the pointer; the area it left is restored, as one rectangle when the two overlap.
void SlotScreen::dragTo(SlotScreenContext& c, int x, int y) {
  const int nx = x - state_.grabX, ny = y - state_.grabY;
  const int ox = state_.lastX, oy = state_.lastY;
  // When the old and new positions overlap, their bounding box is restored: old (100, 100) and new
  // (110, 95) give one 58 × 45 rectangle from (100, 95).
  if (std::abs(nx - ox) < kIconWidth && std::abs(ny - oy) < kIconHeight) {
    const int left = std::min(nx, ox), top = std::min(ny, oy);
    graphics::copyRect(c.window, left, top, c.back, left, top, kIconWidth + std::abs(nx - ox),
                       kIconHeight + std::abs(ny - oy));
  } else {
    graphics::copyRect(c.window, ox, oy, c.back, ox, oy, kIconWidth, kIconHeight);
  }
  // The dragged icon exists only on the window; the back surface still shows it at its slot.
  drawLitIcon(c.window, c.back, nx, ny);
  state_.lastX = nx;
  state_.lastY = ny;
}

void SlotScreen::release(SlotScreenContext& c, int x, int y) {
  if (!state_.dragging) return;
  // The drop point is the icon's corner plus (29, 19): grabbed at (10, 10) and released at (300,
  // 200), the corner is (290, 190) and the test runs at (319, 209).
  drop(c, x - state_.grabX + kDropOffsetX, y - state_.grabY + kDropOffsetY);
  state_.dragging = false;
  // hover 0 lets the next editHover relight whatever is under the pointer, and the window copy
  // erases the dragged icon.
  state_.hover = 0;
  graphics::copySurface(c.window, c.back);
}

// Move (a swap onto a used slot), copy (only onto a free one), or the waste bin; redrawn from what exists.
void SlotScreen::drop(SlotScreenContext& c, int x, int y) {
  const int source = state_.dragSource;
  // A drop off every slot and off the bin leaves the files alone; the icon reappears at its slot
  // from the back surface.
  if (const int target = gridSlotAt(x, y)) {
    const auto error = state_.copyMode ? persist::copySlot(c.directory, source, target)
                                       : persist::moveSlot(c.directory, source, target);
    // A failed operation is reported, and the grid is still redrawn from the files.
    if (error) c.reportError(*error);
    draw(c);
  }
  if (onWasteBin(x, y)) {
    if (const auto error = persist::deleteSlot(c.directory, source)) c.reportError(*error);
    draw(c);
  }
}

std::vector<SlotEntry> SlotScreen::entries() const {
  std::vector<SlotEntry> out;
  // A closed screen reports no entries.
  if (!state_.open) return out;
  const bool list = state_.mode == kSlotLoadList || state_.mode == kSlotSaveList;
  const int count = list ? kSlotListRows : kSlotGridSlots;
  for (int i = 0; i < count; ++i) {
    const size_t index = static_cast<size_t>(i);
    // List rows carry their page-based slot numbers; the edit screen and the grid report all 80
    // slots as last read.
    out.push_back({list ? state_.page * kSlotListRows + i + 1 : i + 1, state_.slotUsed[index], state_.slotText[index]});
  }
  return out;
}

}  // namespace tavrin::extras
