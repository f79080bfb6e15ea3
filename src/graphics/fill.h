#pragma once
// Filled shapes without an outline, in one solid colour, clipped to the surface. A pixel belongs to a shape
// when its centre (x + 0.5, y + 0.5) lies inside it, so a shape and its mirror image cover mirrored pixels.
// Callers that compute coordinates in floating point truncate them toward zero (`truncated`).
#include <cstdint>
#include <span>

#include "base/surface.h"
#include "graphics/row_band.h"

namespace tavrin::graphics {

struct Point {
  int x = 0;
  int y = 0;
};

// The point with both coordinates truncated toward zero; values beyond the int range are held at its ends.
Point truncated(double x, double y);

struct FillColour {
  uint8_t blue = 0, green = 0, red = 0;
};
inline constexpr FillColour grey(uint8_t level) { return {level, level, level}; }

// The ellipse inscribed in the box from (left, top) to (right, bottom), right and bottom edges excluded.
// Each shape can be drawn band by band: only the rows of `band` are drawn, as they would be in one call.
void fillEllipse(Surface& surface, int left, int top, int right, int bottom, FillColour colour, RowBand band = {});

inline constexpr size_t kMaxPolygonPoints = 32;

// The polygon through `points` (closed back to the first), filled by the even-odd rule. Returns false and
// draws nothing for fewer than 3 or more than kMaxPolygonPoints points.
bool fillPolygon(Surface& surface, std::span<const Point> points, FillColour colour, RowBand band = {});

// Fills pixels x0 ≤ x < x1 of row y; the span is clipped to the surface.
void fillSpan(Surface& surface, int y, int x0, int x1, FillColour colour);

}  // namespace tavrin::graphics
