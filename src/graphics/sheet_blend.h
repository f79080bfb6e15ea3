#pragma once
// Masked blends from picture sheets: system pictures keep a part and its coverage mask side by side or one
// above the other in one picture, so the part and its mask are rectangles of the same (or another) sheet.
#include "base/surface.h"
#include "graphics/blend.h"

namespace tavrin::graphics {

// Where a part lies in its sheet and where its mask lies (in `mask`, often the same sheet).
struct SheetPart {
  int pictureX = 0, pictureY = 0;
  int maskX = 0, maskY = 0;
  int width = 0, height = 0;
};

// dest = (dest × (255 − m) + part × m) >> 8 at (x, y), the masked composite over the part's rectangle,
// clipped to `dest` and to what both the picture and the mask hold (a part outside its sheet draws nothing).
void blendSheetPart(Surface& dest, int x, int y, const Surface& picture, const Surface& mask, const SheetPart& part,
                    const BlendKernels& k = activeBlendKernels());
// As blendSheetPart, but over `under` (the same size and place as in dest) into dest.
void blendSheetPartOver(Surface& dest, int x, int y, const Surface& under, const Surface& picture,
                        const Surface& mask, const SheetPart& part, const BlendKernels& k = activeBlendKernels());

}  // namespace tavrin::graphics
