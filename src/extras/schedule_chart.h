#pragma once
// The schedule chart (screen mode 4, from the map's button): 18 days × 5 locations on a pale picture, the
// faces of the visited events and the finished stamp, scrolled by a thumb, page steps and the wheel. A
// visited event (value 1) can be entered again. This unit builds and draws the chart and decides what a
// pointer event does; the shell carries it out.
#include <array>

#include "extras/map_screen.h"

namespace tavrin::extras {

inline constexpr std::string_view kChartBackdrop = "A5000";
inline constexpr std::string_view kChartLight = "sys_mtrx_light";
inline constexpr std::string_view kChartPicture = "sys_mtrx";
inline constexpr std::string_view kChartMaskPicture = "sys_mtrx_m";
inline constexpr std::string_view kChartFaces = "sys_mtrx_face";
inline constexpr std::string_view kChartReturnButton = "sys_mtrx_ret";
inline constexpr int kChartLightWeight = 70;
inline constexpr int kChartHeaderRows = 136;  // chart rows 0–135, also the first screen row of the body
inline constexpr int kChartBodyBottom = 551;  // the last screen row of the body
inline constexpr int kChartScrollMax = 312;
inline constexpr int kChartPageStep = 52;
inline constexpr int kChartWheelStep = 16;
inline constexpr int kChartRowsPerScroll = 4;
inline constexpr int kScrollColumnLeft = 776, kScrollColumnRight = 799;
inline constexpr int kThumbHeight = 104;
inline constexpr int kDayBandTop = 216, kDayBandHeight = 80;
inline constexpr int kCellLeft = 154, kCellPitch = 128, kFaceWidth = 104, kFaceHeight = 80;
inline constexpr int kReturnX = 700, kReturnY = 30, kReturnWidth = 88, kReturnHeight = 27;
inline constexpr int kHoverReturnButton = 1000;
// Chart columns 0–4 show these locations (0-based).
inline constexpr std::array<int, text::kMapLocations> kChartColumnLocations{3, 2, 1, 4, 0};

// Opening the chart, steps 1–6: the pale backdrop lit by the light picture, the chart with the faces of the
// visited cells (and the stamp over finished ones) and their masks, the return button when S180 = 2, the
// header and the halved scroll column. False when the backdrop or the chart is missing (nothing is shown).
bool buildChart(ChartPictures& chart, const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers,
                const text::DayTable& table, const script::VariableTable& vars);
void releaseChartPictures(ChartPictures& chart);
// Every channel becomes (r + g + b) / 4 + channel / 4.
void makePale(graphics::Surface& picture);
// The body rows 136–551 from chart row y + 4 × scroll over the pale picture, and the thumb.
void drawChartBody(const MapState& map, graphics::Surface& back);
// The lit return button over the back surface into the window, or the back surface alone.
void drawChartHover(const MapState& map, const graphics::Surface& back, graphics::Surface& window);

// What a chart click asks for.
struct ChartClick {
  enum class Kind { None, Redraw, EnterCell, Return } kind = Kind::None;
  int day = 0;       // EnterCell: the day index 0–17
  int location = 0;  // EnterCell: the location, 0-based
};
// The scroll column (page steps, starting a drag), a cell of value 1, or the return button.
ChartClick chartClick(MapState& map, const script::VariableTable& vars, int x, int y);
// Pointer moves: while dragging the scroll follows (true: redraw the body); otherwise the hover (1000 on
// the return button, an enterable cell's number, 0). Returns whether the body must be redrawn.
bool chartHover(MapState& map, const script::VariableTable& vars, int x, int y);
// The wheel: up (delta > 0) 16 rows back, down 16 on, within 0–312.
void chartWheel(MapState& map, int delta);

}  // namespace tavrin::extras
