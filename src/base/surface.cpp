#include "base/surface.h"

#include <algorithm>
#include <cstring>

namespace tavrin::base {

void Surface::fill(uint8_t blue, uint8_t green, uint8_t red) {
  const size_t size = pixels.size() - pixels.size() % 3;
  if (size == 0) return;
  uint8_t* p = pixels.data();
  if (blue == green && green == red) {
    std::memset(p, blue, size);
    return;
  }
  // One pixel, then what is filled so far copied after itself, doubling each time.
  p[0] = blue, p[1] = green, p[2] = red;
  for (size_t done = 3; done < size; done *= 2) std::memcpy(p + done, p, std::min(done, size - done));
}

void Surface::resize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width && h == height) return;
  if (w == width) {
    pixels.resize(byteSize(w, h), 0);  // rows are packed, so equal widths only add or drop rows at the end
    height = h;
    return;
  }
  Surface resized(w, h);
  copySurface(resized, *this);
  *this = std::move(resized);
}

void Surface::setSizeForOverwrite(int w, int h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  pixels.resize(byteSize(width, height));
}

void copyRect(Surface& dest, int dx, int dy, const Surface& source, int sx, int sy, int w, int h) {
  // Clip to the source, then to the destination, moving both corners together; 64-bit so that
  // coordinates taken from a script cannot overflow.
  int64_t x0 = dx, y0 = dy, x1 = sx, y1 = sy, cw = w, ch = h;
  if (x1 < 0) cw += x1, x0 -= x1, x1 = 0;
  if (y1 < 0) ch += y1, y0 -= y1, y1 = 0;
  if (x0 < 0) cw += x0, x1 -= x0, x0 = 0;
  if (y0 < 0) ch += y0, y1 -= y0, y0 = 0;
  cw = std::min({cw, source.width - x1, dest.width - x0});
  ch = std::min({ch, source.height - y1, dest.height - y0});
  if (cw <= 0 || ch <= 0) return;
  const size_t bytes = static_cast<size_t>(cw) * 3;
  // Within one surface, walk rows away from the overlap so no row is read after it was overwritten.
  const bool upward = &dest == &source && y0 > y1;
  for (int64_t i = 0; i < ch; ++i) {
    const int64_t r = upward ? ch - 1 - i : i;
    std::memmove(dest.row(static_cast<int>(y0 + r)) + x0 * 3, source.row(static_cast<int>(y1 + r)) + x1 * 3, bytes);
  }
}

void copySurface(Surface& dest, const Surface& source, int x, int y) {
  copyRect(dest, x, y, source, 0, 0, source.width, source.height);
}

}  // namespace tavrin::base
