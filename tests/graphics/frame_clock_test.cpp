// The frame clock on virtual time: periods, skipped frames, deadlines.
#include <gtest/gtest.h>

#include "graphics/frame_clock.h"
#include "platform/headless/headless_host.h"
#include "support/quiet_sink.h"

namespace tavrin::graphics {
namespace {

TEST(FrameClock, NextFrameCountsThePeriodsThatPassedAndEndsOnAPeriodBoundary) {
  struct Case {
    uint32_t work, period, frames, sleptTo;
  };
  // `work` ms pass between starting the clock and asking for the next frame.
  for (const Case& c : {Case{0, 20, 1, 20}, Case{19, 20, 1, 20}, Case{20, 20, 2, 40}, Case{45, 20, 3, 60},
                        Case{40, 20, 3, 60}, Case{7, 0, 8, 8}, Case{0, 0, 1, 1}}) {
    platform::HeadlessHost host;
    host.sleep(1000);
    FrameClock clock;
    startFrameClock(host, clock);
    host.sleep(c.work);
    EXPECT_EQ(nextFrame(host, clock, c.period), c.frames) << c.work << " ms of work, period " << c.period;
    EXPECT_EQ(host.ticks() - 1000, c.sleptTo) << c.work << " ms of work, period " << c.period;
    EXPECT_EQ(clock.frameStart, host.ticks());
  }
}

TEST(FrameClock, ASlowStepKeepsTheDurationByReturningMoreFrames) {
  platform::HeadlessHost host;
  FrameClock clock;
  startFrameClock(host, clock);
  uint32_t frames = 0;
  while (frames < 100) {
    host.sleep(45);  // each step's work takes longer than two periods
    frames += nextFrame(host, clock, 20);
  }
  EXPECT_EQ(frames, 102u);  // 3 per step
  EXPECT_EQ(host.ticks(), 102u * 20);
}

TEST(FrameClock, WorksAcrossTheWrapOfTheTickCount) {
  platform::HeadlessHost host;
  host.sleep(0xFFFFFFF0u);
  FrameClock clock;
  startFrameClock(host, clock);
  host.sleep(30);  // past the wrap
  EXPECT_EQ(nextFrame(host, clock, 20), 2u);
  EXPECT_EQ(host.ticks(), 0xFFFFFFF0u + 40);
  // A deadline beyond the wrap is still in the future.
  waitUntil(host, host.ticks() + 25);
  EXPECT_EQ(host.ticks(), 0xFFFFFFF0u + 65);
}

struct ClickCounter : fixtures::QuietSink {
  int downs = 0;
  void onMouseDown(platform::MouseButton, int, int) override { ++downs; }
};

TEST(FrameClock, WaitUntilSleepsOnlyForAFutureDeadlineAndThenPumpsEvents) {
  platform::ReplayEvent click;
  click.time = 30;
  click.type = platform::ReplayEvent::Type::Down;
  platform::HeadlessHost host({click});
  ClickCounter sink;
  host.setEventSink(&sink);
  waitUntil(host, 20);
  EXPECT_EQ(host.ticks(), 20u);
  EXPECT_EQ(sink.downs, 0);
  waitUntil(host, 35);
  EXPECT_EQ(host.ticks(), 35u);
  EXPECT_EQ(sink.downs, 1);  // delivered after the sleep
  waitUntil(host, 10);       // passed: no sleep
  EXPECT_EQ(host.ticks(), 35u);
}

}  // namespace
}  // namespace tavrin::graphics
