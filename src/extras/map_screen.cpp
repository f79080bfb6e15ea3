/*
 * Builds the town map screen from the script variables and draws it. openMap raises the date to at
 * least the first map date and clears S180. It then stores one card per location from the day
 * table, or 0 where the day is out of range or the location's F flag is unset; drawMap, mapHoverAt
 * and drawMapHover all treat a nonzero card as an open location. drawMap paints the back surface,
 * and drawMapHover copies that surface into the window before adding the highlight for map.hover,
 * so drawMap must run first.
 */
#include "extras/map_screen.h"

#include "graphics/sheet_blend.h"

namespace tavrin::extras {
namespace {

// In the parts sheet the marker's mask starts at x 24, beside the 24-wide marker at x 0; both are
// taken from row 0.
constexpr int kMarkerMaskX = 24;
// The chart button's plain picture starts at row 26 and its lit one at row 126, each 100 rows
// high, and both blend through the one mask at row 226.
constexpr int kButtonRow = 26, kLitButtonRow = 126, kButtonMaskRow = 226;
constexpr int kCardRightColumn = 136;

graphics::SheetPart buttonPart(bool lit) {
  return {0, lit ? kLitButtonRow : kButtonRow, 0, kButtonMaskRow, kChartButtonWidth, kChartButtonHeight};
}

// Inclusive 26 × 26 square: for a marker at x 238, x 238 through 263 hits and 264 does not.
bool markerHolds(const MapLocation& l, int x, int y) {
  return x >= l.markerX && x <= l.markerX + kMarkerSize - 1 && y >= l.markerY && y <= l.markerY + kMarkerSize - 1;
}

}  // namespace

void openMap(MapState& map, const text::DayTable& table, script::VariableTable& vars, bool chartButton) {
  // The raised date is written back into V500 itself, so later reads of the variable see the same
  // date.
  if (vars.v(kDateVariable) < text::kFirstMapDate) vars.v(kDateVariable) = text::kFirstMapDate;
  vars.s(kChartOpenerVariable) = kChartClosed;
  const int day = text::dayIndexOfDate(vars.v(kDateVariable));
  for (int l = 0; l < text::kMapLocations; ++l) {
    // The range check runs first, so a negative day index or one past the table never reaches
    // mapCellNumber.
    const bool open = day >= 0 && day < text::kMapDays && vars.f.get(text::mapCellNumber(day, l));
    map.cards[static_cast<size_t>(l)] = open ? text::dayCard(table, day, l) : 0;
  }
  map.chartButton = chartButton;
  map.hover = 0;
  map.open = true;
  map.chart = false;
}

void loadMapPictures(MapPictures& pictures, const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers) {
  // releaseMapPictures resets this flag together with the surfaces, so the next call reads the
  // archives again.
  if (pictures.loaded) return;
  graphics::loadGraphic(archives, kMapPicture, pictures.map, buffers);
  graphics::loadGraphic(archives, kMapPartsPicture, pictures.parts, buffers);
  graphics::loadGraphic(archives, kCardsPicture, pictures.cards, buffers);
  pictures.loaded = true;
}

void releaseMapPictures(MapPictures& pictures) { pictures = MapPictures{}; }

void drawMap(const MapState& map, graphics::Surface& back) {
  const MapPictures& p = map.pictures;
  if (p.map.empty()) back.fill(0, 0, 0);
  graphics::copySurface(back, p.map);
  for (int l = 0; l < text::kMapLocations; ++l) {
    if (map.cards[static_cast<size_t>(l)] == 0) continue;
    const MapLocation& loc = kMapLocationTable[static_cast<size_t>(l)];
    graphics::blendSheetPart(back, loc.markerX, loc.markerY, p.parts, p.parts,
                             {0, 0, kMarkerMaskX, 0, kMarkerWidth, kMarkerSize});
  }
  if (map.chartButton) graphics::blendSheetPart(back, kChartButtonX, kChartButtonY, p.parts, p.parts, buttonPart(false));
}

int mapHoverAt(const MapState& map, int x, int y) {
  for (int l = 0; l < text::kMapLocations; ++l) {
    // Locations are tested in table order before the button, so the first open location wins where
    // areas overlap; the result is 1-based so that 0 can mean nothing.
    if (map.cards[static_cast<size_t>(l)] != 0 && markerHolds(kMapLocationTable[static_cast<size_t>(l)], x, y)) {
      return l + 1;
    }
  }
  // The far edges are exclusive: x 670–773 and y 480–579 hit.
  const bool onButton = x > kChartButtonX - 1 && x < kChartButtonX + kChartButtonWidth &&
                        y > kChartButtonY - 1 && y < kChartButtonY + kChartButtonHeight;
  return map.chartButton && onButton ? kHoverChartButton : 0;
}

void drawMapHover(MapState& map, const graphics::Surface& back, graphics::Surface& window) {
  // The window is rebuilt from the back surface on every call, which wipes the previous highlight.
  graphics::copySurface(window, back);
  const MapPictures& p = map.pictures;
  if (map.hover == kHoverChartButton) {
    graphics::blendSheetPart(window, kChartButtonX, kChartButtonY, p.parts, p.parts, buttonPart(true));
    return;
  }
  if (map.hover < 1 || map.hover > text::kMapLocations) return;
  const MapLocation& loc = kMapLocationTable[static_cast<size_t>(map.hover - 1)];
  const int32_t n = map.cards[static_cast<size_t>(map.hover - 1)];
  // A card number whose rows lie outside the picture draws nothing.
  if (n < 1 || int64_t{n} * kCardHeight + kCardHeight > p.cards.height) return;
  const int column = loc.rightMask ? kCardRightColumn : 0;
  map.card.setSizeForOverwrite(kCardWidth, kCardHeight);
  // The card is composed on its own surface over a copy of the map under it, so its mask blends
  // against the map and only the card's rectangle then goes into the window.
  graphics::copyRect(map.card, 0, 0, back, loc.cardX, loc.cardY, kCardWidth, kCardHeight);
  // Card n is read from rows n × 84 of its column and blended through the mask in rows 0–83 of
  // that column; n = 3 reads rows 252–335.
  graphics::blendSheetPart(map.card, 0, 0, p.cards, p.cards,
                           {column, static_cast<int>(n) * kCardHeight, column, 0, kCardWidth, kCardHeight});
  graphics::copySurface(window, map.card, loc.cardX, loc.cardY);
}

}  // namespace tavrin::extras
