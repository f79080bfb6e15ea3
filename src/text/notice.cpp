/*
 * Builds and plays the notice banner. prepareNotice copies the screen strip into banner, keeps an
 * untouched copy in original, tints banner and draws the text with a shadow. runNotice then fades
 * from original to banner and back through drawNoticeFrame, paced by the frame clock, and finally
 * puts the original strip back. work is the scratch surface each frame is mixed into, so
 * prepareNotice must run first.
 */
#include "text/notice.h"

#include <algorithm>
#include <vector>

#include "graphics/blend.h"

namespace tavrin::text {
namespace {

constexpr int kTintEdgeRows = 8;
constexpr int kTintEdgeStep = 20;
constexpr int kTintMiddle = 160;
constexpr platform::TextColour kBlack{0, 0, 0};
constexpr platform::TextColour kWhite{255, 255, 255};

int tintWeight(int row) {
  // The weight depends on the distance to the nearer edge: rows 0–7 and 44–51 rise by 20 per row
  // from 0, all other rows get 160. For example, row 3 gives 60 and row 50 gives 20.
  const int fromEdge = std::min(row, kNoticeHeight - 1 - row);
  return fromEdge < kTintEdgeRows ? kTintEdgeStep * fromEdge : kTintMiddle;
}

}  // namespace

void tintNoticeStrip(graphics::Surface& strip) {
  std::vector<uint8_t> blue(static_cast<size_t>(strip.stride()));
  // The i + 2 check leaves any padding bytes at the end of the stride at 0.
  for (size_t i = 0; i + 2 < blue.size(); i += 3) {
    blue[i] = 128;     // blue
    blue[i + 1] = 64;  // green
    blue[i + 2] = 0;   // red
  }
  const graphics::BlendKernels& k = graphics::activeBlendKernels();
  for (int y = 0; y < strip.height; ++y) {
    // The source and the destination are the same row, so each row is tinted in place.
    k.crossFade(strip.row(y), blue.data(), tintWeight(y), blue.size(), strip.row(y));
  }
}

void prepareNotice(NoticeBanner& notice, const graphics::Surface& screen, platform::FontService& fonts,
                   platform::FontId font, std::string_view gbkText) {
  graphics::copyRect(notice.banner, 0, 0, screen, 0, kNoticeTop, graphics::kScreenWidth, kNoticeHeight);
  graphics::copySurface(notice.original, notice.banner);
  tintNoticeStrip(notice.banner);
  const int width = fonts.textWidth(font, gbkText, CodePage::Gbk);
  // Text wider than the screen gives a negative x.
  const int x = (graphics::kScreenWidth - width) / 2;  // C division: toward zero
  // The shadow is drawn first so the white text lies on top of it.
  fonts.drawText(notice.banner, x + 3, 6, gbkText, CodePage::Gbk, font, kBlack);
  fonts.drawText(notice.banner, x, 3, gbkText, CodePage::Gbk, font, kWhite);
}

void drawNoticeFrame(NoticeBanner& notice, int v, graphics::Surface& window) {
  const graphics::BlendKernels& k = graphics::activeBlendKernels();
  const size_t n = static_cast<size_t>(notice.work.stride());
  for (int y = 0; y < kNoticeHeight; ++y) k.crossFade(notice.original.row(y), notice.banner.row(y), v, n, notice.work.row(y));
  graphics::copySurface(window, notice.work, 0, kNoticeTop);
}

void runNotice(NoticeBanner& notice, platform::Host& host, graphics::FrameClock& clock, uint32_t holdMs) {
  graphics::Surface& window = host.windowContents();
  graphics::startFrameClock(host, clock);
  for (int v = 0; v < 256;) {
    drawNoticeFrame(notice, v, window);
    host.present();
    // v grows by 16 for each period that has passed, so frames skipped on a slow host still reach
    // full weight on time.
    v += kNoticeFadeStep * static_cast<int>(graphics::nextFrame(host, clock, kNoticePeriodMs));
  }
  // The loop can stop before drawing weight 256, so the finished banner is copied in directly.
  graphics::copySurface(window, notice.banner, 0, kNoticeTop);
  host.present();
  host.sleep(holdMs);
  // The clock is restarted so the hold time is not counted as fade periods.
  graphics::startFrameClock(host, clock);
  for (int v = 256 - kNoticeFadeStep; v >= 0;) {
    drawNoticeFrame(notice, v, window);
    host.present();
    v -= kNoticeFadeStep * static_cast<int>(graphics::nextFrame(host, clock, kNoticePeriodMs));
  }
  // The fade-out ends on a weight above zero, so the untouched strip is put back directly.
  graphics::copySurface(window, notice.original, 0, kNoticeTop);
  host.present();
}

}  // namespace tavrin::text
