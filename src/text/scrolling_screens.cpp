/*
 * Reads and plays two scrolling screens from data scripts. Scroll text is read with
 * readScrollText, drawn into one strip by renderScrollStrip, and moved through a fixed view by
 * runScrollScreen. Credits are read with readCreditRoll, drawn by renderCreditStrip, and rolled in
 * a grey column by runCreditRoll, while LeftSide fades pictures in on the left. In both cases all
 * the text is drawn into the strip first, with its size limited by maxLines, and shown is called
 * for each line as it comes into view.
 */
#include "text/scrolling_screens.h"

#include <algorithm>
#include <charconv>

#include "graphics/blend.h"
#include "script/command_table.h"

namespace tavrin::text {
namespace {

constexpr char kScrollFace[] = "ＭＳ ゴシック";
constexpr char kCreditFace[] = "ＭＳ 明朝";
// A strip never holds more pixels than any picture the engine decodes.
constexpr uint64_t kMaxStripPixels = graphics::kMaxPicturePixels;

size_t maxLines(int width, int pitch, int extraRows) {
  // This is the number of lines whose rows, plus extraRows blank rows, fit in the pixel limit at
  // this width.
  return static_cast<size_t>((kMaxStripPixels / static_cast<uint64_t>(width) - extraRows) / pitch);
}

// Calls `shown` for the lines whose top row has come above `visibleBottom`, from `next` on.
void announce(const std::function<void(std::string_view)>& shown, const std::vector<std::string>& lines, size_t& next,
              int firstRow, int pitch, int visibleBottom) {
  // Line k's top row is firstRow + pitch × k. next keeps its value between frames, so each line is
  // reported exactly once, in order.
  for (; next < lines.size() && firstRow + pitch * static_cast<int>(next) < visibleBottom; ++next) {
    if (shown) shown(lines[next]);
  }
}

// A pixel counts as text when any channel is above 127.
bool lit(const uint8_t* pixel) { return pixel[0] > 127 || pixel[1] > 127 || pixel[2] > 127; }

// The grey of row y of the column: the rows near the top and bottom edges fade, the others are white.
uint8_t columnLevel(int y) {
  // For example, row 10 gets the level 20, and the same fade is applied at the bottom edge.
  if (y < kCreditFadeRows) return static_cast<uint8_t>(2 * y);
  const int fromBottom = graphics::kScreenHeight - 1 - y;
  if (fromBottom < kCreditFadeRows) return static_cast<uint8_t>(2 * fromBottom);
  return 255;
}

// The left side of the screen at frame `frame`: the base early on, then each picture cross-faded in over
// 130 frames from the frame at which the roll has moved 32 × n pixels.
struct LeftSide {
  static constexpr int kWidth = kCreditColumnX;
  graphics::Surface from{kWidth, graphics::kScreenHeight}, target{kWidth, graphics::kScreenHeight},
      mixed{kWidth, graphics::kScreenHeight};

  void draw(CreditRun& run, const CreditRoll& roll, int frame) {
    // The base is only copied during the first frames; after that the left side keeps whatever was
    // last drawn there.
    if (frame < kCreditBaseFrames) graphics::copyRect(run.window, 0, 0, run.base, 0, 0, kWidth, graphics::kScreenHeight);
    for (size_t i = 0; i < roll.pictures.size() && i < run.pictures.size(); ++i) {
      // The roll moves 2 rows per frame, so it has moved pitch × line rows by frame pitch × line /
      // 2.
      const int start = kCreditLinePitch * roll.pictures[i].line / 2;
      if (frame < start || frame >= start + kCreditPictureFrames || run.pictures[i].empty()) continue;
      if (frame == start) {
        // On its first frame, a picture fades from the current left side to a black target with
        // the picture copied onto it.
        graphics::copyRect(from, 0, 0, run.window, 0, 0, kWidth, graphics::kScreenHeight);
        target.fill(0, 0, 0);
        graphics::copySurface(target, run.pictures[i]);
      }
      // The weight 2 × (frames + 1) reaches 256 on the 128th frame and is then held there.
      graphics::crossFadeScreens(from, target, std::min(2 * (frame - start + 1), 256), mixed);
      graphics::copySurface(run.window, mixed);
    }
  }
};

}  // namespace

std::vector<std::string_view> dataScriptLines(std::string_view data) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= data.size(); ++i) {
    // Both NUL and LF end a line; reaching the end of the data ends the last one.
    if (i < data.size() && data[i] != '\0' && data[i] != '\n') continue;
    std::string_view line = data.substr(start, i - start);
    // For example, "a\r\nb\n" gives "a" and "b", with no empty line after the final newline, and
    // "a\n\nb" gives "a", "", "b".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (i < data.size() || !line.empty()) lines.push_back(line);
    start = i + 1;
  }
  return lines;
}

