/*
 * Builds and draws the schedule chart: buildChart makes a pale copy of the backdrop, stamps a face
 * on each visited cell of the chart picture and its mask, and bakes the fixed parts into the pale
 * picture, all held in ChartPictures. drawChartBody then shows the chart rows for the current
 * scroll over the pale picture with the scroll thumb, and drawChartHover lights the return button
 * in the window. chartClick, chartHover and chartWheel turn the pointer into scrolling, a thumb
 * drag, a cell to enter or the return, through MapState's scroll, drag and hover fields.
 */
#include "extras/schedule_chart.h"

#include <algorithm>

#include "graphics/blend.h"
#include "graphics/sheet_blend.h"

namespace tavrin::extras {
namespace {

constexpr uint8_t kThumbDragged[3] = {36, 180, 242};  // blue, green, red of RGB(242, 180, 36)
constexpr uint8_t kThumbIdle[3] = {14, 92, 254};      // RGB(254, 92, 14)
// The return button picture holds its normal image at row 0, its mask at row 27 and its lit image
// at row 54.
constexpr int kReturnMaskRow = 27, kReturnLitRow = 54;

bool faceInside(const graphics::Surface& faces, int32_t n) {
  // Face n needs its whole column inside the sheet; the 64-bit product keeps a large n from
  // overflowing.
  return n >= 0 && int64_t{n} * kFaceWidth + kFaceWidth <= faces.width;
}

// Blends face n into the chart at (x, y) and ORs its mask into the chart mask.
void stampFace(ChartPictures& c, int32_t n, int x, int y) {
  if (!faceInside(c.faces, n)) return;
  const int fx = static_cast<int>(n) * kFaceWidth;
  graphics::blendSheetPart(c.chart, x, y, c.faces, c.faces, {fx, 0, fx, kFaceHeight, kFaceWidth, kFaceHeight});
  // The OR is clipped to the chart mask and to the sheet's rows below the faces, where each face's
  // mask lies.
  const int w = std::min({kFaceWidth, c.chartMask.width - x}), h = std::min({kFaceHeight, c.chartMask.height - y,
                                                                             c.faces.height - kFaceHeight});
  for (int r = 0; r < h; ++r) {
    uint8_t* out = c.chartMask.row(y + r) + x * 3;
    const uint8_t* m = c.faces.row(kFaceHeight + r) + fx * 3;
    for (int i = 0; i < w * 3; ++i) out[i] |= m[i];
  }
}

void stampVisitedCells(ChartPictures& c, const text::DayTable& table, const script::VariableTable& vars) {
  const int days = std::min(text::kMapDays, static_cast<int>(table.size()));
  for (int day = 0; day < days; ++day) {
    for (int j = 0; j < text::kMapLocations; ++j) {
      const int location = kChartColumnLocations[static_cast<size_t>(j)];
      const int32_t value = vars.v(text::mapCellNumber(day, location));
      if (value == 0) continue;
      const int x = kCellLeft + kCellPitch * j, y = kDayBandTop + kDayBandHeight * day;
      stampFace(c, text::dayCard(table, day, location), x, y);
      // A value above 1 gets face 0 over its card; only value 1 makes a cell enterable.
      if (value > 1) stampFace(c, 0, x, y);
    }
  }
}

// Steps 5 and 6 on the pale picture: the return button, the header, the halved scroll column.
void finishBackdrop(ChartPictures& c, bool returnButton) {
  if (returnButton) {
    graphics::blendSheetPart(c.pale, kReturnX, kReturnY, c.returnButton, c.returnButton,
                             {0, 0, 0, kReturnMaskRow, kReturnWidth, kReturnHeight});
  }
  // The header is blended onto the pale picture here, so it stays in place while drawChartBody
  // scrolls only the body.
  graphics::blendSheetPart(c.pale, 0, 0, c.chart, c.chartMask, {0, 0, 0, 0, c.pale.width, kChartHeaderRows});
  for (int y = kChartHeaderRows; y <= std::min(kChartBodyBottom, c.pale.height - 1); ++y) {
    uint8_t* row = c.pale.row(y);
    for (int x = kScrollColumnLeft * 3; x < std::min(kScrollColumnRight + 1, c.pale.width) * 3; ++x) row[x] /= 2;
  }
}

bool onReturnButton(const script::VariableTable& vars, int x, int y, int bottom) {
  // Works only when the chart was opened from the map; clicks pass a bottom of kReturnY + 26,
  // hover kReturnY + kReturnHeight.
  return vars.s(kChartOpenerVariable) == kChartFromMap && x > kReturnX - 1 && x < kReturnX + kReturnWidth &&
         y > kReturnY - 1 && y < bottom;
}

// The cell under the point: day and location, or day −1 above the first band, outside 0–17 or the columns.
ChartClick cellAt(const MapState& map, int x, int y) {
  ChartClick cell;
  // Each scroll unit moves the chart by kChartRowsPerScroll rows, so y becomes a chart row, then a
  // band; the band index is one past the day.
  const int b = (y + kChartRowsPerScroll * map.scroll - kChartHeaderRows) / kDayBandHeight;
  cell.day = b - 1;
  // The clamp to 0–4 gives a point beside the cells the nearest column.
  cell.location = kChartColumnLocations[static_cast<size_t>(std::clamp((x - kCellLeft) / kCellPitch, 0, 4))];
  return cell;
}

bool enterable(const ChartClick& cell, const script::VariableTable& vars) {
  return cell.day >= 0 && cell.day < text::kMapDays && vars.v(text::mapCellNumber(cell.day, cell.location)) == 1;
}

bool inCellArea(int x, int y) { return x > 153 && x < 794 && y > kChartHeaderRows - 1 && y < kChartBodyBottom + 1; }

}  // namespace

void makePale(graphics::Surface& picture) {
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* p = picture.row(y);
    for (int x = 0; x < picture.width; ++x, p += 3) {
      // Each channel becomes a quarter of the pixel's sum plus a quarter of itself: (200, 100, 40)
      // sums to 340, grey 85, giving (135, 110, 95); the largest result, 191 + 63 = 254, fits a
      // byte.
      const int grey = (p[0] + p[1] + p[2]) / 4;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(grey + p[c] / 4);
    }
  }
}

