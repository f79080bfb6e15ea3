/*
 * Fills ellipses and polygons into rows of 3-byte blue-green-red pixels, one scan row at a time,
 * limited to the band clipped to the surface height. For each row, fillEllipse and fillPolygon
 * find the shape's edges in floating point. The centre-rounding helpers turn those edges into the
 * first and past-the-end pixel columns, and fillSpan clips the span to the surface width and
 * writes it. truncated converts floating coordinates to Points without an out-of-range cast.
 */
#include "graphics/fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavrin::graphics {
namespace {

// Saturates at the int limits instead of casting an out-of-range value. For example, 3.9 gives 3,
// −3.9 gives −3 and 1e12 gives INT_MAX.
int truncatedCoordinate(double v) {
  constexpr double kLow = std::numeric_limits<int>::min();
  constexpr double kHigh = std::numeric_limits<int>::max();
  if (!(v > kLow)) return std::numeric_limits<int>::min();  // also NaN
  if (v >= kHigh) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// A pixel column held inside a range wider than any surface, so the cast cannot overflow.
int clampedColumn(double c) { return c < -1.0 ? -1 : c > 1e9 ? 1'000'000'000 : static_cast<int>(c); }
// The first pixel whose centre is at or right of x, and the first whose centre is right of x.
int firstCentreAtOrAfter(double x) { return clampedColumn(std::ceil(x - 0.5)); }
// For x = 4.5, pixel 4's centre lies exactly on x: firstCentreAtOrAfter gives ceil(4.0) = 4 and
// this gives floor(4.0) + 1 = 5. A span ending there therefore still includes pixel 4.
int firstCentreAfter(double x) { return clampedColumn(std::floor(x - 0.5) + 1.0); }

}  // namespace

Point truncated(double x, double y) { return {truncatedCoordinate(x), truncatedCoordinate(y)}; }

void fillSpan(Surface& surface, int y, int x0, int x1, FillColour colour) {
  if (y < 0 || y >= surface.height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, surface.width);
  if (x0 >= x1) return;
  // Each pixel takes 3 bytes, so column x0 starts at byte 3 × x0 of the row.
  uint8_t* p = surface.row(y) + static_cast<size_t>(x0) * 3;
  const size_t count = static_cast<size_t>(x1 - x0);
  // When all three channels are equal, the run is one repeated byte and a single memset fills it.
  if (colour.blue == colour.green && colour.green == colour.red) {
    std::memset(p, colour.blue, count * 3);
    return;
  }
  for (size_t i = 0; i < count; ++i, p += 3) {
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
  }
}

void fillEllipse(Surface& surface, int left, int top, int right, int bottom, FillColour colour, RowBand band) {
  // An empty or inverted box draws nothing; this check also keeps rx and ry from being zero in the
  // divisions below.
  if (right <= left || bottom <= top) return;
  const double cx = (static_cast<double>(left) + right) / 2, cy = (static_cast<double>(top) + bottom) / 2;
  const double rx = (static_cast<double>(right) - left) / 2, ry = (static_cast<double>(bottom) - top) / 2;
  band = band.within(surface.height);
  // Rows must lie both inside the box and inside the band, which has already been clipped to the
  // surface height.
  const int y0 = std::max(top, band.first), y1 = std::min(bottom, band.end);
  for (int y = y0; y < y1; ++y) {
    // Vertical distance of the row's centre from the ellipse's centre, measured in radii. For a
    // box with top 0 and bottom 4, cy = 2 and ry = 2, so row 0 gives (0.5 − 2) / 2 = −0.75.
    const double dy = (y + 0.5 - cy) / ry;
    if (dy * dy > 1.0) continue;
    // Horizontal half-width of the ellipse at that height.
    const double half = rx * std::sqrt(1.0 - dy * dy);
    // Pixel centres inside [cx − half, cx + half].
    fillSpan(surface, y, firstCentreAtOrAfter(cx - half), firstCentreAfter(cx + half), colour);
  }
}

bool fillPolygon(Surface& surface, std::span<const Point> points, FillColour colour, RowBand band) {
  const size_t n = points.size();
  // Each edge adds at most one crossing per row, so with no more than kMaxPolygonPoints points the
  // crossings fit in the fixed array.
  if (n < 3 || n > kMaxPolygonPoints) return false;
  int minY = points[0].y, maxY = points[0].y;
  for (const Point& p : points) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  std::array<double, kMaxPolygonPoints> crossings{};
  band = band.within(surface.height);
  // Row maxY is excluded because its centre maxY + 0.5 lies below every vertex, so no edge could
  // cross it.
  for (int y = std::max(minY, band.first); y < std::min(maxY, band.end); ++y) {
    const double sy = y + 0.5;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % n];
      // Half-open in y, so a vertex on the scan line is counted once.
      if ((a.y <= sy) == (b.y <= sy)) continue;
      // The x where the edge meets the scan line. Horizontal edges never reach this line because
      // both their ends fall on the same side of sy, so the divisor is never zero.
      crossings[count++] = a.x + (sy - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
    }
    std::sort(crossings.begin(), crossings.begin() + static_cast<std::ptrdiff_t>(count));
    // Even-odd rule: the sorted crossings are filled in pairs, first to second, third to fourth,
    // and so on. The bound i + 1 < count never reads past the last crossing.
    for (size_t i = 0; i + 1 < count; i += 2) {
      // Both ends use centre-at-or-after, so the span is half-open: a pixel whose centre lies
      // exactly on the right crossing is left out.
      fillSpan(surface, y, firstCentreAtOrAfter(crossings[i]), firstCentreAtOrAfter(crossings[i + 1]), colour);
    }
  }
  return true;
}

}  // namespace tavrin::graphics