std::vector<std::string> readScrollText(std::string_view data) {
  std::vector<std::string> lines;
  const size_t limit = maxLines(kScrollStripWidth, kScrollLinePitch, 0);
  for (std::string_view line : dataScriptLines(data)) {
    // The "}" line ends the text and is not kept.
    if (line == "}" || lines.size() == limit) break;
    lines.emplace_back(line);
  }
  return lines;
}

graphics::Surface renderScrollStrip(const std::vector<std::string>& lines, platform::FontService& fonts, bool bold) {
  // The strip is pitch rows per line, so an empty list gives a strip of height zero.
  graphics::Surface strip(kScrollStripWidth, kScrollLinePitch * static_cast<int>(lines.size()));
  const platform::FontId font = fonts.openFont(kScrollFace, kScrollFontHeight, bold);
  for (size_t k = 0; k < lines.size(); ++k) {
    fonts.drawText(strip, 0, kScrollLinePitch * static_cast<int>(k), lines[k], CodePage::ShiftJis, font,
                   {255, 255, 255}, platform::TextSmoothing::Smooth);
  }
  return strip;
}

// Text too short to scroll gives an offset of zero or less; the loop in runScrollScreen then does
// not run and only the final view is drawn.
int scrollEndOffset(size_t lineCount) { return kScrollLinePitch * static_cast<int>(lineCount) - 240; }

void drawScrollView(const graphics::Surface& strip, int offset, graphics::Surface& window) {
  graphics::Surface black(kScrollStripWidth, kScrollViewHeight);
  // The view is blanked first, so rows the strip does not cover stay black.
  graphics::copySurface(window, black, kScrollViewX, kScrollViewY);
  // copyRect clips to the strip: rows above or below it stay black.
  const int top = std::max(offset, 0);
  // With offset −30, drawing starts 30 rows down at strip row 0, with 30 fewer rows. With offset
  // 100, it starts at the view's top from strip row 100.
  graphics::copyRect(window, kScrollViewX, kScrollViewY + top - offset, strip, 0, top, kScrollStripWidth,
                     kScrollViewHeight - (top - offset));
}

void runScrollScreen(ScrollRun& run, const graphics::Surface& strip, const std::vector<std::string>& lines) {
  graphics::Surface& window = run.host.windowContents();
  window.fill(0, 0, 0);
  graphics::startFrameClock(run.host, run.clock);
  const int end = scrollEndOffset(lines.size());
  size_t announced = 0;
  for (int o = 0; o < end && !run.stopRequested && !run.closing();
       o += static_cast<int>(graphics::nextFrame(run.host, run.clock, kScrollPeriodMs))) {
    drawScrollView(strip, o, window);
    announce(run.shown, lines, announced, 0, kScrollLinePitch, o + kScrollViewHeight);
    run.host.present();
  }
  // The final view is drawn, and any lines not yet reported are reported, even after an early
  // stop.
  drawScrollView(strip, end, window);
  announce(run.shown, lines, announced, 0, kScrollLinePitch, INT32_MAX);
  run.host.present();
}

