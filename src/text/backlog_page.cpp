/*
 * Shows the message log as a page of kBacklogRows rows over a darkened copy of the scene, with a
 * scroll bar. open keeps the window in saved_, builds backdrop_ once (the darkened scene with the
 * bar blended in), then draw repaints the back surface from backdrop_ and copies it to the window.
 * Every scroll or hover change goes through draw. press, pointerMove, wheel and release share
 * logScroll, dragMode and hoverRow. draw refills rowVoice, and press reads it to return a clicked
 * voice. close empties bar_, thumb_ and voiceIcon_, so they are not drawn on a later open until
 * loadPictures or setPictures runs again.
 */
#include "text/backlog_page.h"

#include <algorithm>
#include <utility>

#include "graphics/blend.h"

namespace tavrin::text {
namespace {

constexpr platform::TextColour kWhite{255, 255, 255};
constexpr int kBarColourX = 0, kBarMaskX = 96, kBarWidth = 32;
// The arrows, the bar and the text column (x ranges exclusive at their left edge where the design says so).
constexpr int kArrowLeft = 690, kArrowRight = 722;
constexpr int kUpTop = 9, kUpBottom = 30, kDownTop = 560, kDownBottom = 580;
constexpr int kBarTop = 30, kBarBottom = 560;
// logScroll counts lines back from the newest, so adding a step scrolls up towards older lines.
constexpr int kArrowStep = 2, kWheelStep = 4;
constexpr int kBarTravel = 500, kBarOffset = 40, kThumbBottom = 530;
constexpr int kColumnLeft = 150, kColumnRight = 246, kColumnBottom = 560;

// Truncating division by the row pitch: y = 48 gives (48 − 10) / 19 = 2.
int rowOf(int y) { return (y - kBacklogTopY) / kBacklogRowPitch; }

}  // namespace

void BacklogPage::loadPictures(const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers) {
  graphics::loadGraphic(archives, "sys_bl_bar", bar_, buffers);
  graphics::loadGraphic(archives, "sys_bl_cur", thumb_, buffers);
  graphics::loadGraphic(archives, "sys_blVR.bmp", voiceIcon_, buffers);
}

void BacklogPage::setPictures(graphics::Surface bar, graphics::Surface thumb, graphics::Surface voiceIcon) {
  bar_ = std::move(bar);
  thumb_ = std::move(thumb);
  voiceIcon_ = std::move(voiceIcon);
}

void BacklogPage::open(BacklogContext& c, const graphics::Surface& scene) {
  // Taken before draw overwrites the window, so close can put the screen back.
  saved_ = c.window;
  backdrop_.setSizeForOverwrite(graphics::kScreenWidth, graphics::kScreenHeight);
  graphics::darken(scene, kBacklogDarkening, backdrop_);
  // The bar's colour under its mask beside it, by the text's rounded blend.
  const int rows = std::min(bar_.height, graphics::kScreenHeight - kBacklogTopY);
  // A picture too narrow to hold the mask columns, including an empty one, leaves the backdrop
  // without a bar.
  if (bar_.width >= kBarMaskX + kBarWidth) {
    for (int r = 0; r < rows; ++r) {
      // Pixels are 3 bytes, so the x offset is scaled by 3.
      uint8_t* out = backdrop_.row(kBacklogTopY + r) + kBacklogBarX * 3;
      blend_(out, bar_.row(r) + kBarColourX * 3, bar_.row(r) + kBarMaskX * 3, kBarWidth * 3, out);
    }
  }
  logScroll = 0;
  hoverRow = 0;
  draw(c);
  logOpen = true;
  dragMode = kDragNone;
}

void BacklogPage::close(BacklogContext& c) {
  graphics::copySurface(c.window, saved_);
  graphics::copySurface(c.back, saved_);
  saved_ = backdrop_ = bar_ = thumb_ = voiceIcon_ = graphics::Surface();
  logOpen = false;
  dragMode = kDragNone;
  hoverRow = 0;
}

int BacklogPage::maxScroll(const MessageLog& log) const { return std::max(0, log.logCount - kBacklogRows); }

int BacklogPage::firstLine(const MessageLog& log) const {
  return std::max(0, log.logCount - logScroll - kBacklogRows);
}

int BacklogPage::thumbY(int logCount, int scroll) {
  // max(1, …) avoids dividing by zero when the log fits. With 129 lines the maximum scroll is 100,
  // so scroll 50 gives 530 − 50 · 500 / 100 = 280.
  return kThumbBottom - scroll * kBarTravel / std::max(1, logCount - kBacklogRows);
}

void BacklogPage::drawVoiceIcon(graphics::Surface& target, int row, bool lit) const {
  // The icon is split in halves both ways: the two frames side by side, colour rows over mask
  // rows.
  const int w = voiceIcon_.width / 2, h = voiceIcon_.height / 2;
  if (w <= 0 || h <= 0) return;
  blendColourOverMask(target, kBacklogTextX, kBacklogTopY + kBacklogRowPitch * row, voiceIcon_, lit ? w : 0, w, h, blend_);
}

void BacklogPage::draw(BacklogContext& c) {
  graphics::copySurface(c.back, backdrop_);
  const int first = firstLine(c.log);
  for (int i = 0; i < kBacklogRows; ++i) {
    std::string& voice = rowVoice[static_cast<size_t>(i)];
    // Cleared for every row, so a voice from an earlier scroll position is never returned for an
    // empty or text row.
    voice.clear();
    if (first + i >= c.log.logCount) continue;
    const std::string_view line = c.log.line(first + i);
    if (!line.starts_with('@')) {
      c.fonts.drawText(c.back, kBacklogTextX, kBacklogTopY + kBacklogRowPitch * i, line, CodePage::ShiftJis, c.font, kWhite);
    } else if (i > 0) {  // a marker in the first row shows nothing
      voice = std::string(line.substr(1));
      // hoverRow is 1-based, so row i is lit when hoverRow is i + 1.
      drawVoiceIcon(c.back, i, hoverRow == i + 1);
    }
  }
  // The thumb needs at least two rows: one colour half over one mask half.
  if (c.log.logCount > kBacklogRows && thumb_.height >= 2) {
    blendColourOverMask(c.back, kBacklogThumbX, thumbY(c.log.logCount, logScroll), thumb_, 0, thumb_.width,
                        thumb_.height / 2, blend_);
  }
  graphics::copySurface(c.window, c.back);
}

bool BacklogPage::scrollTo(BacklogContext& c, int scroll) {
  // Pressing the up arrow at the top clamps to the same scroll and skips the redraw.
  scroll = std::clamp(scroll, 0, maxScroll(c.log));
  if (scroll == logScroll) return false;
  logScroll = scroll;
  draw(c);
  return true;
}

std::string BacklogPage::press(BacklogContext& c, int x, int y) {
  // Both edges of the bar column are excluded, so x runs from 691 to 721.
  const bool onBar = x > kArrowLeft && x < kArrowRight;
  if (onBar && y > kUpTop && y < kUpBottom) {
    dragMode = kDragUpArrow;
    scrollTo(c, logScroll + kArrowStep);
  } else if (onBar && y >= kDownTop && y < kDownBottom) {
    dragMode = kDragDownArrow;
    scrollTo(c, logScroll - kArrowStep);
  } else if (onBar && y >= kBarTop && y < kBarBottom) {
    dragMode = kDragBar;
    // A press on the bar jumps at once, through the same mapping as dragging.
    pointerMove(c, x, y);
  } else if (x >= kColumnLeft && x < kColumnRight && y >= kBacklogTopY && y <= kColumnBottom) {
    const int row = rowOf(y);
    // Row 0 always returns empty, because draw never stores a voice for the first row.
    if (row >= 0 && row < kBacklogRows) return rowVoice[static_cast<size_t>(row)];
  }
  return {};
}

void BacklogPage::pointerMove(BacklogContext& c, int x, int y) {
  if (dragMode == kDragBar) {
    // y = 40 maps to the maximum scroll (oldest), and y = 540 maps to 0. With a maximum of 100, y
    // = 290 gives v = 250 and scroll 100 · 250 / 500 = 50.
    const int v = std::clamp(y - kBarOffset, 0, kBarTravel);
    scrollTo(c, maxScroll(c.log) * (kBarTravel - v) / kBarTravel);
    return;
  }
  // While an arrow is held, the pointer neither hovers nor scrolls.
  if (dragMode != kDragNone) return;
  const bool inColumn = x >= kColumnLeft && x < kColumnRight && y > kBacklogTopY - 1 && y <= kColumnBottom;
  // min keeps the bottom edge at y = 560 in the last row.
  const int row = inColumn ? std::min(rowOf(y), kBacklogRows - 1) + 1 : 0;
  if (row == hoverRow) return;
  hoverRow = row;
  draw(c);
}

void BacklogPage::wheel(BacklogContext& c, int delta) {
  // A positive delta scrolls towards older lines.
  if (delta > 0) scrollTo(c, logScroll + kWheelStep);
  if (delta < 0) scrollTo(c, logScroll - kWheelStep);
}

std::vector<std::string> BacklogPage::visibleRows(const MessageLog& log) const {
  std::vector<std::string> rows;
  // Empty while the page is closed. The rows stop early when the log is shorter than a page.
  if (!logOpen) return rows;
  const int first = firstLine(log);
  for (int i = 0; i < kBacklogRows && first + i < log.logCount; ++i) rows.emplace_back(log.line(first + i));
  return rows;
}

}  // namespace tavrin::text
