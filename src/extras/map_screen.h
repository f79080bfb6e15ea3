#pragma once
// The town map (screen mode 4): the five locations of the in-game date with their markers, the card of
// the hovered location and, with `idomap2`, the button that opens the schedule chart. The in-game date is
// V500 (month × 100 + day); a location is open on a day when its F flag is set and the day table gives
// it a card. This unit holds the state and draws; the shell routes the input and jumps to the scripts.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/surface.h"
#include "graphics/picture_loader.h"
#include "resources/archive.h"
#include "script/variables.h"
#include "text/day_table.h"

namespace tavrin::extras {

struct MapLocation {
  std::string_view script;
  int markerX, markerY;  // the 26 × 26 hit area's corner
  int cardX, cardY;      // where the 136 × 84 card shows
  bool rightMask;        // the card and its mask lie in the right column of "sys_hkds" (x 136–271)
};

inline constexpr std::array<MapLocation, text::kMapLocations> kMapLocationTable{{
    {"I_MON", 238, 228, 257, 150, true},
    {"I_SAKA", 202, 358, 237, 280, true},
    {"O_SAKA", 392, 414, 408, 308, true},
    {"A_TUJI", 600, 319, 430, 216, false},
    {"S_DORI", 544, 158, 370, 111, false},
}};

inline constexpr std::string_view kMapPicture = "sys_map";
inline constexpr std::string_view kMapPartsPicture = "sys_mapparts";
inline constexpr std::string_view kCardsPicture = "sys_hkds";
inline constexpr std::string_view kMapClickSound = "SSE01";
inline constexpr int kMarkerSize = 26;
inline constexpr int kMarkerWidth = 24;
inline constexpr int kCardWidth = 136, kCardHeight = 84;
inline constexpr int kChartButtonX = 670, kChartButtonY = 480;
inline constexpr int kChartButtonWidth = 104, kChartButtonHeight = 100;
// `hover` on the map: 0 nothing, 1–5 a location, 6 the chart button.
inline constexpr int kHoverChartButton = 6;
// S180: who opened the chart.
inline constexpr int kChartClosed = 0, kChartFromScript = 1, kChartFromMap = 2;
inline constexpr int kChartOpenerVariable = 180;
inline constexpr int kDateVariable = 500;

struct MapPictures {
  graphics::Surface map, parts, cards;
  bool loaded = false;
};

struct ChartPictures {
  graphics::Surface pale;  // the pale "A5000" lit by "sys_mtrx_light", with the header and the return button
  graphics::Surface chart, chartMask, faces, returnButton;
  bool loaded = false;
};

struct MapState {
  bool open = false;   // the map or the chart owns screen mode 4
  bool chart = false;  // the chart is shown
  std::array<int32_t, text::kMapLocations> cards{};  // today's card per location, 0 closed
  int hover = 0;       // map: 0, 1–5, 6; chart: 1000 the return button or an enterable cell's number
  bool chartButton = false;
  int scroll = 0;      // chart scroll 0–312
  bool draggingThumb = false;
  int grabOffset = 0;
  MapPictures pictures;
  ChartPictures chartPictures;
  graphics::Surface card;  // the hovered card over the back surface
};

// enterMap steps 1–2: V500 at least 1015, S180 = 0, today's cards from the day table and the F flags (a
// day outside 0–17 or past the table is closed), hover 0.
void openMap(MapState& map, const text::DayTable& table, script::VariableTable& vars, bool chartButton);
// Loads the three map pictures unless they are loaded.
void loadMapPictures(MapPictures& pictures, const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers);
void releaseMapPictures(MapPictures& pictures);
// "sys_map", the markers of the open locations and the chart button, onto `back`.
void drawMap(const MapState& map, graphics::Surface& back);
// The location (1–5) whose marker holds the point, else the chart button (6) or 0.
int mapHoverAt(const MapState& map, int x, int y);
// The window for the current hover: the back surface, with the lit chart button or the hovered card.
void drawMapHover(MapState& map, const graphics::Surface& back, graphics::Surface& window);

}  // namespace tavrin::extras
