// The transitions on virtual time: frames, durations and final pictures of all 25 effects, frame skipping on
// a slow clock, cutting short by a click, chosen pixels at chosen steps, and recorded frame hashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "graphics/transitions.h"
#include "platform/headless/headless_host.h"
#include "support/quiet_sink.h"

namespace tavrin::graphics {
namespace {

// Every byte of the old picture is below 101, every byte of the new one at least 150.
Surface makeOldPicture() {
  Surface s(kScreenWidth, kScreenHeight);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      uint8_t* p = s.row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x % 97), p[1] = static_cast<uint8_t>(y % 89), p[2] = static_cast<uint8_t>((x + y) % 101);
    }
  }
  return s;
}

Surface makeNewPicture() {
  Surface s(kScreenWidth, kScreenHeight);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      uint8_t* p = s.row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(150 + 7 * x % 100), p[1] = static_cast<uint8_t>(150 + 3 * y % 100);
      p[2] = static_cast<uint8_t>(200 + (x ^ y) % 50);
    }
  }
  return s;
}

const Surface& oldPicture() {
  static const Surface s = makeOldPicture();
  return s;
}
const Surface& newPicture() {
  static const Surface s = makeNewPicture();
  return s;
}

bool samePixel(const Surface& a, int ax, int ay, const Surface& b, int bx, int by) {
  return std::equal(a.row(ay) + 3 * ax, a.row(ay) + 3 * ax + 3, b.row(by) + 3 * bx);
}
bool isNew(const Surface& window, int x, int y) { return samePixel(window, x, y, newPicture(), x, y); }
bool isOld(const Surface& window, int x, int y) { return samePixel(window, x, y, oldPicture(), x, y); }

// FNV-1a over 8-byte words: quick enough to hash every frame of an effect.
uint64_t hashFrame(const Surface& s, uint64_t h) {
  for (size_t i = 0; i + 8 <= s.pixels.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.pixels.data() + i, 8);
    h = (h ^ word) * 1099511628211ull;
  }
  return h;
}

// Runs effects as the engine does, with a click from the replay setting the skip request. A slow machine is
// imitated by `stepCost`: each step's drawing takes that many ms of virtual time.
class Rig : fixtures::QuietSink {
 public:
  explicit Rig(uint32_t clickAt = 0, uint32_t stepCost = 0) : host(events(clickAt, stepCost)), stepCost_(stepCost) {
    host.setEventSink(this);
    host.setClockObserver([this](uint32_t) { afterSleep(); });
    surfaces.previousSurface = oldPicture();
    surfaces.backSurface = newPicture();
    host.windowContents() = oldPicture();
    vars.s(20) = 250;
    vars.s(21) = 550;
  }

  struct Outcome {
    uint32_t duration = 0;
    int frames = 0;  // presented
  };
  Outcome run(int effect) {
    TransitionContext context{host, surfaces, vars, random, skipRequest, modalOpen, effectBusy, settings, buffers, clock};
    const uint32_t start = host.ticks();
    const int presents = host.presentCount();
    runTransition(context, effect);
    return {host.ticks() - start, host.presentCount() - presents};
  }
  const Surface& window() { return host.windowContents(); }

  // Called at each wait with the number of waits so far: the frame the effect shows while it waits.
  std::function<void(int)> onWait;

  platform::HeadlessHost host;
  SurfaceSet surfaces;
  script::VariableTable vars;
  script::Random random;
  int skipRequest = 0;
  bool modalOpen = false, effectBusy = false;
  TransitionSettings settings;
  TransitionBuffers buffers;
  FrameClock clock;

 private:
  static std::vector<platform::ReplayEvent> events(uint32_t clickAt, uint32_t stepCost) {
    std::vector<platform::ReplayEvent> list;
    if (stepCost > 0) list.push_back({});  // a move at 0: the first step's cost, paid at its first pump
    if (clickAt > 0) {
      platform::ReplayEvent click;
      click.time = clickAt;
      click.type = platform::ReplayEvent::Type::Down;
      list.push_back(click);
    }
    return list;
  }
  void spend() {
    if (spending_ || stepCost_ == 0) return;
    spending_ = true;
    host.sleep(stepCost_);
    spending_ = false;
  }
  void afterSleep() {
    if (spending_) return;
    ++waits_;
    if (onWait) onWait(waits_);
    spend();
  }
  void onMouseMove(int, int) override { spend(); }
  void onMouseDown(platform::MouseButton, int, int) override { skipRequest = 1; }