bool buildChart(ChartPictures& c, const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers,
                const text::DayTable& table, const script::VariableTable& vars) {
  c = ChartPictures{};
  // Only a failed backdrop or chart picture returns false, with loaded left false; the other
  // pictures are loaded without a check.
  if (!graphics::loadGraphic(archives, kChartBackdrop, c.pale, buffers)) return false;
  makePale(c.pale);
  graphics::Surface light;
  if (graphics::loadGraphic(archives, kChartLight, light, buffers)) graphics::scaledAdd(light, c.pale, kChartLightWeight, c.pale);
  if (!graphics::loadGraphic(archives, kChartPicture, c.chart, buffers)) return false;
  graphics::loadGraphic(archives, kChartMaskPicture, c.chartMask, buffers);
  graphics::loadGraphic(archives, kChartFaces, c.faces, buffers);
  graphics::loadGraphic(archives, kChartReturnButton, c.returnButton, buffers);
  stampVisitedCells(c, table, vars);
  finishBackdrop(c, vars.s(kChartOpenerVariable) == kChartFromMap);
  c.loaded = true;
  return true;
}

void releaseChartPictures(ChartPictures& chart) { chart = ChartPictures{}; }

void drawChartBody(const MapState& map, graphics::Surface& back) {
  const ChartPictures& c = map.chartPictures;
  const int rows = kChartBodyBottom + 1 - kChartHeaderRows;
  graphics::copyRect(back, 0, kChartHeaderRows, c.pale, 0, kChartHeaderRows, back.width, rows);
  // Chart rows past the picture's end are clipped: the pale picture shows there.
  graphics::blendSheetPart(back, 0, kChartHeaderRows, c.chart, c.chartMask,
                           {0, kChartHeaderRows + kChartRowsPerScroll * map.scroll, 0,
                            kChartHeaderRows + kChartRowsPerScroll * map.scroll, back.width, rows});
  // The thumb moves one pixel per scroll unit while the chart moves kChartRowsPerScroll rows.
  const uint8_t* colour = map.draggingThumb ? kThumbDragged : kThumbIdle;
  for (int y = kChartHeaderRows + map.scroll; y < kChartHeaderRows + map.scroll + kThumbHeight && y < back.height; ++y) {
    uint8_t* p = back.row(y) + kScrollColumnLeft * 3;
    for (int x = kScrollColumnLeft; x <= kScrollColumnRight && x < back.width; ++x, p += 3) std::copy(colour, colour + 3, p);
  }
}

void drawChartHover(const MapState& map, const graphics::Surface& back, graphics::Surface& window) {
  graphics::copySurface(window, back);
  if (map.hover != kHoverReturnButton) return;
  const graphics::Surface& r = map.chartPictures.returnButton;
  graphics::blendSheetPart(window, kReturnX, kReturnY, r, r, {0, kReturnLitRow, 0, kReturnMaskRow, kReturnWidth, kReturnHeight});
}

ChartClick chartClick(MapState& map, const script::VariableTable& vars, int x, int y) {
  // The scroll column is tested before the cell area: above the thumb pages up, on it starts a
  // drag, below it pages down.
  if (x >= kScrollColumnLeft && x <= kScrollColumnRight && y >= kChartHeaderRows && y <= kChartBodyBottom) {
    const int thumbTop = kChartHeaderRows + map.scroll;
    if (y < thumbTop) {
      map.scroll = std::max(0, map.scroll - kChartPageStep);
    } else if (y < thumbTop + kThumbHeight) {
      map.draggingThumb = true;
      // The grab point's offset within the thumb, which chartHover subtracts so that point stays
      // under the pointer.
      map.grabOffset = y - map.scroll - kChartHeaderRows;
    } else {
      map.scroll = std::min(kChartScrollMax, map.scroll + kChartPageStep);
    }
    return {ChartClick::Kind::Redraw};
  }
  if (inCellArea(x, y)) {
    ChartClick cell = cellAt(map, x, y);
    if (!enterable(cell, vars)) return {};
    cell.kind = ChartClick::Kind::EnterCell;
    return cell;
  }
  if (onReturnButton(vars, x, y, kReturnY + 26)) return {ChartClick::Kind::Return};
  return {};
}

bool chartHover(MapState& map, const script::VariableTable& vars, int x, int y) {
  // While dragging only the scroll changes and true asks for a redraw; otherwise the hover is
  // refreshed but false is returned.
  if (map.draggingThumb) {
    map.scroll = std::clamp(y - map.grabOffset - kChartHeaderRows, 0, kChartScrollMax);
    return true;
  }
  int hover = 0;
  if (onReturnButton(vars, x, y, kReturnY + kReturnHeight)) {
    hover = kHoverReturnButton;
  } else if (inCellArea(x, y)) {
    const ChartClick cell = cellAt(map, x, y);
    if (enterable(cell, vars)) hover = text::mapCellNumber(cell.day, cell.location);
  }
  map.hover = hover;
  return false;
}

void chartWheel(MapState& map, int delta) {
  // A positive delta scrolls up, towards scroll 0.
  if (delta > 0) map.scroll = std::max(0, map.scroll - kChartWheelStep);
  if (delta < 0) map.scroll = std::min(kChartScrollMax, map.scroll + kChartWheelStep);
}

}  // namespace tavrin::extras
