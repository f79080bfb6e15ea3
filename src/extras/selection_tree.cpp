/*
 * Draws and tracks a cascading button menu. openTree resets the state and draws column 0.
 * drawColumn fills one column's slots with the visible entries of that depth and paints each
 * button into both the back surface and the window, from the scene, the button sheet and the
 * label. treeHover moves the focus: hovering a slot of the focused column opens a branch's
 * children or lights a leaf, and moving left wipes the columns to the right. The slots in
 * TreeState map screen rows back to entries, so every hit test relies on drawColumn having filled
 * them.
 */
#include "extras/selection_tree.h"

#include <algorithm>

#include "graphics/sheet_blend.h"

namespace tavrin::extras {
namespace {

// Rows of the 136 × 120 sheet: the normal colour at row 0 with its mask at 30, and the lit colour
// at 60 with its mask at 90.
constexpr int kLitRow = 60, kMaskRow = 30, kLitMaskRow = 90;
constexpr int kShadow = 2;
constexpr platform::TextColour kBlack{0, 0, 0};
constexpr platform::TextColour kWhite{255, 255, 255};
constexpr int kColumnBottom = kTreeTop + kTreeSlots * kTreeButtonHeight;  // 470

int columnX(int c) { return c * kTreeButtonWidth + kTreeLeft; }

// An entry shows only while the T bit named by its entryBits index is set; drawColumn skips a
// hidden one without leaving an empty slot.
bool visible(const TreeCanvas& canvas, int entry) {
  return canvas.vars.t.get(canvas.tree.entryBits[static_cast<size_t>(entry)]);
}

void drawButton(TreeCanvas& canvas, int entry, int c, int s, TreeStyle style) {
  const int x = columnX(c), y = kTreeTop + s * kTreeButtonHeight;
  // Each button starts from the scene under it, so redrawing a slot in another style never blends
  // over its previous look.
  graphics::Surface scratch(kTreeButtonWidth, kTreeButtonHeight);
  graphics::copyRect(scratch, 0, 0, canvas.scene, x, y, kTreeButtonWidth, kTreeButtonHeight);
  const graphics::Surface& sheet = canvas.buttons.sheet;
  const graphics::SheetPart part{0, style == TreeStyle::Lit ? kLitRow : 0, 0,
                                 style == TreeStyle::Lit ? kLitMaskRow : kMaskRow, kTreeButtonWidth, kTreeButtonHeight};
  // Dark blends the normal colour row through the halved mask made by prepareTreeButtons; Normal
  // and Lit use the sheet's own mask rows.
  if (style == TreeStyle::Dark) {
    graphics::blendSheetPart(scratch, 0, 0, sheet, canvas.buttons.darkMask, {0, 0, 0, 0, kTreeButtonWidth, kTreeButtonHeight});
  } else {
    graphics::blendSheetPart(scratch, 0, 0, sheet, sheet, part);
  }
  if (canvas.fonts) {
    const std::string& label = canvas.tree.entryTexts[static_cast<size_t>(entry)];
    // The black shadow goes first, 2 pixels right and down, and the white label is drawn over it.
    canvas.fonts->drawText(scratch, kTreeTextX + kShadow, kTreeTextY + kShadow, label, text::CodePage::ShiftJis,
                           canvas.font, kBlack);
    canvas.fonts->drawText(scratch, kTreeTextX, kTreeTextY, label, text::CodePage::ShiftJis, canvas.font, kWhite);
  }
  // Both targets get the button, so the window shows it without a full copy of the back surface.
  graphics::copySurface(canvas.back, scratch, x, y);
  graphics::copySurface(canvas.window, scratch, x, y);
}

// An open branch shows its own slot normal and its siblings dark; otherwise only the highlighted
// slot is lit. With highlight −1 no slot matches, so all are Normal (or all Dark).
TreeStyle styleOf(int s, int highlight, bool openBranch) {
  if (openBranch) return s == highlight ? TreeStyle::Normal : TreeStyle::Dark;
  return s == highlight ? TreeStyle::Lit : TreeStyle::Normal;
}

// −1 for a column or slot outside the grid, as for an empty slot.
int slotEntry(const TreeState& state, int c, int s) {
  if (c < 0 || c >= kTreeColumns || s < 0 || s >= kTreeSlots) return -1;
  return state.slots[static_cast<size_t>(c)][static_cast<size_t>(s)];
}

// Hover step 1: the pointer is on slot s of the current column.
bool hoverEntry(TreeState& state, TreeCanvas& canvas, int s) {
  const int c = state.column, e = slotEntry(state, c, s);
  // lastHovered holds entry + 1 so that 0 means none; hovering the same entry again draws nothing.
  if (e < 0 || e + 1 == state.lastHovered) return false;
  restoreColumnsRightOf(state, canvas, c);
  state.hoveredTarget = canvas.tree.entryTargets[static_cast<size_t>(e)];
  const int first = state.firstEntry[static_cast<size_t>(c)];
  // An empty target marks a branch: its children follow it in the definition, so their column
  // starts at e + 1.
  if (state.hoveredTarget.empty()) {
    if (c + 1 < kTreeColumns) drawColumn(state, canvas, e + 1, c + 1, -1, false);
    drawColumn(state, canvas, first, c, s, true);
    state.childrenShown = true;
  } else {
    drawColumn(state, canvas, first, c, s, false);
    state.childrenShown = false;
  }
  state.lastHovered = e + 1;
  return true;
}

}  // namespace

void prepareTreeButtons(TreeButtons& buttons) {
  buttons.darkMask = graphics::Surface(kTreeButtonWidth, kTreeButtonHeight);
  graphics::copyRect(buttons.darkMask, 0, 0, buttons.sheet, 0, kMaskRow, kTreeButtonWidth, kTreeButtonHeight);
  for (uint8_t& b : buttons.darkMask.pixels) b /= 2;
}

void openTree(TreeState& state, TreeCanvas& canvas, int tree) {
  // The full reset empties every slot, focuses column 0 and sets columnsDrawn to 0 before the
  // first column is drawn.
  state = TreeState{};
  state.open = true;
  state.tree = tree;
  drawColumn(state, canvas, 0, 0, -1, false);
}

void drawColumn(TreeState& state, TreeCanvas& canvas, int first, int c, int highlight, bool openBranch) {
  if (c < 0 || c >= kTreeColumns) return;
  auto& slots = state.slots[static_cast<size_t>(c)];
  slots.fill(-1);
  state.firstEntry[static_cast<size_t>(c)] = first;
  state.columnsDrawn = std::max(state.columnsDrawn, c + 1);
  const text::TreeDefinition& t = canvas.tree;
  int s = 0;
  // Walks on from first: a shallower entry ends the branch, while deeper and hidden entries are
  // skipped. With depths 0, 1, 2, 1, 0 and first = 1, c = 1, entries 1 and 3 fill slots 0 and 1,
  // and entry 4 stops the walk.
  for (int j = first; j >= 0 && static_cast<size_t>(j) < t.size() && s < kTreeSlots; ++j) {
    const int depth = t.entryDepths[static_cast<size_t>(j)];
    if (depth < c) break;
    if (depth != c || !visible(canvas, j)) continue;
    slots[static_cast<size_t>(s)] = j;
    drawButton(canvas, j, c, s, styleOf(s, highlight, openBranch));
    ++s;
  }
}

void restoreColumnsRightOf(TreeState& state, TreeCanvas& canvas, int c) {
  // The wiped band runs from column c's right edge to the right edge of the last drawn column: c =
  // 0 with columnsDrawn = 2 gives x = 156 and w = 292 − 156 = 136.
  const int x = c < 0 ? kTreeLeft : columnX(c) + kTreeButtonWidth;
  const int w = columnX(state.columnsDrawn) - x;
  if (w > 0) {
    for (graphics::Surface* target : {&canvas.back, &canvas.window}) {
      graphics::copyRect(*target, x, kTreeTop, canvas.scene, x, kTreeTop, w, kColumnBottom - kTreeTop);
    }
  }
  for (int k = c + 1; k < state.columnsDrawn; ++k) state.slots[static_cast<size_t>(k)].fill(-1);
  // For c = −1 this leaves no column drawn.
  state.columnsDrawn = std::max(0, std::min(state.columnsDrawn, c + 1));
}

bool treeHover(TreeState& state, TreeCanvas& canvas, int x, int y) {
  const int c = state.column;
  const int left = columnX(c);
  // The edges are exclusive: a slot is hit only strictly inside the column and strictly between
  // rows 20 and 470.
  if (left < x && x < left + kTreeButtonWidth) {
    if (kTreeTop < y && y < kColumnBottom) return hoverEntry(state, canvas, (y - kTreeTop) / kTreeButtonHeight);
    return false;
  }
  // With children shown, moving into the next column passes the focus there without drawing, once
  // the slot for the pointer's row is filled; the child column is already on the screen.
  if (state.childrenShown && left + kTreeButtonWidth < x && x < left + 2 * kTreeButtonWidth && y >= kTreeTop + 1 &&
      y <= kColumnBottom - 1) {
    if (slotEntry(state, c, (y - kTreeTop) / kTreeButtonHeight) >= 0 && c + 1 < kTreeColumns) state.column = c + 1;
    return false;
  }
  // Moving into the column to the left wipes this column and all right of it and gives the focus
  // back, which needs the window shown.
  if (c > 0 && left - kTreeButtonWidth < x && x < left) {
    restoreColumnsRightOf(state, canvas, c);
    state.column = c - 1;
    return true;
  }
  return false;
}

}  // namespace tavrin::extras
