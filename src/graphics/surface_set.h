#pragma once
// The surfaces that live for the whole run. The screen-sized ones are created at start-up, in this order;
// the character, mask and parts surfaces take the size of whatever is loaded into them.
#include "base/surface.h"

namespace tavrin::graphics {

struct SurfaceSet {
  Surface backgroundSurface{kScreenWidth, kScreenHeight};  // background picture or solid colour
  Surface centreCharSurface;                               // centre character
  Surface centreMaskSurface;                               // its mask
  Surface sceneSurface{kScreenWidth, kScreenHeight};       // background + characters + filter
  Surface backSurface{kScreenWidth, kScreenHeight};        // scene + text window layer
  Surface previousSurface{kScreenWidth, kScreenHeight};    // backSurface as it was when the last show began
  Surface workSurface{kScreenWidth, kScreenHeight};        // transition frames; the parts mask sheet
  Surface spareSurface{kScreenWidth, kScreenHeight};       // work area of the choice display
  Surface leftCharSurface, leftMaskSurface;
  Surface rightCharSurface, rightMaskSurface;
  Surface partsSurface;  // parts sheet, and the picture of `direct`
};

}  // namespace tavrin::graphics
