#pragma once
// The short screen effects around the text: closing the text window with a cross-fade and opening it
// again, sliding it between the bottom and the top of the screen, a chapter title faded in on black, and
// the small effects of `special` (white flash, window shake, letterbox darkening, completion percentage).
// Each runs to its end inside the command on the host's clock, pumping the host's events between frames.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/frame_clock.h"
#include "platform/host.h"
#include "persist/global_state.h"
#include "script/variables.h"
#include "text/text_window.h"

namespace tavrin::text {

inline constexpr int kSlideDistance = 410;
inline constexpr int kSlideStep = 20;
inline constexpr uint32_t kSlidePeriodMs = 30;
inline constexpr int kCloseFadeStep = 8;
inline constexpr uint32_t kCloseFadePeriodMs = 10;

// What the window effects work on.
struct WindowEffectContext {
  platform::Host& host;
  graphics::FrameClock& clock;
  TextWindowContext window;  // text state, window pictures, surfaces (the base is sceneSurface), screen
  int& skipRequest;          // a click during the fade sets it
  bool& effectBusy;
};

// `win_close`: resets the message state (cursor, large text, colour); when the window is shown, fades from
// the screen with the window to the base (at once while skipping; a click cuts the fade short), shows the
// base, copies it to the back surface, hides the window and marks the page empty.
void closeWindow(WindowEffectContext& c);
// `win_open`: a hidden window is shown again and drawn at once with its stored page. True when it opened.
bool openWindow(WindowEffectContext& c);
// `flip`: normalises `s050` to 1 (bottom) or 0 (top) and slides the window there, 20 pixels per 30 ms, the
// window picture drawn without its page text; nothing when it is already there. True when it moved.
bool slideWindow(WindowEffectContext& c, int32_t& s050);

// The font height of a subtitle text of `bytes` bytes: 72 up to 15 bytes, 48 up to 23, else 32.
int subtitleHeight(size_t bytes);

// Fonts and the text drawing the title, percentage and scrolling screens use.
struct EffectText {
  platform::FontService& fonts;
  bool fontBold = false;  // FONTBOLD
};

// `subtitle a,b`: waits 300 ms, fades `first` in centred in 640 pixels at y 120 and `second` centred in
// 800 at y 260 (ＭＳ 明朝 bold, black background, grey level +4 per 20 ms, then white), waits 1500 ms.
// Texts are Shift-JIS.
void showSubtitle(WindowEffectContext& c, EffectText& text, std::string_view first, std::string_view second);

// `special 0`: the white flash, seven times 20 ms white and 20 ms the saved screen.
void flashScreen(WindowEffectContext& c);
// `special 1`: the main window moves to top ± 20 for n = 20, 18, …, 2 (down when n has bit 1 set), 50 ms
// each, then back to (left, top).
void shakeWindow(WindowEffectContext& c, int left, int top);
// `special 2,a,b,c`: rows 0 … a − 1 and b … 599 of a copy of the back surface become byte × c ÷ 16
// (saturated); the copy goes back to the back surface and is shown.
void letterbox(WindowEffectContext& c, int a, int b, int scale);
// The arguments after "2,": three decimals, missing ones 0.
struct LetterboxArguments {
  int32_t top = 0, bottom = 0, scale = 0;
};
LetterboxArguments parseLetterbox(std::string_view afterDigit);

// `special 6`: the set E flags of the seven story ranges (228 flags) as a percentage.
inline constexpr int kCompletionFlags = 228;
int completionPercent(const persist::GlobalFlags& e);
// Draws the percentage in white at height 32, right-aligned to x = 570 at y = 12, on the screen.
void showCompletion(WindowEffectContext& c, EffectText& text, int percent);

}  // namespace tavrin::text
