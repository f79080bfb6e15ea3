#pragma once
// The selection tree: a cascading menu of buttons over the scene. Column 0 shows the top entries of a
// tree; hovering a branch opens its sub-entries in the column to its right, hovering a leaf lights it. An
// entry shows only while its T bit is set. This unit keeps the state and draws the buttons onto the back
// surface and the window; the shell waits as for a choice (kind 6) and calls the leaf's script.
#include <array>
#include <cstdint>
#include <string>

#include "base/surface.h"
#include "platform/font_service.h"
#include "script/variables.h"
#include "text/tree_definitions.h"

namespace tavrin::extras {

inline constexpr std::string_view kTreeButtons = "sys_st";
inline constexpr int kTreeSlots = 15;
inline constexpr int kTreeColumns = text::kMaxTreeDepth + 1;
inline constexpr int kTreeButtonWidth = 136, kTreeButtonHeight = 30;
inline constexpr int kTreeLeft = 20, kTreeTop = 20;
inline constexpr int kTreeFontSize = 16;  // points, in the main text font
inline constexpr int kTreeTextX = 22, kTreeTextY = 4;  // the white text; its black shadow is 2 pixels right and down

// The button pictures: "sys_st" (136 × 120) and the dark mask, its first mask halved.
struct TreeButtons {
  graphics::Surface sheet;
  graphics::Surface darkMask;  // 136 × 30
};
void prepareTreeButtons(TreeButtons& buttons);

enum class TreeStyle { Normal = 0, Lit = 1, Dark = 2 };

struct TreeState {
  bool open = false;
  int tree = 0;
  int column = 0;
  std::array<std::array<int, kTreeSlots>, kTreeColumns> slots{};  // entry index per slot, −1 empty
  std::array<int, kTreeColumns> firstEntry{};  // where each drawn column's entries start
  int columnsDrawn = 0;                        // columns 0 … columnsDrawn − 1 are on the screen
  bool childrenShown = false;
  int lastHovered = 0;  // entry index + 1
  std::string hoveredTarget;
};

// What the tree draws on and with.
struct TreeCanvas {
  const text::TreeDefinition& tree;
  const script::VariableTable& vars;
  const TreeButtons& buttons;
  const graphics::Surface& scene;  // what a restored area shows
  graphics::Surface& back;
  graphics::Surface& window;
  platform::FontService* fonts = nullptr;  // no text without it
  platform::FontId font = platform::kNoFont;
};

// showTree: column 0 from entry 0 without a highlight. The caller checked the tree number (0–4).
void openTree(TreeState& state, TreeCanvas& canvas, int tree);
// drawColumn: the visible entries of depth c from `first` (up to the first shallower entry, at most 15),
// slot `highlight` (−1 none) lit, or as the open branch with the others dark.
void drawColumn(TreeState& state, TreeCanvas& canvas, int first, int c, int highlight, bool openBranch);
// Pointer moves; true when something was drawn (the window must be shown).
bool treeHover(TreeState& state, TreeCanvas& canvas, int x, int y);
// Puts the scene back over every column right of column c (all of them for c = −1).
void restoreColumnsRightOf(TreeState& state, TreeCanvas& canvas, int c);

}  // namespace tavrin::extras
