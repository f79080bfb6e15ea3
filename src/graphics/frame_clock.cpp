/*
 * Paces loops on the host's tick count. startFrameClock marks a frame start. nextFrame processes
 * events, sleeps to the next period boundary and moves the start forward by whole periods.
 * waitUntil sleeps until an absolute tick.
 */
#include "graphics/frame_clock.h"

namespace tavrin::graphics {

void startFrameClock(platform::Host& host, FrameClock& clock) { clock.frameStart = host.ticks(); }

uint32_t nextFrame(platform::Host& host, FrameClock& clock, uint32_t periodMs) {
  const uint32_t period = periodMs == 0 ? 1 : periodMs;
  host.pumpEvents();
  if (host.stopRequested()) return kStopFrames;
  const uint32_t elapsed = host.ticks() - clock.frameStart;  // unsigned: right across the clock's wrap
  // For example, with a period of 20 and 45 ms elapsed, frames is 3, the sleep is 60 − 45 = 15,
  // and frameStart advances by 60.
  const uint32_t frames = elapsed < period ? 1 : elapsed / period + 1;
  host.sleep(frames * period - elapsed);
  clock.frameStart += frames * period;
  return frames;
}

void waitUntil(platform::Host& host, uint32_t tick) {
  // Taken as a signed difference, so a deadline just passed reads as negative even across the
  // clock's wrap, and no sleep follows.
  const int32_t remaining = static_cast<int32_t>(tick - host.ticks());
  if (remaining > 0 && !host.stopRequested()) host.sleep(static_cast<uint32_t>(remaining));
  host.pumpEvents();
}

}  // namespace tavrin::graphics