CreditRoll readCreditRoll(std::string_view data) {
  CreditRoll roll;
  const std::vector<std::string_view> lines = dataScriptLines(data);
  if (lines.empty()) return roll;
  roll.periodMs = script::parseDecimal(lines[0]);
  size_t i = 1;
  for (; i < lines.size() && (lines[i].empty() || lines[i][0] != '*'); ++i) {
    const size_t comma = lines[i].find(',');
    if (comma == std::string_view::npos) continue;
    roll.pictures.push_back({std::string(lines[i].substr(0, comma)), script::parseDecimal(lines[i].substr(comma + 1))});
  }
  const size_t limit = maxLines(kCreditStripWidth, kCreditLinePitch, graphics::kScreenHeight);
  for (++i; i < lines.size() && (lines[i].empty() || lines[i][0] != '*') && roll.lines.size() < limit; ++i) {
    // Credit lines are cut to kCreditLineBytes bytes and end at the next "*" line or at the limit.
    roll.lines.emplace_back(lines[i].substr(0, kCreditLineBytes));
  }
  return roll;
}

graphics::Surface renderCreditStrip(const std::vector<std::string>& lines, platform::FontService& fonts) {
  const int count = static_cast<int>(lines.size());
  // The strip has a screen's height of blank rows on top, so the roll starts from an empty column.
  graphics::Surface strip(kCreditStripWidth, kCreditLinePitch * count + graphics::kScreenHeight);
  const platform::FontId font = fonts.openFont(kCreditFace, kCreditFontHeight, false);
  for (int k = 0; k < count; ++k) {
    fonts.drawText(strip, 0, graphics::kScreenHeight + kCreditLinePitch * k, lines[static_cast<size_t>(k)],
                   CodePage::ShiftJis, font, {255, 255, 255}, platform::TextSmoothing::Aliased);
  }
  return strip;
}

void creditColumn(const graphics::Surface& strip, int p, graphics::Surface& column) {
  column.resize(kCreditColumnWidth, graphics::kScreenHeight);
  for (int y = 0; y < graphics::kScreenHeight; ++y) {
    uint8_t* out = column.row(y);
    const int sy = p + y;
    // Rows above or below the strip are drawn black.
    if (sy < 0 || sy >= strip.height) {
      std::fill_n(out, column.stride(), 0);
      continue;
    }
    const uint8_t* in = strip.row(sy) + 3 * kCreditColumnSource;
    const uint8_t level = columnLevel(y);
    // Each pixel becomes the row's grey level if it is lit and black otherwise, so the text's
    // colour is not kept.
    for (int x = 0; x < kCreditColumnWidth; ++x) std::fill_n(out + 3 * x, 3, lit(in + 3 * x) ? level : 0);
  }
}

void runCreditRoll(CreditRun& run, const CreditRoll& roll, const graphics::Surface& strip) {
  // The roll ends when the whole strip, blank top included, has passed at 2 rows per frame. Only
  // closing the window stops it early; stopRequested is not checked.
  const int end = kCreditLinePitch * static_cast<int>(roll.lines.size()) + graphics::kScreenHeight;
  graphics::Surface column;
  LeftSide left;
  size_t announced = 0;
  for (int p = 0, frame = 0; p < end && !run.closing(); p += 2, ++frame) {
    // The deadline is taken before drawing, so drawing time counts toward the period; a negative
    // period counts as 0.
    const uint32_t deadline = run.host.ticks() + static_cast<uint32_t>(std::max(roll.periodMs, 0));
    creditColumn(strip, p, column);
    graphics::copySurface(run.window, column, kCreditColumnX, 0);
    left.draw(run, roll, frame);
    announce(run.shown, roll.lines, announced, graphics::kScreenHeight, kCreditLinePitch, p + graphics::kScreenHeight);
    run.host.present();
    graphics::waitUntil(run.host, deadline);
  }
}

}  // namespace tavrin::text
