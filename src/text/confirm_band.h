#pragma once
// The yes/no confirmation band: the 88 rows at y = 150 darkened towards the middle, a question in white
// and the options "是" and "否". Plain state and drawing; the shell routes the pointer to it and runs the
// chosen action.
#include <string>
#include <string_view>

#include "base/surface.h"
#include "platform/font_service.h"

namespace tavrin::text {

inline constexpr int kBandTop = 150;
inline constexpr int kBandHeight = 88;
inline constexpr int kBandQuestionY = 12;
inline constexpr int kBandOptionY = 44;
inline constexpr int kBandYesX = 300;
inline constexpr int kBandNoX = 390;
inline constexpr int kBandFontSize = 24;  // points

// The actions a band asks for.
enum ConfirmAction : int { kConfirmNone = 0, kConfirmQuickLoad = 1, kConfirmViewer = 2, kConfirmTitle = 3,
                           kConfirmOverwrite = 4 };

struct ConfirmBand {
  bool open = false;
  int action = kConfirmNone;  // the last one asked, also once closed
  std::string question;       // GBK
  bool yes = false;           // the pointer is on "是"
  graphics::Surface saved{graphics::kScreenWidth, kBandHeight};  // the rows to put back
  graphics::Surface plain{graphics::kScreenWidth, kBandHeight};  // darkened, with the question
  graphics::Surface work{graphics::kScreenWidth, kBandHeight};   // what is shown
  platform::FontId font = platform::kNoFont;
};

// Darkens a copy of the band's rows: rows i and 87 − i (i < 16) by (255 − 12·i) / 256, the middle by 63 / 256.
void darkenBand(graphics::Surface& band);
// Steps 1–3: keeps the rows of `window` at y = 150, draws the band with the question (GBK) and the options
// ("是" grey, "否" yellow) and shows it in `window`.
void openConfirmBand(ConfirmBand& band, graphics::Surface& window, platform::FontService& fonts, platform::FontId font,
                     std::string_view gbkQuestion, int action);
// Whether (x, y) on the picture is on "是": 300 ≤ x < 370 and 193 < y < 224.
bool onConfirmYes(int x, int y);
// Step 4: on a change redraws both options, the selected one yellow and the other grey; true when it changed.
bool confirmHover(ConfirmBand& band, graphics::Surface& window, platform::FontService& fonts, int x, int y);
// Step 5's drawing: puts the rows back. Returns whether the action is to run (not cancelled, "是" selected).
bool confirmClose(ConfirmBand& band, graphics::Surface& window, bool cancelled);

}  // namespace tavrin::text