  uint32_t stepCost_ = 0;
  bool spending_ = false;
  int waits_ = 0;
};

struct Expected {
  int effect;
  int frames;  // presented, including a final whole copy of the new picture where the effect makes one
  uint32_t duration;
};

// Frames and durations as the effect table gives them, with the frame clock returning 1 each time.
constexpr Expected kExpected[] = {
    {0, 1, 0},      {1, 16, 240},    {2, 16, 320},    {3, 70, 1400},   {4, 76, 1500},
    {5, 116, 2320}, {6, 14, 130},    {7, 60, 900},    {8, 80, 800},    {9, 23, 880},
    {10, 57, 1710}, {11, 59, 1770},  {12, 136, 2700}, {13, 130, 6450}, {14, 50, 1000},
    {15, 99, 0},    {16, 47, 1410},  {17, 64, 3200},  {18, 13, 480},   {19, 41, 600},
    {20, 21, 1600}, {21, 110, 4360}, {22, 110, 4360}, {23, 64, 2520},  {24, 132, 5240},
};

TEST(Transitions, EveryEffectEndsOnTheNewPictureAfterItsFramesAndDuration) {
  for (const Expected& e : kExpected) {
    Rig rig;
    const Rig::Outcome outcome = rig.run(e.effect);
    EXPECT_EQ(outcome.frames, e.frames) << "effect " << e.effect;
    EXPECT_EQ(outcome.duration, e.duration) << "effect " << e.effect;
    EXPECT_TRUE(rig.window().pixels == newPicture().pixels) << "effect " << e.effect;
    EXPECT_EQ(rig.vars.s(19), 0) << "effect " << e.effect;
    EXPECT_FALSE(rig.modalOpen || rig.effectBusy) << "effect " << e.effect;
  }
}

TEST(Transitions, SkippedFramesOnASlowClockStillEndOnTheNewPictureInAboutTheSameTime) {
  for (int effect : {5, 6, 9, 12, 13, 18, 19, 20, 21, 22, 23, 24}) {
    const uint32_t period = effectPeriodMs(effect), cost = 2 * period + period / 4;
    Rig rig(0, cost);  // the frame clock returns 3 at every step
    const Rig::Outcome outcome = rig.run(effect);
    const Expected& full = kExpected[effect];
    EXPECT_TRUE(rig.window().pixels == newPicture().pixels) << "effect " << effect;
    EXPECT_LE(outcome.frames, full.frames / 3 + 3) << "effect " << effect;
    // Slowing down instead would take about three times as long. The mosaic's two halves may each overrun
    // by two frames, and the rig charges one step's cost after the last wait.
    EXPECT_GE(outcome.duration + 3 * period, full.duration) << "effect " << effect;
    EXPECT_LE(outcome.duration, full.duration + 6 * period + cost) << "effect " << effect;
  }
}

// Effect 5 with the frame clock returning 3 from the first step: the tiles passed before step 4 turn fully new too.
TEST(Transitions, TileDissolveOnASlowClockLeavesNoTileHalfWay) {
  Rig rig(0, 45);
  std::vector<int> partial;
  rig.onWait = [&](int) {
    int count = 0;
    for (int t = 0; t < 100; ++t) {
      const int x = 80 * (t % 10) + 40, y = 60 * (t / 10) + 30;
      count += !isNew(rig.window(), x, y) && !isOld(rig.window(), x, y);
    }
    partial.push_back(count);
  };
  rig.run(5);
  ASSERT_FALSE(partial.empty());
  for (int count : partial) EXPECT_LE(count, 16);  // only the tiles ahead in the fade band
  EXPECT_TRUE(rig.window().pixels == newPicture().pixels);
}

TEST(Transitions, AClickCutsTheEffectShortAndShowsTheNewPictureAtOnce) {
  const std::set<int> recordsTheCut{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 16, 18, 19, 20};
  for (const Expected& e : kExpected) {
    if (e.duration == 0) continue;  // the cut, and effect 15, which never waits for a click to arrive
    Rig rig(e.duration / 2);
    const Rig::Outcome outcome = rig.run(e.effect);
    EXPECT_TRUE(rig.window().pixels == newPicture().pixels) << "effect " << e.effect;
    EXPECT_EQ(rig.vars.s(19), recordsTheCut.count(e.effect) ? 1 : 0) << "effect " << e.effect;
    if (e.effect == 6) {
      EXPECT_EQ(outcome.duration, e.duration);  // checks only after its loop
    } else {
      // The click is taken at the next pump; a frame-clock step pumps before its wait, so it can take two.
      EXPECT_LE(outcome.duration, e.duration / 2 + 2 * effectPeriodMs(e.effect)) << "effect " << e.effect;
    }
  }
}

