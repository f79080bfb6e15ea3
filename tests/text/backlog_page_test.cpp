#include "text/backlog_page.h"

#include <gtest/gtest.h>

#include "support/fake_font_service.h"

namespace tavrin::text {
namespace {

void addLines(MessageLog& log, int count, int voiceAt = -1) {
  for (int i = 0; i < count; ++i) {
    const std::string line = i == voiceAt ? "@V1" : "line " + std::to_string(i);
    for (char c : line) log.logAppendByte(static_cast<uint8_t>(c));
    log.logEndLine();
  }
}

// A page on a black scene with a black bar, a white 24 × 30 thumb and a white 36 × 18 voice icon.
struct Page {
  MessageLog log;
  graphics::Surface back{800, 600}, window{800, 600}, scene{800, 600};
  fixtures::FakeFontService fonts;
  BacklogPage page;

  BacklogContext context() { return {log, back, window, fonts, fonts.openFont("x", kBacklogFontHeight, false)}; }
  void open() {
    graphics::Surface bar(128, 570), thumb(24, 60), icon(72, 36);
    thumb.fill(255, 255, 255);
    icon.fill(255, 255, 255);
    page.setPictures(bar, thumb, icon);
    BacklogContext c = context();
    page.open(c, scene);
  }
  bool iconInRow(int row) const { return window.row(10 + 19 * row + 5)[(150 + 5) * 3] > 200; }
};

TEST(backlog_page, TheThousandAndFirstLineDropsTheOldest) {
  MessageLog log;
  addLines(log, 1001);
  EXPECT_EQ(log.logCount, 1000);
  EXPECT_EQ(log.line(0), "line 1");
  EXPECT_EQ(log.line(999), "line 1000");
}

// 40 lines with a voice marker as line 11: at scroll 0 it is the first visible row and shows nothing;
// one row further back it is the second row, with its icon, and a click on it gives its voice.
TEST(backlog_page, AVoiceMarkerInTheFirstRowShowsNoIconUntilScrolledDown) {
  Page p;
  addLines(p.log, 40, 11);
  p.open();
  EXPECT_EQ(p.page.visibleRows(p.log)[0], "@V1");
  EXPECT_TRUE(p.page.rowVoice[0].empty());
  EXPECT_FALSE(p.iconInRow(0));
  BacklogContext c = p.context();
  EXPECT_EQ(p.page.press(c, 160, 15), "");
  p.page.press(c, 700, 20);  // the up arrow: two lines back
  p.page.release();
  p.page.press(c, 700, 565);  // the down arrow: one… two lines forward
  p.page.release();
  p.page.wheel(c, 1);  // four back, then the bar: (40 − 29) × (500 − 450) / 500 = 1
  p.page.press(c, 700, 490);
  p.page.release();
  ASSERT_EQ(p.page.logScroll, 1);
  EXPECT_EQ(p.page.rowVoice[1], "V1");
  EXPECT_TRUE(p.iconInRow(1));
  EXPECT_FALSE(p.iconInRow(0));
  EXPECT_EQ(p.page.press(c, 160, 10 + 19 + 5), "V1");
}

TEST(backlog_page, TheThumbFollowsTheScrollAndTheFirstLineWithIt) {
  Page p;
  addLines(p.log, 129);
  p.open();
  p.page.logScroll = 50;
  BacklogContext c = p.context();
  p.page.draw(c);
  EXPECT_EQ(BacklogPage::thumbY(129, 50), 280);
  EXPECT_EQ(p.page.visibleRows(p.log)[0], "line 50");
  EXPECT_GT(p.window.row(280 + 15)[(694 + 12) * 3], 200);
  EXPECT_LT(p.window.row(280 - 3)[(694 + 12) * 3], 200) << "above the thumb only the bar shows";
}

TEST(backlog_page, ScrollingStaysWithinTheLogAndFewerThanThirtyLinesDoNotScroll) {
  struct Case {
    int lines, wheels, expected;
  };
  for (const Case c : {Case{20, 3, 0}, Case{35, 3, 6}, Case{100, 30, 71}, Case{100, -2, 0}}) {
    Page p;
    addLines(p.log, c.lines);
    p.open();
    BacklogContext ctx = p.context();
    for (int i = 0; i < std::abs(c.wheels); ++i) p.page.wheel(ctx, c.wheels > 0 ? 1 : -1);
    EXPECT_EQ(p.page.logScroll, c.expected) << c.lines << " lines, " << c.wheels << " turns";
    EXPECT_EQ(p.page.visibleRows(p.log).size(), static_cast<size_t>(std::min(c.lines, 29)));
  }
}

TEST(backlog_page, TheBarDragFollowsThePointerUntilReleased) {
  Page p;
  addLines(p.log, 129);
  p.open();
  BacklogContext c = p.context();
  p.page.press(c, 700, 40);  // v = 0: the oldest
  EXPECT_EQ(p.page.dragMode, kDragBar);
  EXPECT_EQ(p.page.logScroll, 100);
  p.page.pointerMove(c, 300, 290);  // anywhere: v = 250
  EXPECT_EQ(p.page.logScroll, 50);
  p.page.release();
  p.page.pointerMove(c, 300, 600);
  EXPECT_EQ(p.page.logScroll, 50);
  EXPECT_EQ(p.page.dragMode, kDragNone);
}

}  // namespace
}  // namespace tavrin::text
