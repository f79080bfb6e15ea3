/*
 * Checks the notice banner and the confirm band on 800-pixel-wide surfaces of three bytes per
 * pixel. tintNoticeStrip and darkenBand scale each row by a per-row weight out of 256.
 * prepareNotice and openConfirmBand draw text through a fake font service whose recorded calls
 * show each position and colour. runNotice plays the banner on a headless host whose clock moves
 * only as the code waits. The hover and close calls act on the ConfirmBand that was opened, and
 * closing puts back the pixels it covered.
 */
#include "text/notice.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "support/fake_font_service.h"
#include "text/confirm_band.h"

namespace tavrin::text {
namespace {

// Fills every channel with v, so each blend can be worked out from one known input.
graphics::Surface grey(int w, int h, uint8_t v) {
  graphics::Surface s(w, h);
  s.fill(v, v, v);
  return s;
}

// Each case pairs a row with its weight out of 256: 20 per row up to 160 at row 8, flat through
// row 43, then down to 0 at row 51. Row 8, blue: (200 · 96 + 128 · 160) >> 8 = 155.
TEST(Notice, TheStripIsTintedDarkBlueMostInItsMiddle) {
  graphics::Surface strip = grey(800, kNoticeHeight, 200);
  tintNoticeStrip(strip);
  struct Case {
    int row, weight;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 20}, Case{7, 140}, Case{8, 160}, Case{43, 160}, Case{44, 140}, Case{51, 0}}) {
    SCOPED_TRACE(c.row);
    // Pixel 400, the middle of the row, at three bytes per pixel.
    const uint8_t* p = strip.row(c.row) + 3 * 400;
    EXPECT_EQ(p[0], (200 * (256 - c.weight) + 128 * c.weight) >> 8);  // blue
    EXPECT_EQ(p[1], (200 * (256 - c.weight) + 64 * c.weight) >> 8);   // green
    EXPECT_EQ(p[2], (200 * (256 - c.weight)) >> 8);                    // red
  }
}

TEST(Notice, TextIsCentredBlackThenWhiteAndTheFadeRunsOnTheClock) {
  fixtures::FakeFontService fonts;
  NoticeBanner notice;
  const graphics::Surface screen = grey(800, 600, 90);
  const platform::FontId font = fonts.openFont("x", kNoticeFontHeight, false);
  prepareNotice(notice, screen, fonts, font, "\xB1\xA3\xB4\xE6");  // 保存
  ASSERT_EQ(fonts.textCalls.size(), 2u);
  const int width = static_cast<platform::FontService&>(fonts).textWidth(font, "\xB1\xA3\xB4\xE6", CodePage::Gbk);
  // The first call is the black shadow, 3 pixels right of and below the centred white text drawn
  // second.
  EXPECT_EQ(fonts.textCalls[0].x, (800 - width) / 2 + 3);
  EXPECT_EQ(fonts.textCalls[0].y, 6);
  EXPECT_EQ(fonts.textCalls[0].colour.red, 0);
  EXPECT_EQ(fonts.textCalls[1].x, (800 - width) / 2);
  EXPECT_EQ(fonts.textCalls[1].y, 3);
  EXPECT_EQ(fonts.textCalls[1].colour.red, 255);

  platform::HeadlessHost host;
  host.windowContents() = screen;
  graphics::FrameClock clock;
  const uint32_t start = host.ticks();
  runNotice(notice, host, clock, 500);
  // 16 periods of 20 ms in, the hold, 16 periods out.
  EXPECT_EQ(host.ticks() - start, 16 * 20 + 500 + 16 * 20);
  // After the fade out the screen equals the grey original again, so the strip's area was
  // restored.
  EXPECT_EQ(host.windowContents().pixels, screen.pixels);  // the strip is put back
}

// Rows are scaled by 255 at the edges (rows 0 and 87), by 255 − 180 = 75 at rows 15 and 72, and by
// 63 across the flat middle, rows 16 to 71.
TEST(ConfirmBand, DarkenedTowardsTheMiddleWithTheOptionsAndTheYesArea) {
  graphics::Surface band = grey(800, kBandHeight, 200);
  darkenBand(band);
  EXPECT_EQ(band.row(0)[0], (200 * 255) >> 8);
  EXPECT_EQ(band.row(87)[0], (200 * 255) >> 8);
  EXPECT_EQ(band.row(15)[0], (200 * (255 - 180)) >> 8);
  EXPECT_EQ(band.row(16)[0], (200 * 63) >> 8);
  EXPECT_EQ(band.row(71)[0], (200 * 63) >> 8);
  EXPECT_EQ(band.row(72)[0], (200 * (255 - 180)) >> 8);

  struct Case {
    int x, y;
    bool yes;
  };
  // The yes area fits x 300 to 369 and y 194 to 223 inclusive; each case probes one edge, just
  // inside or just outside.
  for (const Case& c : {Case{300, 194, true}, Case{370, 194, false}, Case{369, 223, true}, Case{330, 193, false},
                        Case{330, 224, false}, Case{299, 200, false}}) {
    EXPECT_EQ(onConfirmYes(c.x, c.y), c.yes) << c.x << "," << c.y;
  }

  fixtures::FakeFontService fonts;
  graphics::Surface window = grey(800, 600, 200);
  const graphics::Surface before = window;
  ConfirmBand confirm;
  openConfirmBand(confirm, window, fonts, fonts.openFont("x", 32, false), "Q", kConfirmQuickLoad);
  EXPECT_TRUE(confirm.open);
  // The band's top is at row 150, so screen row 166 shows band row 16's darkening.
  EXPECT_EQ(window.row(150 + 16)[0], (200 * 63) >> 8);
  ASSERT_EQ(fonts.textCalls.size(), 3u);  // the question, "是" grey, "否" yellow
  EXPECT_EQ(fonts.textCalls[1].x, 300);
  EXPECT_EQ(fonts.textCalls[1].colour.red, 128);
  EXPECT_EQ(fonts.textCalls[2].x, 390);
  EXPECT_EQ(fonts.textCalls[2].colour.blue, 0);
  EXPECT_TRUE(confirmHover(confirm, window, fonts, 300, 194));
  // Moving within the same option returns false and draws nothing, so only the change to "是" added
  // text calls.
  EXPECT_FALSE(confirmHover(confirm, window, fonts, 310, 200));  // no change, no redraw
  EXPECT_EQ(fonts.textCalls.size(), 5u);
  EXPECT_EQ(fonts.textCalls[3].colour.blue, 0);  // "是" yellow now
  // Closing restores the saved pixels and keeps the action the band was opened with.
  EXPECT_TRUE(confirmClose(confirm, window, false));
  EXPECT_EQ(window.pixels, before.pixels);
  EXPECT_EQ(confirm.action, kConfirmQuickLoad);
}

}  // namespace
}  // namespace tavrin::text
