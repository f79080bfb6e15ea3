/*
 * Shows a yes/no band across the kBandHeight rows at kBandTop of the window and reports the
 * answer. openConfirmBand keeps those window rows in saved and makes plain, a darkened copy
 * carrying the question. drawOptions then composes work from plain plus both options and pastes it
 * into the window. confirmHover redraws only when the pointer crosses onto or off the yes option,
 * and confirmClose pastes saved back and says whether to run the action. Keeping plain apart from
 * work lets the options change without darkening or drawing the question again.
 */
#include "text/confirm_band.h"

#include "graphics/blend.h"

namespace tavrin::text {
namespace {

constexpr int kEdgeRows = 16;
// Edge rows run from scale 255 at row 0 down to 255 − 12 · 15 = 75 at row 15, just above the
// middle's 63.
constexpr int kEdgeStep = 12;
constexpr int kMiddleScale = 63;
constexpr int kYesWidth = 70;
constexpr int kYesTop = 193;
constexpr int kYesBottom = 224;
constexpr platform::TextColour kWhite{255, 255, 255};
constexpr platform::TextColour kGrey{128, 128, 128};
constexpr platform::TextColour kYellow{255, 255, 0};
constexpr std::string_view kYesGbk = "\xCA\xC7";  // 是
constexpr std::string_view kNoGbk = "\xB7\xF1";   // 否

void drawOptions(ConfirmBand& band, platform::FontService& fonts) {
  // Starting from plain each time keeps earlier option colours from remaining.
  graphics::copySurface(band.work, band.plain);
  fonts.drawText(band.work, kBandYesX, kBandOptionY, kYesGbk, CodePage::Gbk, band.font, band.yes ? kYellow : kGrey);
  fonts.drawText(band.work, kBandNoX, kBandOptionY, kNoGbk, CodePage::Gbk, band.font, band.yes ? kGrey : kYellow);
}

}  // namespace

void darkenBand(graphics::Surface& band) {
  const graphics::BlendKernels& k = graphics::activeBlendKernels();
  const size_t n = static_cast<size_t>(band.stride());
  for (int i = 0; i < kEdgeRows; ++i) {
    k.darken(band.row(i), 255 - kEdgeStep * i, n, band.row(i));
    // Row i from the top and row 87 − i from the bottom get the same scale.
    k.darken(band.row(kBandHeight - 1 - i), 255 - kEdgeStep * i, n, band.row(kBandHeight - 1 - i));
  }
  for (int y = kEdgeRows; y < kBandHeight - kEdgeRows; ++y) k.darken(band.row(y), kMiddleScale, n, band.row(y));
}

void openConfirmBand(ConfirmBand& band, graphics::Surface& window, platform::FontService& fonts, platform::FontId font,
                     std::string_view gbkQuestion, int action) {
  // Copied before anything is drawn in the window, so close restores the untouched rows.
  graphics::copyRect(band.saved, 0, 0, window, 0, kBandTop, graphics::kScreenWidth, kBandHeight);
  graphics::copySurface(band.plain, band.saved);
  darkenBand(band.plain);
  band.font = font;
  const int width = fonts.textWidth(font, gbkQuestion, CodePage::Gbk);
  // The question is centred horizontally by its measured width.
  fonts.drawText(band.plain, (graphics::kScreenWidth - width) / 2, kBandQuestionY, gbkQuestion, CodePage::Gbk, font,
                 kWhite);
  band.question = std::string(gbkQuestion);
  band.action = action;
  // Each band opens with "no" selected.
  band.yes = false;
  band.open = true;
  drawOptions(band, fonts);
  graphics::copySurface(window, band.work, 0, kBandTop);
}

bool onConfirmYes(int x, int y) {
  // Both y bounds are exclusive, so rows 194 to 223 count.
  return x >= kBandYesX && x < kBandYesX + kYesWidth && y > kYesTop && y < kYesBottom;
}

bool confirmHover(ConfirmBand& band, graphics::Surface& window, platform::FontService& fonts, int x, int y) {
  // A closed band, or a pointer that stays on the same side, causes no redraw.
  if (!band.open || onConfirmYes(x, y) == band.yes) return false;
  band.yes = !band.yes;
  drawOptions(band, fonts);
  graphics::copySurface(window, band.work, 0, kBandTop);
  return true;
}

bool confirmClose(ConfirmBand& band, graphics::Surface& window, bool cancelled) {
  if (!band.open) return false;
  graphics::copySurface(window, band.saved, 0, kBandTop);
  band.open = false;
  // Cancelling always returns false, and closing an already closed band draws nothing.
  return !cancelled && band.yes;
}

}  // namespace tavrin::text
