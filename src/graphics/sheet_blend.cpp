/*
 * Draws a rectangular part of a picture through a mask onto a destination at (x, y). clipPart
 * trims the part so that every read of the picture, the mask and the under surface, and every
 * write to the destination, stays inside its surface. The remaining rows go to the kernel in one
 * maskedCompositeRows call, blended over the under surface.
 */
#include "graphics/sheet_blend.h"

#include <algorithm>

namespace tavrin::graphics {
namespace {

// The part's rectangle clipped so that every row and column read or written lies inside its surface.
struct Clip {
  int dx = 0, dy = 0;  // first column and row of the part that is drawn
  int w = 0, h = 0;
};

// The start is pushed past every negative coordinate, and the end is cut by every surface's room.
// With x = −3 and pictureX = 0, dx is 3: the part's first three columns are skipped, and drawing
// starts at destination column 0.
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
  // Limited to what both surfaces cover, because the kernel reads under wherever it writes dest.
  const int destW = std::min(dest.width, under.width), destH = std::min(dest.height, under.height);
  const Clip c = clipPart(destW, destH, x, y, picture, mask, part);
  if (c.w <= 0 || c.h <= 0) return;
  const int left = x + c.dx, top = y + c.dy;
  k.maskedCompositeRows(rowsOf(under, left, top), rowsOf(picture, part.pictureX + c.dx, part.pictureY + c.dy),
                        rowsOf(mask, part.maskX + c.dx, part.maskY + c.dy), static_cast<size_t>(c.w) * 3,
                        static_cast<size_t>(c.h), mutableRowsOf(dest, left, top));
}

void blendSheetPart(Surface& dest, int x, int y, const Surface& picture, const Surface& mask, const SheetPart& part,
                    const BlendKernels& k) {
  // Passing dest as its own under surface blends the part onto what dest already shows.
  blendSheetPartOver(dest, x, y, dest, picture, mask, part, k);
}

}  // namespace tavrin::graphics
