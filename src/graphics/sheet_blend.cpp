#include "graphics/sheet_blend.h"

#include <algorithm>

namespace tavrin::graphics {
namespace {

// The part's rectangle clipped so that every row and column read or written lies inside its surface.
struct Clip {
  int dx = 0, dy = 0;  // first column and row of the part that is drawn
  int w = 0, h = 0;
};

Clip clipPart(int destW, int destH, int x, int y, const Surface& picture, const Surface& mask, const SheetPart& p) {
  Clip c;
  c.dx = std::max({0, -x, -p.pictureX, -p.maskX});
  c.dy = std::max({0, -y, -p.pictureY, -p.maskY});
  const int right = std::min({p.width, destW - x, picture.width - p.pictureX, mask.width - p.maskX});
  const int bottom = std::min({p.height, destH - y, picture.height - p.pictureY, mask.height - p.maskY});
  c.w = right - c.dx;
  c.h = bottom - c.dy;
  return c;
}

}  // namespace

void blendSheetPartOver(Surface& dest, int x, int y, const Surface& under, const Surface& picture,
                        const Surface& mask, const SheetPart& part, const BlendKernels& k) {
  const int destW = std::min(dest.width, under.width), destH = std::min(dest.height, under.height);
  const Clip c = clipPart(destW, destH, x, y, picture, mask, part);
  if (c.w <= 0 || c.h <= 0) return;
  const size_t n = static_cast<size_t>(c.w) * 3;
  for (int r = c.dy; r < c.dy + c.h; ++r) {
    const size_t destOffset = static_cast<size_t>(x + c.dx) * 3;
    k.maskedComposite(under.row(y + r) + destOffset, picture.row(part.pictureY + r) + (part.pictureX + c.dx) * 3,
                      mask.row(part.maskY + r) + (part.maskX + c.dx) * 3, n, dest.row(y + r) + destOffset);
  }
}

void blendSheetPart(Surface& dest, int x, int y, const Surface& picture, const Surface& mask, const SheetPart& part,
                    const BlendKernels& k) {
  blendSheetPartOver(dest, x, y, dest, picture, mask, part, k);
}

}  // namespace tavrin::graphics
