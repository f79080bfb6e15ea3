// The text window's effects on a headless host with virtual time: close, open, slide, subtitles and the
// effects of `special`.
#include "text/window_effects.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless/headless_host.h"
#include "support/fake_font_service.h"
#include "support/quiet_sink.h"

namespace tavrin::text {
namespace {

// A window image of one colour (blue 40, green 80, red 120) over a full mask, a grey scene, and a back
// surface and screen showing the window at the bottom.
struct Rig {
  // The window image is two panels tall: the top panel holds the window colour and the bottom one
  // is all white, serving as the full mask. The constructor then composes the window, copies the
  // grey scene to the back surface, draws the window over it and copies that to the host's screen,
  // so every effect starts from a visible window over the scene.
  explicit Rig(std::vector<platform::ReplayEvent> events = {}) : host(std::move(events)) {
    pictures.windowImage = graphics::Surface(kPanelWidth, 2 * kPanelHeight);
    for (int y = 0; y < 2 * kPanelHeight; ++y) {
      uint8_t* row = pictures.windowImage.row(y);
      for (int x = 0; x < kPanelWidth; ++x) {
        if (y < kPanelHeight) {
          row[3 * x] = 40, row[3 * x + 1] = 80, row[3 * x + 2] = 120;
        } else {
          row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 255;
        }
      }
    }
    surfaces.sceneSurface.fill(100, 100, 100);
    text.windowVisible = true;
    composeWindow(window);
    graphics::copySurface(surfaces.backSurface, surfaces.sceneSurface);
    redrawWindow(window);
    graphics::copySurface(host.windowContents(), surfaces.backSurface);
  }
  // Every member is passed by reference, so what an effect writes to the text state, skipRequest
  // or effectBusy is seen in the rig's own fields.
  WindowEffectContext context() { return {host, clock, window, skipRequest, effectBusy}; }

