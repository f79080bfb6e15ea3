#pragma once
// Frame pacing for every timed display loop, on the host's clock: in the headless backend the clock is
// virtual, so an effect shows the same frames, in the same number of steps, for the same time, on every run.
#include <cstdint>

#include "platform/host.h"

namespace tavrin::graphics {

// The start of the current frame period. Whoever paces a loop starts the clock before its first frame.
struct FrameClock {
  uint32_t frameStart = 0;
};

// What the player asked of the running effect or timed display (the shell's skipRequest).
enum SkipRequest : int {
  kSkipNone = 0,
  kSkipEffect = 1,     // cut the running effect short
  kSkipForClose = 2,   // a close was asked for during an effect: ask once it has ended
};

// frameStart ← now.
void startFrameClock(platform::Host& host, FrameClock& clock);

// Processes pending window messages, then sleeps to the end of the current period of `periodMs` and returns
// how many periods have passed since frameStart (at least 1); frameStart advances by that many periods.
// The caller advances its animation by the result, so a slow machine skips frames instead of slowing down.
// A period of 0 counts as 1 ms. When the host's run is ending it returns kStopFrames at once: more frames
// than any effect has, so every paced loop reaches its end (small enough that callers' multiples fit an int).
inline constexpr uint32_t kStopFrames = 1u << 16;
uint32_t nextFrame(platform::Host& host, FrameClock& clock, uint32_t periodMs);

// Sleeps until the host's tick count reaches `tick` (not at all when it has passed or the run is ending),
// then processes pending
// window messages. Steps paced this way take their deadline (now + period) when they start.
void waitUntil(platform::Host& host, uint32_t tick);

}  // namespace tavrin::graphics
