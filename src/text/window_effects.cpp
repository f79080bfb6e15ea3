/*
 * Runs the text window's transitions and the script's small screen effects to completion inside
 * one call, drawing onto the window's screen surface and presenting through the host. Each timed
 * loop is preceded by startFrameClock and advances by its step times the count nextFrame returns,
 * so the effect's length follows the host's clock rather than the number of frames drawn.
 * closeWindow, openWindow and slideWindow update the text state's windowVisible and windowY, and
 * the special effects change the screen or the back surface directly.
 */
#include "text/window_effects.h"

#include <algorithm>

#include "graphics/blend.h"
#include "platform/font_service.h"
#include "script/command_args.h"
#include "script/command_table.h"

namespace tavrin::text {
namespace {

constexpr int kScreenHeight = graphics::kScreenHeight;
constexpr uint32_t kSubtitlePauseMs = 300;
constexpr uint32_t kSubtitleHoldMs = 1500;
constexpr int kSubtitleFadeStep = 4;
constexpr uint32_t kSubtitleFadePeriodMs = 20;
constexpr char kTitleFace[] = "ＭＳ 明朝";
constexpr char kPlainFace[] = "ＭＳ ゴシック";

void showWhole(WindowEffectContext& c, const graphics::Surface& surface) {
  graphics::copySurface(c.window.screen, surface);
  c.host.present();
}

// Sleeps `ms` on the host's clock, then lets input through.
void pause(WindowEffectContext& c, uint32_t ms) {
  c.host.sleep(ms);
  c.host.pumpEvents();
}

// The window picture alone at (kPanelX, y) over the base, on the back surface, and the result shown.
void drawSlideFrame(WindowEffectContext& c, int y) {
  graphics::SurfaceSet& s = c.window.surfaces;
  // Restoring the base first erases the window picture from its previous position, so each frame
  // shows it only once.
  graphics::copySurface(s.backSurface, s.sceneSurface);
  blendColourOverMask(s.backSurface, kPanelX, y, c.window.pictures.windowImage, 0, kPanelWidth, kPanelHeight,
                      c.window.glyphs.blendRow);
  showWhole(c, s.backSurface);
}

// A subtitle text fading in from black to white: grey (v, v, v) on black, v up by 4 per 20 ms period.
void fadeInText(WindowEffectContext& c, platform::FontService& fonts, platform::FontId font, std::string_view text,
                int x, int y, int height) {
  const int width = fonts.textWidth(font, text, CodePage::ShiftJis);
  graphics::Surface& screen = c.window.screen;
  // Each frame first covers the text's box at (x, y) with a fresh width × height surface and then
  // draws the text at the new grey, so the darker glyphs of earlier frames do not build up.
  auto draw = [&](uint8_t level) {
    graphics::Surface black(width, height);
    graphics::copySurface(screen, black, x, y);
    fonts.drawText(screen, x, y, text, CodePage::ShiftJis, font, {level, level, level});
    c.host.present();
  };
  // With one period per call, v goes 0, 4, …, 252, which is 64 frames, and a call that reports 3
  // periods jumps by 12. A call that reports 0 repeats the same level.
  for (int v = 0; v < 256; v += kSubtitleFadeStep * static_cast<int>(graphics::nextFrame(c.host, c.clock,
                                                                                          kSubtitleFadePeriodMs))) {
    draw(static_cast<uint8_t>(v));
  }
  // The loop stops below 256, possibly at 252, so a final frame at full white is always drawn.
  draw(255);
}

}  // namespace

void closeWindow(WindowEffectContext& c) {
  TextState& t = c.window.text;
  // The message state is reset even when the window is already hidden.
  t.page.cursorCol = 0;
  t.page.cursorRow = 0;
  t.largeText = false;
  t.textColour = 0;
  if (!t.windowVisible) return;
  graphics::SurfaceSet& s = c.window.surfaces;
  graphics::startFrameClock(c.host, c.clock);
  // While skipping (skipLevel nonzero) there is no fade at all, and the base is shown at once.
  if (c.window.skipLevel == 0) {
    // Clearing before the fade keeps an earlier click from ending it, and clearing after keeps the
    // click that cut it short from carrying past the fade.
    c.skipRequest = graphics::kSkipNone;
    c.effectBusy = true;
    for (int v = 0; v < 256 && c.skipRequest == graphics::kSkipNone;
         v += kCloseFadeStep * static_cast<int>(graphics::nextFrame(c.host, c.clock, kCloseFadePeriodMs))) {
      // v rises by 8 for each 10 ms period elapsed, and crossFadeScreens mixes the back surface
      // and the base by that level onto the screen.
      graphics::crossFadeScreens(s.backSurface, s.sceneSurface, v, c.window.screen);
      c.host.present();
    }
    c.effectBusy = false;
    c.skipRequest = graphics::kSkipNone;
  }
  showWhole(c, s.sceneSurface);
  // After this copy the back surface holds the base without the window, matching what is now on
  // screen.
  graphics::copySurface(s.backSurface, s.sceneSurface);
  t.windowVisible = false;
  t.page.clear();
}

bool openWindow(WindowEffectContext& c) {
  // Opening an already visible window changes nothing and returns false.
  if (c.window.text.windowVisible) return false;
  c.window.text.windowVisible = true;
  // The window is composed and redrawn, in this order, before the back surface is put on screen.
  composeWindow(c.window);
  redrawWindow(c.window);
  showWhole(c, c.window.surfaces.backSurface);
  return true;
}

bool slideWindow(WindowEffectContext& c, int32_t& s050) {
  // The caller's variable is rewritten: any nonzero value becomes 1.
  s050 = s050 != 0 ? 1 : 0;
  const bool down = s050 != 0;
  int& windowY = c.window.text.windowY;
  // Moving down requires the window at the top. Moving up proceeds from any position other than
  // the top.
  if (down ? windowY != kWindowTopY : windowY == kWindowTopY) return false;
  graphics::startFrameClock(c.host, c.clock);
  // When each call reports one period, the frames are drawn at offsets 0, 20, …, 400, and the
  // window is then placed exactly at its end position.
  for (int s = 0; s < kSlideDistance;
       s += kSlideStep * static_cast<int>(graphics::nextFrame(c.host, c.clock, kSlidePeriodMs))) {
    drawSlideFrame(c, down ? kWindowTopY + s : kWindowBottomY - s);
  }
  windowY = down ? kWindowBottomY : kWindowTopY;
  c.window.pictures.windowComposed = false;  // the panel under the window is taken anew at its new place
  drawSlideFrame(c, windowY);
  return true;
}

// For example, a 16-byte text such as eight full-width Shift-JIS characters gets height 48.
int subtitleHeight(size_t bytes) { return bytes <= 15 ? 72 : bytes <= 23 ? 48 : 32; }

void showSubtitle(WindowEffectContext& c, EffectText& text, std::string_view first, std::string_view second) {
  pause(c, kSubtitlePauseMs);
  graphics::startFrameClock(c.host, c.clock);
  struct Line {
    std::string_view text;
    int centreWidth, y;
  };
  // The first line is centred in 640 pixels rather than the screen width, while the second uses
  // the full kScreenWidth.
  for (const Line& line : {Line{first, 640, 120}, Line{second, graphics::kScreenWidth, 260}}) {
    const int height = subtitleHeight(line.text.size());
    const platform::FontId font = text.fonts.openFont(kTitleFace, height, true);
    const int width = text.fonts.textWidth(font, line.text, CodePage::ShiftJis);
    fadeInText(c, text.fonts, font, line.text, (line.centreWidth - width) / 2, line.y, height);
  }
  pause(c, kSubtitleHoldMs);
}

void flashScreen(WindowEffectContext& c) {
  // The screen is saved once, and each white frame is undone from that copy. The flash lasts about
  // 7 × 40 ms plus event pumping.
  const graphics::Surface saved = c.window.screen;
  for (int i = 0; i < 7; ++i) {
    c.window.screen.fill(255, 255, 255);
    c.host.present();
    pause(c, 20);
    graphics::copySurface(c.window.screen, saved);
    c.host.present();
    pause(c, 20);
  }
}

void shakeWindow(WindowEffectContext& c, int left, int top) {
  for (int n = 20; n >= 2; n -= 2) {
    // n takes ten values. 20, 16, 12, 8 and 4 have bit 1 clear and move to top − 20, while 18, 14,
    // 10, 6 and 2 move to top + 20, so the moves alternate and the first one goes to top − 20.
    c.host.setWindowPosition(left, (n & 2) != 0 ? top + 20 : top - 20);
    pause(c, 50);
  }
  c.host.setWindowPosition(left, top);
}

void letterbox(WindowEffectContext& c, int a, int b, int scale) {
  graphics::Surface& back = c.window.surfaces.backSurface;
  // The darkening works on a copy, which replaces the back surface only at the end.
  graphics::Surface copy = back;
  auto scaleRows = [&](int from, int to) {
    // Rows are clamped to the copy's height, and every byte across the stride is scaled. For
    // example, scale 8 turns 200 into 100, and scale 32 would give 400, which saturates at 255.
    // The lambda reads scale by reference, so the clamp below it already applies on the first
    // call.
    for (int y = std::max(from, 0); y < std::min(to, copy.height); ++y) {
      uint8_t* row = copy.row(y);
      for (int i = 0; i < copy.stride(); ++i) row[i] = static_cast<uint8_t>(std::min((row[i] * scale) >> 4, 255));
    }
  };
  scale = std::max(scale, 0);
  scaleRows(0, a);
  scaleRows(std::max(b, a), kScreenHeight);  // rows darkened once even when the bands overlap
  back = std::move(copy);
  showWhole(c, back);
}

LetterboxArguments parseLetterbox(std::string_view afterDigit) {
  // Only fields 1 to 3 are read, and field 0 is not used.
  const std::vector<std::string_view> parts = script::splitCommas(afterDigit, 4);
  LetterboxArguments a;
  a.top = script::decimalAt(parts, 1);
  a.bottom = script::decimalAt(parts, 2);
  a.scale = script::decimalAt(parts, 3);
  return a;
}

int completionPercent(const persist::GlobalFlags& e) {
  // The ranges hold 38 + 31 + 50 + 37 + 44 + 21 + 7 = 228 flags, which is kCompletionFlags.
  static constexpr int kRanges[][2] = {{1, 38}, {101, 131}, {201, 250}, {301, 337}, {401, 444}, {501, 521}, {601, 607}};
  int count = 0;
  for (const auto& range : kRanges) {
    for (int i = range[0]; i <= range[1]; ++i) count += e.get(i) ? 1 : 0;
  }
  // Integer division rounds down: 227 set flags give 99, and only all 228 give 100.
  return count * 100 / kCompletionFlags;
}

void showCompletion(WindowEffectContext& c, EffectText& text, int percent) {
  const std::string digits = std::to_string(percent);
  const platform::FontId font = text.fonts.openFont(kPlainFace, 32, text.fontBold);
  // Measuring the width first keeps the right edge at x 570 however many digits there are. The
  // digits are drawn over the current screen without clearing a box first.
  const int width = text.fonts.textWidth(font, digits, CodePage::ShiftJis);
  text.fonts.drawText(c.window.screen, 570 - width, 12, digits, CodePage::ShiftJis, font, {255, 255, 255});
  c.host.present();
}

}  // namespace tavrin::text
