#pragma once
// The quick-button column beside the text window: seven slots (skip, automatic advance, the backlog and
// four without a button), drawn from the picture "sys_qbtn" over the window panel, and the automatic
// advance's speed gauge in their place while it runs. The states live in the system variables S060–S066
// (slot s in S(059 + s)): 0 normal, 1 on, 2 hovered.
#include <array>
#include <cstdint>

#include "base/surface.h"

namespace tavrin::text {

inline constexpr int kQuickSlots = 7;
inline constexpr int kQuickColumnX = 746;       // on the screen; the column's top is windowY + 48
inline constexpr int kQuickColumnTop = 48;
inline constexpr int kQuickPanelX = 734;        // the same place inside the composed panel
inline constexpr int kQuickColumnWidth = 24;
inline constexpr int kQuickColumnHeight = 110;
inline constexpr int kQuickCornerSlot = 8;      // the corner menu area, consumed by a click
inline constexpr int kQuickFirstStateVariable = 59;  // slot s's state is S(59 + s)

enum QuickButtonState : int { kQuickNormal = 0, kQuickOn = 1, kQuickHovered = 2 };
enum QuickSlot : int { kQuickSkip = 1, kQuickAuto = 2, kQuickHide = 3, kQuickLoad = 5, kQuickBacklog = 6 };

struct QuickButtonRect {
  int left, top, right, bottom;  // relative to the column; left −99 for a slot without a button
};
extern const std::array<QuickButtonRect, kQuickSlots> kQuickButtonTable;

// The slot (1–7) whose rectangle holds the screen point (x, y), the first in table order; 0 for none.
int quickButtonAt(int x, int y, int windowY);
// The corner menu area: 2 < x < 141 and 2 < y < 52.
bool inQuickCorner(int x, int y);

struct QuickColumnInputs {
  std::array<int32_t, kQuickSlots> states{};  // slots 1–7
  int32_t autoSpeed = 0;                      // S026
};

// "sys_qbtn" (at least 184 × 110): columns 0–23 the strong mask, 24–47 the gauge's mask, 40–63 the normal
// buttons, 64–87 and 104–127 the gauge's two colours, 80–103 the hovered buttons, 120–143 the buttons
// that are on, 160–183 the faint mask.
class QuickButtons {
 public:
  graphics::Surface& picture() { return picture_; }
  bool drawable() const;
  // Composes the column over `background` (24 × 110): the gauge while automatic advance runs (rows
  // r ≤ 11·(speed − 1) in the first colour), otherwise the buttons in their states under the strong mask
  // when any state is set, else the faint one. False (nothing composed) without a usable picture.
  bool compose(const QuickColumnInputs& inputs, const graphics::Surface& background);
  const graphics::Surface& column() const { return column_; }
  int hover = 0;  // the slot under the pointer at the last hover: 0, 1–7 or 8

 private:
  graphics::Surface picture_;
  graphics::Surface work_{kQuickColumnWidth, kQuickColumnHeight};
  graphics::Surface column_{kQuickColumnWidth, kQuickColumnHeight};
};

}  // namespace tavrin::text
