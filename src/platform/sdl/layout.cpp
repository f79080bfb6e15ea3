/*
 * Fits the picture, the optional band above it and a side panel into a window at one scale,
 * centres the block and derives the bar, picture and side rectangles from that scale and corner.
 */
#include "platform/sdl/layout.h"

#include <algorithm>
#include <cmath>

#include "base/surface.h"

namespace tavrin::platform {

WindowLayout computeLayout(int width, int height, ScaleMode mode, bool bandAbove, int sideWidth) {
  const float layoutW = static_cast<float>(graphics::kScreenWidth + sideWidth);
  const float layoutH = graphics::kScreenHeight + (bandAbove ? kMenuBand : 0);
  // Window 1700 × 1200 with no band and no panel: min(2.125, 2) = 2.
  float scale = std::min(static_cast<float>(width) / layoutW, static_cast<float>(height) / layoutH);
  // Integer mode floors only from 1 up: 1.17 becomes 1, while 0.8 stays 0.8.
  if (mode == ScaleMode::Integer && scale >= 1) scale = std::floor(scale);
  // The floor keeps the scale positive for zero or negative window sizes.
  scale = std::max(scale, 0.01f);
  WindowLayout l;
  l.scale = scale;
  // Rounded to whole pixels; in the example above (1700 − 1600) / 2 = 50.
  const float left = std::round((static_cast<float>(width) - layoutW * scale) / 2);
  const float top = std::round((static_cast<float>(height) - layoutH * scale) / 2);
  // The bar lies at the block's top even without its own band, over the picture's top edge.
  l.bar = {left, top, graphics::kScreenWidth * scale, kMenuBand * scale};
  l.picture = {left, top + (bandAbove ? kMenuBand * scale : 0), graphics::kScreenWidth * scale,
               graphics::kScreenHeight * scale};
  // The side band spans the whole layout height, band included.
  l.side = {left + graphics::kScreenWidth * scale, top, static_cast<float>(sideWidth) * scale, layoutH * scale};
  return l;
}

}  // namespace tavrin::platform
