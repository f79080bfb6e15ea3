#pragma once
// Where the menu bar and the 800 × 600 picture lie in a window of a given size: scaled as large as
// fits keeping the aspect (or by the largest whole factor that fits), centred.
#include "platform/host.h"

namespace tavrin::platform {

enum class ScaleMode { Fit, Integer };

struct LayoutRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct WindowLayout {
  float scale = 1;
  LayoutRect bar;      // the menu bar's band (above the picture, or over its top edge)
  LayoutRect picture;  // the 800 × 600 picture
  LayoutRect side;     // the band right of the picture kept for a tool panel (empty without one)
};

// `bandAbove`: the bar has its own band above the picture (window mode); otherwise it lies over the
// picture's top edge when it is shown. `sideWidth` (picture pixels) is kept free right of the picture for
// a tool panel and scales with it.
WindowLayout computeLayout(int width, int height, ScaleMode mode, bool bandAbove, int sideWidth = 0);

}  // namespace tavrin::platform