// Runs `effect` and hands the window to `check` at wait number `wait`.
void atWait(int effect, int wait, const std::function<void(const Surface&)>& check, Rig& rig) {
  bool seen = false;
  rig.onWait = [&](int n) {
    if (n != wait) return;
    check(rig.window());
    seen = true;
  };
  rig.run(effect);
  EXPECT_TRUE(seen) << "effect " << effect << " never reached wait " << wait;
}

TEST(Transitions, StaircaseBandsGrowOnePixelPerStep) {
  Rig rig;
  atWait(3, 21, [](const Surface& w) {  // step 20: band b shows 21 − b pixels
    for (int y : {0, 299, 599}) {
      EXPECT_TRUE(isNew(w, 5 * 16 + 15, y));
      EXPECT_TRUE(isNew(w, 10 * 16 + 10, y));
      EXPECT_TRUE(isOld(w, 10 * 16 + 11, y));
      EXPECT_TRUE(isNew(w, 20 * 16, y));
      EXPECT_TRUE(isOld(w, 20 * 16 + 1, y));
      EXPECT_TRUE(isOld(w, 21 * 16, y));
    }
  }, rig);
}

TEST(Transitions, IrisShowsTheDiscOfItsStep) {
  Rig rig;
  atWait(4, 11, [](const Surface& w) {  // r = 105
    EXPECT_TRUE(isNew(w, 400, 300));
    EXPECT_TRUE(isNew(w, 500, 300));
    EXPECT_TRUE(isNew(w, 300, 300));
    EXPECT_TRUE(isNew(w, 400, 195));
    EXPECT_TRUE(isNew(w, 470, 370));  // 99 from the centre
    EXPECT_TRUE(isOld(w, 510, 300));
    EXPECT_TRUE(isOld(w, 400, 410));
    EXPECT_TRUE(isOld(w, 480, 380));  // 113 from the centre
  }, rig);
}

TEST(Transitions, IrisCornersAreNewEvenWhenTheLastDiscMissesThem) {
  Rig rig;
  rig.vars.s(20) = 400;
  rig.vars.s(21) = 300;  // R = 500: the last disc has radius 495
  rig.run(4);
  EXPECT_TRUE(isNew(rig.window(), 0, 0));
  EXPECT_TRUE(isNew(rig.window(), 799, 599));
}

TEST(Transitions, SplitRowsShowWholeHalfRowsAtTheirSplitPoints) {
  Rig rig;
  // The split points are the generator's first 600 numbers, as the effect draws them.
  script::Random copy = rig.random;
  std::vector<int> split(600);
  for (int& s : split) s = copy.next() % 600 + 20;
  atWait(14, 25, [&](const Surface& w) {  // after step 24: 25 × 24 = 600 half-rows shown
    int shown = 0;
    for (int y = 0; y < 600; ++y) {
      const int s = split[static_cast<size_t>(y)];
      const bool left = isNew(w, 0, y), right = s < 800 && isNew(w, 799, y);
      for (int x = 0; x < 800; ++x) {
        const bool expectNew = x < s ? left : right;
        ASSERT_TRUE(expectNew ? isNew(w, x, y) : isOld(w, x, y)) << x << "," << y;
      }
      shown += left + (s < 800 ? right : 0);
    }
    EXPECT_EQ(shown, 600);
  }, rig);
}

TEST(Transitions, DoorsCloseFromBothSidesTowardTheMiddle) {
  Rig rig;
  atWait(18, 6, [](const Surface& w) {  // w = 192
    EXPECT_TRUE(samePixel(w, 0, 10, newPicture(), 400 - 192, 10));
    EXPECT_TRUE(samePixel(w, 191, 10, newPicture(), 399, 10));
    EXPECT_TRUE(samePixel(w, 800 - 192, 10, newPicture(), 400, 10));
    EXPECT_TRUE(samePixel(w, 799, 10, newPicture(), 400 + 191, 10));
    EXPECT_TRUE(isOld(w, 192, 10));
    EXPECT_TRUE(isOld(w, 800 - 193, 10));
  }, rig);
}

