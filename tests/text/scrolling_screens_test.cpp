// The scrolling text screen and the credits roll: their data scripts, strips, views and timed loops on a
// headless host, and `sroll` and `special 5` in scripts.
#include "text/scrolling_screens.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "support/fake_font_service.h"
#include "support/game_builder.h"

namespace tavrin::text {
namespace {

std::string numberedLines(int count, const std::string& end = "}\n") {
  std::string text;
  for (int k = 0; k < count; ++k) text += "line " + std::to_string(k) + "\n";
  return text + end;
}

// A strip whose row y has blue level y mod 250 + 1 (never black).
graphics::Surface rowNumberedStrip(int lines) {
  graphics::Surface strip(kScrollStripWidth, kScrollLinePitch * lines);
  for (int y = 0; y < strip.height; ++y) std::fill_n(strip.row(y), strip.stride(), static_cast<uint8_t>(y % 250 + 1));
  return strip;
}

TEST(window_effects_scroll, TheScrollTextEndsAtItsClosingLineAndTenLinesShowAtOnce) {
  const std::vector<std::string> lines = readScrollText(numberedLines(3, "}\nafter\n"));
  EXPECT_EQ(lines, (std::vector<std::string>{"line 0", "line 1", "line 2"}));
  struct Case {
    int lines;
    uint32_t ms;  // one pixel per 30 ms up to 24 · lines − 240
  };
  for (const Case& c : {Case{10, 0}, Case{3, 0}, Case{12, 48 * 30}}) {
    platform::HeadlessHost host;
    graphics::FrameClock clock;
    bool stop = false;
    std::vector<std::string> shown;
    const std::vector<std::string> text = readScrollText(numberedLines(c.lines));
    ScrollRun run{host, clock, stop, [] { return false; }, [&](std::string_view l) { shown.emplace_back(l); }};
    const graphics::Surface strip = rowNumberedStrip(c.lines);
    runScrollScreen(run, strip, text);
    EXPECT_EQ(host.ticks(), c.ms) << c.lines << " lines";
    EXPECT_EQ(shown, text);
    // The last frame: view row r shows strip row 24·lines − 240 + r; outside the strip, black.
    const graphics::Surface& w = host.windowContents();
    const int end = scrollEndOffset(static_cast<size_t>(c.lines));
    const int firstShown = std::max(-end, 0);
    EXPECT_EQ(w.row(kScrollViewY + firstShown)[3 * kScrollViewX], (end + firstShown) % 250 + 1) << c.lines;
    if (firstShown > 0) {
      EXPECT_EQ(w.row(kScrollViewY + firstShown - 1)[3 * kScrollViewX], 0) << c.lines;
    }
    EXPECT_EQ(w.row(kScrollViewY + kScrollLinePitch * c.lines - end)[3 * kScrollViewX], 0) << c.lines;
    EXPECT_EQ(w.row(10)[3 * 100], 0);  // the rest of the screen black
  }
}

TEST(window_effects_scroll, TheCreditRollReadsPicturesAndLines) {
  const std::string longLine(130, 'x');
  const CreditRoll roll = readCreditRoll("40\nE01,3\nE02,10\n*\nDirector\n" + longLine + "\n\nEnd\n*\nignored\n");
  EXPECT_EQ(roll.periodMs, 40);
  ASSERT_EQ(roll.pictures.size(), 2u);
  EXPECT_EQ(roll.pictures[1].name, "E02");
  EXPECT_EQ(roll.pictures[1].line, 10);
  ASSERT_EQ(roll.lines.size(), 4u);
  EXPECT_EQ(roll.lines[1].size(), 100u);
  EXPECT_EQ(roll.lines[3], "End");
  // Short files: nothing, or a period only.
  for (const char* data : {"", "30", "30\n*", "\n\n\n"}) {
    const CreditRoll r = readCreditRoll(data);
    EXPECT_TRUE(r.lines.empty()) << data;
  }
}

TEST(window_effects_scroll, TheCreditColumnFadesAtBothEdgesAndIsBlackPastTheStrip) {
  graphics::Surface strip(kCreditStripWidth, 700);
  strip.fill(255, 255, 255);
  graphics::Surface column;
  creditColumn(strip, 0, column);
  ASSERT_EQ(column.width, kCreditColumnWidth);
  struct Row {
    int y;
    uint8_t level;
  };
  for (const Row& r : {Row{0, 0}, Row{127, 254}, Row{128, 255}, Row{471, 255}, Row{472, 254}, Row{599, 0}}) {
    EXPECT_EQ(column.row(r.y)[0], r.level) << "row " << r.y;
  }
  creditColumn(strip, 600, column);  // strip rows 600–699, then nothing
  EXPECT_EQ(column.row(50)[0], 100);
  EXPECT_EQ(column.row(150)[0], 0);
}

TEST(window_effects_scroll, TheCreditRollRunsItsFramesOnTheDeadlineAndBringsInItsPictures) {
  platform::HeadlessHost host;
  fixtures::FakeFontService fonts;
  const CreditRoll roll = readCreditRoll("20\nP1,2\n*\na\nb\nc\n*\n");
  const graphics::Surface strip = renderCreditStrip(roll.lines, fonts);
  EXPECT_EQ(strip.height, 3 * kCreditLinePitch + 600);
  graphics::Surface base = fixtures::solidPicture(800, 600, 0, 0, 90);
  std::vector<std::string> shown;
  CreditRun run{host, host.windowContents(), base, {fixtures::solidPicture(800, 600, 0, 200, 0)},
                [] { return false; }, [&](std::string_view l) { shown.emplace_back(l); }};
  runCreditRoll(run, roll, strip);
  // (3 · 32 + 600) / 2 frames of 20 ms.
  EXPECT_EQ(host.ticks(), 348u * 20);
  EXPECT_EQ(shown, roll.lines);
  // The picture of line 2 came in from frame 32 and now fills the left side.
  EXPECT_EQ(host.windowContents().row(300)[3 * 100 + 1], 200);
}

// sroll in a script: a click stops it only on a screen seen before (E999); the skip key always.
TEST(window_effects_scroll, AClickStopsTheScrollOnlyWhenE999IsSet) {
  struct Case {
    std::string setup;
    std::string replay;
    bool stopsEarly;
  };
  for (const Case& c : {Case{"", "1000 click 400 300\n", false}, Case{"!E999=1\n", "1000 click 400 300\n", true},
                        Case{"", "1000 keydown Shift\n", true}}) {
    fixtures::ScratchDir dir;
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                                 {{"main", c.setup + "*sroll\n!V001=1\n"}, {"sroll", numberedLines(40)}});
    fixtures::HeadlessGame game(dir.path(), c.replay);
    uint32_t endedAt = 0;
    game.host.setClockObserver([&](uint32_t now) {
      if (endedAt == 0 && game.engine.game.vars.v(1) == 1) endedAt = now;
    });
    game.runUntil(30000);
    ASSERT_NE(endedAt, 0u) << c.setup << c.replay;
    // 40 lines: 720 pixels, 21.6 s unless stopped.
    EXPECT_EQ(endedAt < 2000, c.stopsEarly) << c.setup << c.replay << " ended at " << endedAt;
    EXPECT_EQ(game.engine.shell.screenMode, 0);
    EXPECT_FALSE(game.engine.shell.menuLocked);
  }
}

}  // namespace
}  // namespace tavrin::text
