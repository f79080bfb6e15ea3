#pragma once
// The notice banner: a short message across the middle of the picture on a dark-blue strip, faded in,
// held and faded out on the frame clock (so a headless run shows the same frames every time).
#include <cstdint>
#include <string_view>

#include "graphics/frame_clock.h"
#include "base/surface.h"
#include "platform/font_service.h"
#include "platform/host.h"

namespace tavrin::text {

inline constexpr int kNoticeTop = 214;
inline constexpr int kNoticeHeight = 52;
inline constexpr int kNoticeFontHeight = 48;
inline constexpr int kNoticeFadeStep = 16;      // weight per period
inline constexpr uint32_t kNoticePeriodMs = 20;

struct NoticeBanner {
  graphics::Surface banner{graphics::kScreenWidth, kNoticeHeight};
  graphics::Surface original{graphics::kScreenWidth, kNoticeHeight};
  graphics::Surface work{graphics::kScreenWidth, kNoticeHeight};
};

// Steps 2–4: the strip of `screen` at y = 214 kept, tinted dark blue (row weights 20·i towards the edges,
// 160 in the middle) and the GBK text drawn centred at height 48, black at (x + 3, 6) then white at (x, 3).
void prepareNotice(NoticeBanner& notice, const graphics::Surface& screen, platform::FontService& fonts,
                   platform::FontId font, std::string_view gbkText);
// The tint alone, for the strip's rows.
void tintNoticeStrip(graphics::Surface& strip);
// One frame of the fade: the banner over the original strip with weight v, shown in `window` at y = 214.
void drawNoticeFrame(NoticeBanner& notice, int v, graphics::Surface& window);

// Steps 5–8 on the host's clock: fade in by 16 per 20 ms, hold `holdMs`, fade out, restore the strip.
void runNotice(NoticeBanner& notice, platform::Host& host, graphics::FrameClock& clock, uint32_t holdMs);

}  // namespace tavrin::text