TEST(Transitions, PushFromTheLeftMovesTheOldPictureRight) {
  Rig rig;
  atWait(19, 21, [](const Surface& w) {  // s = 400
    for (int x : {0, 123, 399}) EXPECT_TRUE(samePixel(w, x, 77, newPicture(), x + 400, 77)) << x;
    for (int x : {400, 555, 799}) EXPECT_TRUE(samePixel(w, x, 77, oldPicture(), x - 400, 77)) << x;
  }, rig);
}

TEST(Transitions, SteppedFadeRunsS016StepsOfFourPhases) {
  struct Case {
    int32_t s016;
    int frames;
  };
  for (const Case& c : {Case{0, 64}, Case{200, 64}, Case{-5, 64}, Case{1, 4}, Case{128, 512}}) {
    Rig rig;
    rig.vars.s(16) = c.s016;
    EXPECT_EQ(rig.run(17).frames, c.frames) << "S016 = " << c.s016;
    EXPECT_TRUE(rig.window().pixels == newPicture().pixels);
  }
  Rig rig;
  rig.vars.s(16) = 2;
  atWait(17, 4, [](const Surface& w) {  // s = 1 of 2: every pixel half-way
    for (int x : {0, 1, 300, 799}) {
      for (int c = 0; c < 3; ++c) {
        const int expected = (oldPicture().row(5)[3 * x + c] + newPicture().row(5)[3 * x + c]) / 2;
        EXPECT_EQ(w.row(5)[3 * x + c], expected);
      }
    }
  }, rig);
}

TEST(Transitions, SettingsAndNumbersOutsideTheTable) {
  {
    Rig rig;
    rig.settings.gMode = 1;
    const Rig::Outcome outcome = rig.run(13);
    EXPECT_EQ(outcome.frames, 1);
    EXPECT_EQ(outcome.duration, 0u);
    EXPECT_TRUE(rig.window().pixels == newPicture().pixels);
  }
  {
    Rig rig;
    rig.settings.skipLevel = 2;
    EXPECT_EQ(rig.run(21).duration, 0u);
    EXPECT_TRUE(rig.window().pixels == newPicture().pixels);
  }
  {
    Rig rig;
    EXPECT_EQ(rig.run(-3).frames, 1);
    EXPECT_TRUE(rig.window().pixels == newPicture().pixels);
  }
  for (int effect : {25, 99, 100000}) {
    Rig rig;
    rig.vars.s(19) = 1;
    rig.skipRequest = 1;
    const Rig::Outcome outcome = rig.run(effect);
    EXPECT_EQ(outcome.frames, 0);
    EXPECT_EQ(outcome.duration, 0u);
    EXPECT_TRUE(rig.window().pixels == oldPicture().pixels);  // nothing drawn
    EXPECT_EQ(rig.vars.s(19), 0);
    EXPECT_EQ(rig.skipRequest, 0);
    EXPECT_FALSE(rig.modalOpen || rig.effectBusy);
  }
}

TEST(Transitions, PreviousSurfaceFollowsInFullScreenTextModeAndAfterEffects15And16) {
  for (int effect : {15, 16}) {
    Rig rig;
    rig.run(effect);
    EXPECT_TRUE(rig.surfaces.previousSurface.pixels == newPicture().pixels) << "effect " << effect;
  }
  Rig rig;
  rig.vars.s(150) = 1;
  rig.run(2);
  EXPECT_TRUE(rig.surfaces.previousSurface.pixels == newPicture().pixels);
  Rig plain;
  plain.run(2);
  EXPECT_TRUE(plain.surfaces.previousSurface.pixels == oldPicture().pixels);
}

TEST(Transitions, MosaicFrameFillsBlocksWithTheirCornerColourClippedAtTheEdges) {
  Rig rig;
  TransitionContext context{rig.host, rig.surfaces, rig.vars, rig.random, rig.skipRequest, rig.modalOpen,
                            rig.effectBusy, rig.settings, rig.buffers, rig.clock};
  for (int b : {1, 3, 28, 40}) {
    mosaicFrame(context, newPicture(), b);
    const Surface& w = rig.window();
    for (int y : {0, 1, 299, 598, 599}) {
      for (int x : {0, 2, 401, 797, 799}) {
        EXPECT_TRUE(samePixel(w, x, y, newPicture(), x / b * b, y / b * b)) << "block " << b << " at " << x << "," << y;
      }
    }
    EXPECT_TRUE(w.pixels == rig.surfaces.workSurface.pixels);
  }
}

