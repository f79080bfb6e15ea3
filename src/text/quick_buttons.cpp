/*
 * Hit-tests the quick-button column and draws it. quickButtonAt converts a screen point into
 * column coordinates and searches kQuickButtonTable. compose builds column_ from a background and
 * the picture filled in through picture(). It draws either the automatic-advance gauge or the
 * buttons in their states, and uses work_ as scratch.
 */
#include "text/quick_buttons.h"

#include <algorithm>

#include "graphics/blend.h"

namespace tavrin::text {
namespace {

// Slots with this value have no button: quickButtonAt skips them and compose never draws them.
constexpr int kNone = -99;
constexpr int kStrongMaskX = 0, kGaugeMaskX = 24, kNormalX = 40, kGaugeFirstX = 64, kHoveredX = 80,
              kGaugeSecondX = 104, kOnX = 120, kFaintMaskX = 160;
constexpr int kGaugeStep = 11;
constexpr int kPictureWidth = 184;
// All four bounds are exclusive.
constexpr int kCornerLeft = 2, kCornerRight = 141, kCornerTop = 2, kCornerBottom = 52;

}  // namespace

const std::array<QuickButtonRect, kQuickSlots> kQuickButtonTable = {{
    {0, 76, 24, 104},                   // 1 skip
    {0, 35, 24, 70},                    // 2 automatic advance
    {kNone, kNone, kNone, kNone},       // 3 hide the window
    {kNone, kNone, kNone, kNone},       // 4
    {kNone, kNone, kNone, kNone},       // 5 quick load
    {0, 0, 24, 47},                     // 6 backlog
    {kNone, kNone, kNone, kNone},       // 7
}};

int quickButtonAt(int x, int y, int windowY) {
  // Right and bottom are exclusive. For example, x = 750 at 88 below windowY gives cx = 4 and cy =
  // 40; slot 1 (top 76) misses, and slot 2 (35 … 70) is returned as 2.
  const int cx = x - kQuickColumnX, cy = y - windowY - kQuickColumnTop;
  for (int s = 0; s < kQuickSlots; ++s) {
    const QuickButtonRect& r = kQuickButtonTable[static_cast<size_t>(s)];
    if (r.left != kNone && cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom) return s + 1;
  }
  return 0;
}

bool inQuickCorner(int x, int y) { return x > kCornerLeft && x < kCornerRight && y > kCornerTop && y < kCornerBottom; }

bool QuickButtons::drawable() const { return picture_.width >= kPictureWidth && picture_.height >= kQuickColumnHeight; }

bool QuickButtons::compose(const QuickColumnInputs& inputs, const graphics::Surface& background) {
  if (!drawable()) return false;
  graphics::copySurface(column_, background);
  const int w = kQuickColumnWidth;
  // While automatic advance runs, the button states are ignored and only the gauge is drawn.
  if (const int a = inputs.autoSpeed; a != 0) {
    for (int r = 0; r < kQuickColumnHeight; ++r) {
      // At speed 3, rows 0–22 use the first colour and the rest the second. At speed 1 only row 0
      // does, and a negative speed puts every row in the second colour.
      const int colourX = r <= kGaugeStep * (a - 1) ? kGaugeFirstX : kGaugeSecondX;
      graphics::blendMaskedBlock(column_, 0, r, picture_, colourX, r, picture_, kGaugeMaskX, r, w, 1);
    }
    return true;
  }
  // work_ starts as the normal buttons; slots that are on or hovered then overwrite their
  // rectangle with the same rectangle from the on or hovered columns.
  graphics::copyRect(work_, 0, 0, picture_, kNormalX, 0, w, kQuickColumnHeight);
  bool anySet = false;
  for (int s = 0; s < kQuickSlots; ++s) {
    const QuickButtonRect& r = kQuickButtonTable[static_cast<size_t>(s)];
    const int32_t state = inputs.states[static_cast<size_t>(s)];
    // Any state other than normal counts, including states of slots without a button and values
    // other than 1 and 2.
    anySet = anySet || state != kQuickNormal;
    if (r.left == kNone || (state != kQuickOn && state != kQuickHovered)) continue;
    const int from = r.left + (state == kQuickOn ? kOnX : kHoveredX);
    graphics::copyRect(work_, r.left, r.top, picture_, from, r.top, r.right - r.left, r.bottom - r.top);
  }
  graphics::blendMaskedBlock(column_, 0, 0, work_, 0, 0, picture_, anySet ? kStrongMaskX : kFaintMaskX, 0, w,
                             kQuickColumnHeight);
  return true;
}

}  // namespace tavrin::text