  platform::HeadlessHost host;
  graphics::FrameClock clock;
  TextState text;
  TextWindowPictures pictures;
  GlyphRenderer glyphs;
  graphics::SurfaceSet surfaces;
  // The context draws straight onto the host's window surface, so what an effect leaves on screen
  // is what the tests read back; novel mode and skip level start at false and 0.
  TextWindowContext window{text, pictures, glyphs, surfaces, host.windowContents(), false, 0, 0};
  int skipRequest = 0;
  bool effectBusy = false;
};

// Exact match of one pixel, with bytes in blue, green, red order.
bool pixelIs(const graphics::Surface& s, int x, int y, uint8_t b, uint8_t g, uint8_t r) {
  const uint8_t* p = s.row(y) + 3 * x;
  return p[0] == b && p[1] == g && p[2] == r;
}

// The window picture's colour as the text blend lays it over the scene (within a level of rounding).
bool windowColourAt(const graphics::Surface& s, int x, int y) {
  const uint8_t* p = s.row(y) + 3 * x;
  // Each channel may be off by one for rounding in the blend.
  return std::abs(p[0] - 40) <= 1 && std::abs(p[1] - 80) <= 1 && std::abs(p[2] - 120) <= 1;
}

// Whether faded or skipped, closing must clear the page state set below and leave both the screen
// and the back surface equal to the scene.
TEST(window_effects, CloseFadesToTheBaseUnlessSkipping) {
  struct Case {
    int skipLevel;
    uint32_t minMs, maxMs;
  };
  // 32 levels of 8, one per 10 ms period: about a third of a second; skipping shows the base at once.
  for (const Case& c : {Case{0, 310, 340}, Case{1, 0, 0}}) {
    Rig rig;
    rig.window.skipLevel = c.skipLevel;
    // Page state is dirtied before closing, so the checks below show that the close resets the
    // cursor row, the empty flag and the colour.
    rig.text.page.cursorRow = 3;
    rig.text.page.pageEmpty = false;
    rig.text.textColour = 2;
    WindowEffectContext context = rig.context();
    closeWindow(context);
    const uint32_t took = rig.host.ticks();
    EXPECT_GE(took, c.minMs) << "skip level " << c.skipLevel;
    EXPECT_LE(took, c.maxMs) << "skip level " << c.skipLevel;
    EXPECT_FALSE(rig.text.windowVisible);
    EXPECT_TRUE(rig.text.page.pageEmpty);
    EXPECT_EQ(rig.text.page.cursorRow, 0);
    EXPECT_EQ(rig.text.textColour, 0);
    EXPECT_EQ(rig.host.windowContents().pixels, rig.surfaces.sceneSurface.pixels);
    EXPECT_EQ(rig.surfaces.backSurface.pixels, rig.surfaces.sceneSurface.pixels);
  }
}

// The sink sets skipRequest only while effectBusy is true, so the replayed click at 100 ms cuts
// the fade short and the close ends within 30 ms of it.
TEST(window_effects, AClickCutsTheCloseShortAndAHiddenWindowOnlyResetsTheCursor) {
  platform::ReplayEvent click;
  click.time = 100;
  click.type = platform::ReplayEvent::Type::Down;
  Rig rig({click});
  struct Sink : fixtures::QuietSink {
    explicit Sink(Rig& r) : rig(r) {}
    void onMouseDown(platform::MouseButton, int, int) override { rig.skipRequest = rig.effectBusy ? 1 : 0; }
    Rig& rig;
  } sink(rig);
  rig.host.setEventSink(&sink);
  WindowEffectContext context = rig.context();
  closeWindow(context);
  EXPECT_GE(rig.host.ticks(), 100u);
  EXPECT_LT(rig.host.ticks(), 130u);
  EXPECT_FALSE(rig.text.windowVisible);

  // The window is hidden by now, so a second close spends no time and only puts the cursor column
  // back to 0.
  rig.text.page.cursorCol = 7;
  const uint32_t before = rig.host.ticks();
  closeWindow(context);
  EXPECT_EQ(rig.host.ticks(), before);
  EXPECT_EQ(rig.text.page.cursorCol, 0);
}

// On a black screen, opening draws the window colour and returns true; once visible, a second open
// returns false and does nothing.
TEST(window_effects, OpenShowsAHiddenWindowOnce) {
  Rig rig;
  rig.text.windowVisible = false;
  rig.host.windowContents().fill(0, 0, 0);
  WindowEffectContext context = rig.context();
  EXPECT_TRUE(openWindow(context));
  EXPECT_TRUE(rig.text.windowVisible);
  EXPECT_TRUE(windowColourAt(rig.host.windowContents(), 400, 500));
  EXPECT_FALSE(openWindow(context));
}

// S050 = 0 moves the window up, again does nothing, any non-zero value brings it back down.
TEST(window_effects, FlipFollowsS050) {
  Rig rig;
  WindowEffectContext context = rig.context();
  struct Step {
    int32_t s050;
    bool moves;
    int windowY;
    int32_t normalised;
  };
  // Steps two and four repeat the window's current place, so nothing moves; step three's 5 counts
  // as down and is rewritten to 1 in the caller's variable.
  for (const Step& step : {Step{0, true, kWindowTopY, 0}, Step{0, false, kWindowTopY, 0},
                           Step{5, true, kWindowBottomY, 1}, Step{1, false, kWindowBottomY, 1}}) {
    int32_t s050 = step.s050;
    const uint32_t before = rig.host.ticks();
    EXPECT_EQ(slideWindow(context, s050), step.moves) << "S050 " << step.s050;
    EXPECT_EQ(s050, step.normalised);
    EXPECT_EQ(rig.text.windowY, step.windowY);
    // 410 pixels at 20 per 30 ms period: 21 periods.
    EXPECT_EQ(rig.host.ticks() - before, step.moves ? 630u : 0u) << "S050 " << step.s050;
    const graphics::Surface& screen = rig.host.windowContents();
    // The row just below the window's top shows the window, and 100 rows into its other position
    // shows the grey scene, so the old place was repainted.
    EXPECT_TRUE(windowColourAt(screen, 400, step.windowY + 1));
    const int otherY = step.windowY == kWindowTopY ? kWindowBottomY + 100 : kWindowTopY + 100;
    EXPECT_TRUE(pixelIs(screen, 400, otherY, 100, 100, 100));
  }
}

TEST(window_effects, SubtitleHeightsFollowTheByteCount) {
  struct Case {
    std::string text;
    int height;
  };
  // The cases pin the height boundaries: 15 bytes give 72 pixels, 16 to 23 bytes give 48, and 24
  // bytes give 32.
  for (const Case& c : {Case{std::string(15, 'a'), 72}, Case{std::string(16, 'a'), 48},
                        Case{std::string(23, 'a'), 48}, Case{std::string(24, 'a'), 32}}) {
    Rig rig;
    fixtures::FakeFontService fonts;
    EffectText effectText{fonts, false};
    WindowEffectContext context = rig.context();
    showSubtitle(context, effectText, c.text, "b");
    ASSERT_FALSE(fonts.fonts.empty());
    EXPECT_EQ(fonts.fonts.front().pixelHeight, c.height) << c.text.size() << " bytes";
    EXPECT_TRUE(fonts.fonts.front().bold);
    // Each text ends drawn in white, the first centred in 640 pixels at y 120.
    ASSERT_GE(fonts.textCalls.size(), 2u);
    const fixtures::FakeTextCall& last = fonts.textCalls.back();
    EXPECT_EQ(last.y, 260);
    EXPECT_EQ(last.colour.red, 255);
    // 300 ms, two fades of 64 periods of 20 ms, 1500 ms.
    EXPECT_EQ(rig.host.ticks(), 300u + 2 * 64 * 20 + 1500);
  }
}

// The three numbers after the empty first field give top 100, bottom 500 and scale 8. Rows 0 to 99
// and 500 to 599 drop to half of (200, 100, 50), the rows between keep it, and the back surface
// ends equal to the screen.
TEST(window_effects, LetterboxScalesTheBandsOnly) {
  Rig rig;
  rig.surfaces.backSurface.fill(200, 100, 50);
  WindowEffectContext context = rig.context();
  const LetterboxArguments a = parseLetterbox(",100,500,8");
  letterbox(context, a.top, a.bottom, a.scale);
  const graphics::Surface& screen = rig.host.windowContents();
  for (int y : {0, 99, 500, 599}) EXPECT_TRUE(pixelIs(screen, 10, y, 100, 50, 25)) << "row " << y;
  for (int y : {100, 499}) EXPECT_TRUE(pixelIs(screen, 10, y, 200, 100, 50)) << "row " << y;
  EXPECT_EQ(rig.surfaces.backSurface.pixels, screen.pixels);
}

// The flash runs 7 periods of 40 ms and puts back the pixels it changed. The shake at (30, 40)
// keeps x at 30, moves y by 20 either way, and records 11 positions, the last being the start.
TEST(window_effects, FlashAndShakeRestoreWhatTheyChange) {
  Rig rig;
  WindowEffectContext context = rig.context();
  const graphics::Surface before = rig.host.windowContents();
  flashScreen(context);
  EXPECT_EQ(rig.host.windowContents().pixels, before.pixels);
  EXPECT_EQ(rig.host.ticks(), 7u * 40);
  shakeWindow(context, 30, 40);
  const auto& positions = rig.host.windowPositions();
  ASSERT_EQ(positions.size(), 11u);
  EXPECT_EQ(positions[0], std::make_pair(30, 20));  // n = 20: bit 1 clear, up
  EXPECT_EQ(positions[1], std::make_pair(30, 60));  // n = 18: down
  EXPECT_EQ(positions[10], std::make_pair(30, 40));
}

TEST(window_effects, CompletionCountsTheSevenRanges) {
  // Only flags inside the seven ranges count, 228 flags in all. Flags 1 to 38 and 607 are inside
  // and 39 is not, so the percentage is 39 · 100 / 228 = 17.
  persist::GlobalState global;
  EXPECT_EQ(completionPercent(global.e), 0);
  for (int i = 1; i <= 38; ++i) global.e.set(i);
  global.e.set(39);   // outside every range
  global.e.set(607);
  EXPECT_EQ(completionPercent(global.e), 39 * 100 / 228);
  Rig rig;
  fixtures::FakeFontService fonts;
  EffectText effectText{fonts, false};
  WindowEffectContext context = rig.context();
  showCompletion(context, effectText, completionPercent(global.e));
  ASSERT_EQ(fonts.textCalls.size(), 1u);
  EXPECT_EQ(fonts.textCalls[0].text, "17");
  // The percentage is drawn right-aligned, so its x plus its aliased width comes to 570.
  EXPECT_EQ(fonts.textCalls[0].x + fonts.textWidth(fonts.textCalls[0].font, "17", CodePage::ShiftJis,
                                                   platform::TextSmoothing::Aliased), 570);
  EXPECT_EQ(fonts.fonts[0].pixelHeight, 32);
}

}  // namespace
}  // namespace tavrin::text