TEST(Transitions, ApproachRowMatchesItsReference) {
  std::mt19937 generator(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 2400u}) {
    for (int step : {0, 1, 16, 255}) {
      std::vector<uint8_t> current(n), target(n);
      for (size_t i = 0; i < n; ++i) current[i] = static_cast<uint8_t>(byte(generator)), target[i] = static_cast<uint8_t>(byte(generator));
      std::vector<uint8_t> reference = current;
      approachRow(current.data(), target.data(), n, static_cast<uint8_t>(step));
      approachRowReference(reference.data(), target.data(), n, static_cast<uint8_t>(step));
      EXPECT_EQ(current, reference) << n << " bytes, step " << step;
    }
  }
  uint8_t row[4] = {0, 250, 100, 100}, goal[4] = {255, 0, 110, 100};
  approachRow(row, goal, 4, 16);
  EXPECT_EQ(std::vector<uint8_t>(row, row + 4), (std::vector<uint8_t>{16, 234, 110, 100}));
}

// What the mask-map effects leave in workSurface (their last frame), run whole and cut short by a click,
// as hashes recorded like the frames' below.
TEST(Transitions, MaskMapEffectsLeaveTheirLastFrameInTheWorkSurface) {
  const std::tuple<int, uint32_t, uint64_t> recorded[] = {
      {21, 0, 0x504b9b0564d2f568ull}, {21, 300, 0x9ef7738be1fc3921ull}, {22, 0, 0xfb8d432c5bf08bb0ull},
      {22, 300, 0xd17279497b250edaull}, {23, 0, 0x96133a2a73ce87dbull}, {23, 300, 0x50c3ec1f94263b44ull},
      {24, 0, 0x96133a2a73ce87dbull}, {24, 300, 0x4a78e66cf3ba6c4bull},
  };
  const bool print = std::getenv("TAVRIN_PRINT_FRAME_HASHES") != nullptr;
  for (const auto& [effect, clickAt, hash] : recorded) {
    Rig rig(clickAt);
    rig.run(effect);
    const uint64_t work = hashFrame(rig.surfaces.workSurface, 1469598103934665603ull);
    if (print) std::printf("      {%d, %u, 0x%016llxull},\n", effect, clickAt, static_cast<unsigned long long>(work));
    else EXPECT_EQ(work, hash) << "effect " << effect << (clickAt ? ", cut short" : "");
    EXPECT_TRUE(rig.window().pixels == newPicture().pixels) << "effect " << effect;
  }
}

// The frames of effects that draw shapes, random orders and blends, as one hash per effect: the same on
// every run and every build. When a change of the pictures is intended, print the new values with
//   TAVRIN_PRINT_FRAME_HASHES=1 build/tests/tavrin_tests --gtest_filter=Transitions.FramesMatchTheirRecordedHashes
// and paste them here.
TEST(Transitions, FramesMatchTheirRecordedHashes) {
  const std::pair<int, uint64_t> recorded[] = {
      {4, 0x0f51923987bc16feull},  {5, 0xb33fd0e696052fa2ull},  {12, 0x318b8cdea095e079ull},
      {14, 0xf50d6bc149dca6daull}, {16, 0x96c8a2b978d2be75ull}, {17, 0x41695087bdb74f9eull},
      {20, 0x43b03822691d081bull}, {21, 0x6665cae2ff7265ecull}, {22, 0xebbfe345bb87d41eull},
      {23, 0xc867f34539aed267ull}, {24, 0x457aa3f226907fe1ull},
  };
  const bool print = std::getenv("TAVRIN_PRINT_FRAME_HASHES") != nullptr;
  for (const auto& [effect, hash] : recorded) {
    Rig rig;
    uint64_t frames = 1469598103934665603ull;
    rig.onWait = [&](int n) {
      if (n % 3 == 1) frames = hashFrame(rig.window(), frames);
    };
    rig.run(effect);
    frames = hashFrame(rig.window(), frames);
    if (print) std::printf("      {%d, 0x%016llxull},\n", effect, static_cast<unsigned long long>(frames));
    else EXPECT_EQ(frames, hash) << "effect " << effect;
  }
}

}  // namespace
}  // namespace tavrin::graphics
