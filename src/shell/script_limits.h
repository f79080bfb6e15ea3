#pragma once
// The ranges the shell holds numbers from scripts to where they become times the engine blocks or waits
// for: beyond them a value means nothing to a player, and unbounded it overflows the clock arithmetic or
// keeps the engine busy for years. A value outside its range counts as the nearest end.
#include <cstdint>

namespace tavrin::shell {

// `sleep MS` (no input meanwhile), the time `direct NAME,MS` shows its picture and the frame wait of
// `obj_set`, `obj_fix` and `obj_era`: at most a minute.
inline constexpr int32_t kMaxBlockingWaitMs = 60000;

// `shake TYPE,AMPLITUDE,DELAY` moves the window AMPLITUDE, AMPLITUDE − 2, … pixels, one move per DELAY ms:
// at most half the picture's width, a move a second, so a shake ends within 200 s.
inline constexpr int32_t kMaxShakeAmplitude = 400;
inline constexpr int32_t kMaxShakeDelayMs = 1000;

// `scroll NAME,DIRECTION,PERIOD,EFFECT` moves one pixel per PERIOD ms: at most a second per pixel.
inline constexpr int32_t kMaxScrollPeriodMs = 1000;

}  // namespace tavrin::shell
