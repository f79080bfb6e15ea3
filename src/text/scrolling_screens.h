#pragma once
// The two scrolling screens read from data scripts: the scrolling text screen of `sroll` (the script
// "sroll", white text moving up a 420-pixel column one pixel per 30 ms) and the credits roll of `special 5`
// (the script "endroll", credit lines moving up a 256-pixel column at the right edge, pictures on the left).
// Readers take the data script's bytes; the loops run on the host's clock.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/frame_clock.h"
#include "base/surface.h"
#include "platform/font_service.h"
#include "platform/host.h"

namespace tavrin::text {

// The lines of a data script (lines end at a NUL or a line feed; a carriage return before it is dropped).
std::vector<std::string_view> dataScriptLines(std::string_view data);

// ---- the scrolling text screen ----

inline constexpr int kScrollStripWidth = 420;
inline constexpr int kScrollLinePitch = 24;
inline constexpr int kScrollFontHeight = 20;
inline constexpr int kScrollViewX = 270, kScrollViewY = 20, kScrollViewHeight = 560;
inline constexpr uint32_t kScrollPeriodMs = 30;

// "sroll": its lines up to (not including) a line "}".
std::vector<std::string> readScrollText(std::string_view data);
// The strip: 420 × 24·lines, black, each line in white (ＭＳ ゴシック, height 20, bold when asked) at 24·k.
graphics::Surface renderScrollStrip(const std::vector<std::string>& lines, platform::FontService& fonts, bool bold);
// The last offset: 24·lines − 240 (0 or less shows the last frame at once).
int scrollEndOffset(size_t lineCount);
// The 420 × 560 view of the strip from row `offset`, at (270, 20) on `window`; rows outside the strip are black.
void drawScrollView(const graphics::Surface& strip, int offset, graphics::Surface& window);

struct ScrollRun {
  platform::Host& host;
  graphics::FrameClock& clock;
  const bool& stopRequested;                    // a click (when allowed) or the skip key
  std::function<bool()> closing;                // the program is closing
  std::function<void(std::string_view)> shown;  // each line (Shift-JIS) as it first comes into view
};
// Clears the screen to black and scrolls from offset 0 one pixel per 30 ms period up to the end offset or
// a stop, then shows the end position.
void runScrollScreen(ScrollRun& run, const graphics::Surface& strip, const std::vector<std::string>& lines);

// ---- the credits roll ----

inline constexpr int kCreditStripWidth = 320;
inline constexpr int kCreditLinePitch = 32;
inline constexpr int kCreditFontHeight = 30;
inline constexpr int kCreditLineBytes = 100;
inline constexpr int kCreditColumnX = 544, kCreditColumnWidth = 256, kCreditColumnSource = 64;
inline constexpr int kCreditFadeRows = 128;
inline constexpr int kCreditBaseFrames = 65;      // the left side shows the base for the first frames
inline constexpr int kCreditPictureFrames = 130;  // and for this many from each picture's start

struct CreditPicture {
  std::string name;  // Shift-JIS
  int32_t line = 0;  // the picture comes in when the roll has moved 32 × line pixels
};

struct CreditRoll {
  int32_t periodMs = 0;
  std::vector<CreditPicture> pictures;
  std::vector<std::string> lines;  // at most 100 bytes each
};

// "endroll": the period on the first line; "name,n" lines up to a line starting with "*"; the credit lines
// after it up to the next line starting with "*". Missing parts are empty.
CreditRoll readCreditRoll(std::string_view data);
// The strip: 320 wide, 32·lines + 600 high so that every line fits, black with line k in white (ＭＳ 明朝,
// height 30, whole pixels) at 600 + 32·k.
graphics::Surface renderCreditStrip(const std::vector<std::string>& lines, platform::FontService& fonts);
// The 256 × 600 column of the strip from (64, p) in `column`: lit pixels white, except the 128 rows at
// the top and bottom edges, where row k from the edge is grey 2k; what lies outside the strip is black.
void creditColumn(const graphics::Surface& strip, int p, graphics::Surface& column);

struct CreditRun {
  platform::Host& host;
  graphics::Surface& window;
  const graphics::Surface& base;                 // the scene when the roll starts
  std::vector<graphics::Surface> pictures;       // loaded ahead, by the roll's picture lines (empty: missing)
  std::function<bool()> closing;
  std::function<void(std::string_view)> shown;   // each credit line as it first comes into view
};
// Moves the roll up 2 pixels per period until the last line has left; the left 544 columns show the base
// for the first 65 frames and, from the frame at which p = 32 × n of each picture line, cross-fade to that
// picture over 130 frames.
void runCreditRoll(CreditRun& run, const CreditRoll& roll, const graphics::Surface& strip);

}  // namespace tavrin::text
