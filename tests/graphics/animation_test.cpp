// Animations: the entry reader's checks, the doubling, the paced playback on a host whose frames take
// time, and the anim and animq commands in scripts (skipping, S040, the sound, the state they leave).
#include "graphics/animation.h"

#include <gtest/gtest.h>

#include "audio/wady.h"
#include "authoring/anim_encoder.h"
#include "authoring/wady_encoder.h"
#include "graphics/jpeg_decoder.h"
#include "platform/font_service.h"
#include "base/byte_order.h"
#include "support/anim_builder.h"
#include "support/archive_builder.h"
#include "support/fake_font_service.h"
#include "support/game_builder.h"
#include "support/picture_builder.h"

namespace tavrin::graphics {
namespace {

using fixtures::AnimFrameSource;
using fixtures::AnimSource;
using fixtures::solidKeyFrame;

// Virtual time where showing a frame costs `presentMs` and a click arrives at `clickAt`.
class SlowHost final : public platform::Host {
 public:
  // Time moves only through sleep and present, so durations are exact.
  uint32_t ticks() override { return now; }
  void sleep(uint32_t ms) override { now += ms; }
  void pumpEvents() override {
    // The click is seen at the first event pump at or after clickAt, and only if a skip flag is
    // wired in.
    if (skipRequest && now >= clickAt) *skipRequest = 1;
  }
  void setEventSink(platform::EventSink*) override {}
  Surface& windowContents() override { return window; }
  // Each frame shown costs presentMs, which is how a slow machine is simulated.
  void present() override { now += presentMs; }
  void messageBox(const std::string&, const std::string&, platform::MessageIcon) override {}
  bool askOkCancel(const std::string&, const std::string&) override { return true; }
  void setTitle(const std::string&) override {}
  void setWindowPosition(int, int) override {}
  void setMenuBar(const platform::MenuBarView&) override {}
  void openPopupMenu() override {}
  bool setDisplayMode(platform::DisplayMode) override { return false; }
  platform::ScreenPoint pictureOrigin() override { return {}; }
  void warpPointer(platform::ScreenPoint, int, int) override {}
  platform::ScreenSize screenSize() override { return {800, 600}; }
  bool soundDeviceAvailable() override { return false; }
  bool openAudio(int, AudioRender) override { return false; }
  void closeAudio() override {}
  platform::FontService& fonts() override { return fakeFonts; }
  platform::LocalDateTime localDateTime() override { return {}; }

  uint32_t now = 0;
  uint32_t presentMs = 0;
  // The largest value means no click ever arrives.
  uint32_t clickAt = UINT32_MAX;
  int* skipRequest = nullptr;
  Surface window{kScreenWidth, kScreenHeight};
  fixtures::FakeFontService fakeFonts;
};

// Ten key frames of 40 × 30, frame k of blue level 20k.
AnimSource tenKeyFrames(int32_t period = 100) {
  AnimSource s;
  s.period = period;
  s.width = 40, s.height = 30;
  // Level 20k makes frame k recognisable: frame 9 leaves 180 in the first channel.
  for (int k = 0; k < 10; ++k) s.frames.push_back(solidKeyFrame(40, 30, static_cast<uint8_t>(20 * k), 0, 0));
  return s;
}

struct Played {
  AnimationRun run;
  uint32_t endedAt = 0;
  Surface back{kScreenWidth, kScreenHeight};
  Surface window;
};

// Plays an entry at (100, 50) on a SlowHost. An entry the reader or the check refuses returns a
// default Played, whose run shows nothing played.
Played play(const std::vector<uint8_t>& bytes, bool doubled = false, uint32_t presentMs = 0, bool skippable = false,
            uint32_t clickAt = UINT32_MAX, int quality = 0) {
  Played out;
  SlowHost host;
  int skipRequest = 0;
  host.presentMs = presentMs;
  host.clickAt = clickAt;
  host.skipRequest = &skipRequest;
  const std::optional<AnimEntry> entry = readAnimEntry(bytes);
  if (!entry || !checkAnimEntry(*entry, bytes.size())) return out;
  AnimationContext context{host, out.back, skipRequest, quality};
  playAnimation(context, *entry, bytes, 100, 50, doubled, skippable, out.run);
  out.endedAt = host.now;
  out.window = host.window;
  return out;
}

TEST(animation, TenFramesAtPeriod100LastASecondAndASlowMachineShowsEveryThird) {
  struct Case {
    uint32_t presentMs;
    std::vector<int> frames;
  };
  // With period 100 and 250 ms per present, frame 0 is shown until 250 ms. Frames 1 and 2 are
  // already late and are passed over, so the run waits for frame 3 at 300 ms and ends at 550 ms.
  // The same steps give 6 at 600 ms and 9 at 900 ms, ending at 1150 ms, within the 1000–1200 ms
  // bound.
  for (const Case& c : {Case{0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{250, {0, 3, 6, 9}}}) {
    const Played p = play(fixtures::buildAnimEntry(tenKeyFrames()), false, c.presentMs);
    EXPECT_EQ(p.run.framesDrawn, c.frames) << c.presentMs << " ms per frame";
    EXPECT_GE(p.run.durationMs, 1000);
    EXPECT_LE(p.run.durationMs, 1200);
    // The last frame stays: on the window and the back surface at (100, 50).
    EXPECT_NEAR(p.back.row(60)[3 * 110], 180, 2);
    EXPECT_NEAR(p.window.row(60)[3 * 110], 180, 2);
    // The picture ends at x 140, so x 150 keeps the back surface's 0.
    EXPECT_EQ(p.back.row(60)[3 * 150], 0);
  }
}

// Behind, partial frames are not drawn; a frame without a picture then draws the key frames skipped over,
// newest first, back to the first partial frame.
TEST(animation, LateFramesSkipPartialsAndRepeatsLookBack) {
  AnimSource s = tenKeyFrames();
  // Frame 1 becomes a 16 × 8 partial at (8, 4), frame 3 a repeat without data, and frame 6 keeps
  // its key picture but is marked partial.
  s.frames[1] = {kAnimPartialFrame, 8, 4, fixtures::jpegFile(fixtures::solidPicture(16, 8, 255, 255, 255), 95, false)};
  s.frames[3] = {kAnimRepeatFrame, 0, 0, {}};
  s.frames[6].kind = kAnimPartialFrame;
  // 250 ms per frame drawn: at 3 (2 skipped) the look-back draws key frame 2 and stops at partial 1; 6 is
  // reached late and not drawn; 7 is on time again.
  EXPECT_EQ(play(fixtures::buildAnimEntry(s), false, 250).run.framesDrawn, (std::vector<int>{0, 2, 7}));
  // On time, repeats draw nothing and partials are drawn at their offsets.
  const Played p = play(fixtures::buildAnimEntry(s));
  // On time, only the repeat, frame 3, is missing from the list.
  EXPECT_EQ(p.run.framesDrawn, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9}));
}

TEST(animation, ASkippableAnimationStopsAtAClick) {
  const std::vector<uint8_t> bytes = fixtures::buildAnimEntry(tenKeyFrames());
  // Without skippable the click at 250 ms is ignored and all ten frames play.
  const Played kept = play(bytes, false, 0, false, 250);
  EXPECT_FALSE(kept.run.skipped);
  EXPECT_EQ(kept.run.framesDrawn.size(), 10u);
  const Played stopped = play(bytes, false, 0, true, 250);
  EXPECT_TRUE(stopped.run.skipped);
  // Skippable, the run stops after frame 3, well before the second the full run takes.
  EXPECT_EQ(stopped.run.framesDrawn, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_LT(stopped.endedAt, 500u);
}

TEST(animation, AnimqShowsTheHalfSizePictureDoubledOnWhite) {
  AnimSource s;
  s.period = 33;
  s.width = 4, s.height = 2;
  Surface picture(4, 2);
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<uint8_t>(i * 9);
  s.frames.push_back({0, 0, 0, fixtures::jpegFile(picture, 100, false)});
  s.frames.push_back({kAnimRepeatFrame, 0, 0, {}});
  // A 4 × 2 picture doubled must show each source pixel as a 2 × 2 block at (100, 50).
  const Played p = play(fixtures::buildAnimEntry(s), true);
  EXPECT_EQ(p.back.row(0)[0], 255);  // backSurface white
  Surface decoded;
  // The comparison is with the decoded JPEG, not the source bytes, so the encoding's loss does not
  // count.
  ASSERT_TRUE(decodeJpeg(s.frames[0].data, decoded));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(p.window.row(50 + y)[3 * (100 + x) + b], decoded.row(y / 2)[3 * (x / 2) + b]) << x << "," << y;
      }
    }
  }
  // animq's frame times: 33 is 33⅓ ms, 15 is 66⅔ ms.
  EXPECT_EQ(animTargetMs(3, 33, true), 99);
  EXPECT_EQ(animTargetMs(3, 15, true), 199);
  // The third argument turns the thirds on: without it, 33 is plain 33 ms, 3 × 33 = 99. Periods
  // other than 33 and 15 are the plain product, 3 × 40 = 120.
  EXPECT_EQ(animTargetMs(3, 33, false), 99);
  EXPECT_EQ(animTargetMs(3, 40, true), 120);
}

TEST(animation, SmoothDoublingInterpolatesAndRepeatsTheOpenEdges) {
  Surface in(3, 3);
  const uint8_t level[3][3] = {{0, 100, 200}, {50, 150, 250}, {10, 20, 30}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) std::fill_n(in.row(y) + 3 * x, 3, level[y][x]);
  }
  Surface out(6, 6);
  // Worked on source row 0 (0, 100, 200): even outputs copy the source, giving 0 and 100, and odd
  // ones average neighbours, (0 + 100) / 2 = 50 and (100 + 200) / 2 = 150. The last source column
  // and row are never reached, so 150 and the third row's values repeat to the edge.
  doubleSmooth(in, out);
  auto at = [&](int x, int y) { return out.row(y)[3 * x]; };
  const uint8_t expected[6][6] = {
      {0, 50, 100, 150, 150, 150},   {25, 75, 125, 175, 175, 175},  // rows 0 and 1 from source rows 0, 1
      {50, 100, 150, 200, 200, 200}, {50, 100, 150, 200, 200, 200},  // the last source row is never reached
      {50, 100, 150, 200, 200, 200}, {50, 100, 150, 200, 200, 200},
  };
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(at(x, y), expected[y][x]) << x << "," << y;
  }
}

// Damaged entries: the reader or the check refuses them; frames that do not decode are skipped.
TEST(animation, CorruptEntriesPlayNothingOrSkipTheirBadFrames) {
  const std::vector<uint8_t> good = fixtures::buildAnimEntry(tenKeyFrames());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool refused;
  };
  // Each case damages one field of an otherwise good entry. It must be refused, report at least
  // one problem, and play nothing.
  std::vector<Case> cases;
  cases.push_back({"table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 24 + 14 * 9), true});
  std::vector<uint8_t> huge = good;
  resources::writeLe32(huge.data(), 0x7FFFFFFF);
  cases.push_back({"frame count beyond the entry", huge, true});
  std::vector<uint8_t> negative = good;
  resources::writeLe32(negative.data(), 0xFFFFFFF0);
  cases.push_back({"negative frame count", negative, true});
  std::vector<uint8_t> pastEnd = good;
  resources::writeLe32(pastEnd.data() + 24 + 6 * 10 + 4 * 3, static_cast<uint32_t>(good.size() - 10));
  cases.push_back({"a frame past the end", pastEnd, true});
  std::vector<uint8_t> sound = good;
  resources::writeLe32(sound.data() + 16, 100);
  resources::writeLe32(sound.data() + 20, static_cast<uint32_t>(good.size() - 50));
  cases.push_back({"sound past the end", sound, true});
  std::vector<uint8_t> kind = good;
  resources::writeLe16(kind.data() + 24 + 2 * 4, 7);
  cases.push_back({"unknown kind", kind, true});
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const auto entry = readAnimEntry(c.bytes, &problems);
    const bool refused = !entry || !checkAnimEntry(*entry, c.bytes.size(), &problems);
    EXPECT_EQ(refused, c.refused) << c.what;
    EXPECT_FALSE(problems.empty()) << c.what;
    EXPECT_FALSE(play(c.bytes).run.played) << c.what;
  }
  // Period 0 counts as 1 ms; a frame that is not JPEG is passed over.
  AnimSource s = tenKeyFrames(0);
  s.frames[4].data = fixtures::bytesOf("not a picture");
  const Played p = play(fixtures::buildAnimEntry(s), false, 0);
  EXPECT_EQ(p.run.framesDrawn, (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 9}));
  EXPECT_LE(p.run.durationMs, 20);
}

// The encoder's choices, read back by the reader: key, partial for a small change, repeat for none.
TEST(animation, TheEncoderChoosesEachFramesKind) {
  std::vector<Surface> frames(4, fixtures::solidPicture(64, 48, 10, 20, 30));
  // A 5 × 5 change at x 18–22, y 20–24 falls inside one 16 × 16 block at (16, 16), which becomes
  // the partial frame.
  for (int y = 20; y < 25; ++y) std::fill_n(frames[1].row(y) + 3 * 18, 3 * 5, 250);  // a small change
  frames[2] = frames[1];                                                               // a repeat
  frames[3] = fixtures::solidPicture(64, 48, 200, 20, 30);                             // everything changes
  std::vector<uint8_t> bytes;
  authoring::AnimEncodeStats stats;
  ASSERT_EQ(authoring::encodeAnimation(frames, {}, bytes, &stats), "");
  const auto entry = readAnimEntry(bytes);
  ASSERT_TRUE(entry && checkAnimEntry(*entry, bytes.size()));
  EXPECT_EQ(entry->width, 64);
  EXPECT_EQ(entry->period, 100);
  const AnimFrame& partial = entry->frames[1];
  EXPECT_EQ(partial.kind, kAnimPartialFrame);
  EXPECT_EQ(partial.x, 16);
  EXPECT_EQ(partial.y, 16);
  Surface part;
  ASSERT_TRUE(decodeJpeg(animFrameData(bytes, partial), part));
  EXPECT_EQ(part.width, 16);
  EXPECT_EQ(part.height, 16);
  EXPECT_EQ(entry->frames[2].kind, kAnimRepeatFrame);
  EXPECT_EQ(entry->frames[2].size, 0);
  EXPECT_EQ(entry->frames[3].kind, kAnimKeyFrame);
  // Frames 0 and 3 are the two key frames.
  EXPECT_EQ(stats.keyFrames, 2);
  EXPECT_EQ(stats.partialFrames, 1);
  EXPECT_EQ(stats.repeatFrames, 1);
  std::vector<Surface> mixed{fixtures::solidPicture(8, 8, 0, 0, 0), fixtures::solidPicture(8, 9, 0, 0, 0)};
  // Frames of different sizes cannot share one animation, and the encoder returns an error
  // message.
  EXPECT_NE(authoring::encodeAnimation(mixed, {}, bytes), "");
}

std::vector<uint8_t> wadyFile(double seconds, audio::WadyCoding coding) {
  audio::PcmAudio pcm;
  // A sawtooth of the given length at the device rate gives the encoder sound to carry.
  for (size_t i = 0; i < static_cast<size_t>(seconds * audio::kDeviceRate); ++i) {
    pcm.samples.push_back(static_cast<int16_t>((i % 50) * 200));
  }
  authoring::WadyEncodeOptions options;
  // Stream coding here is given a loop start at frame 0.
  if (coding == audio::WadyCoding::Stream) options.loopStartFrame = 0;
  std::vector<uint8_t> out;
  EXPECT_EQ(authoring::encodeWady(pcm, coding, options, out), "");
  return out;
}

// The commands: S040 by skippable and a click, the sound on its channel, the loop sound left playing by an
// animation without sound, the state dump's record.
TEST(animation, CommandsLockTheMenuPlayTheSoundAndSetS040) {
  fixtures::ScratchDir dir;
  AnimSource withSound = tenKeyFrames();
  withSound.sound = wadyFile(2.0, audio::WadyCoding::Stream);
  const auto archive = [](std::vector<fixtures::FixtureEntry> entries) {
    return fixtures::buildArchive(resources::Layout::G, entries, 16);
  };
  // QUIET and LOUD share the picture frames, and only LOUD carries the 2 s sound. LOOP is the
  // looping effect started before each animation.
  dir.write("zr_anim.qar", archive({{"QUIET", fixtures::buildAnimEntry(tenKeyFrames())}}));
  dir.write("zr_anim2.qar", archive({{"LOUD", fixtures::buildAnimEntry(withSound)}}));
  dir.write("zr_se2.qar", archive({{"LOOP", wadyFile(0.5, audio::WadyCoding::Block)}}));
  struct Case {
    std::string script;
    std::string replay;
    int32_t s040;  // 1: the click stopped it
  };
  // The click at 300 ms is ignored by the first case. The second is found though its name is in
  // lower case, and its expression argument makes it skippable, so the click stops it and S040
  // becomes 1. animq LOUD plays through with its sound.
  for (const Case& c : {Case{"*anim QUIET,0,0,0", "300 click 10 10\n", 0},
                        Case{"*anim quiet,0,0,V001+1", "300 click 10 10\n", 1},
                        Case{"*animq LOUD,0,0,1", "", 0}}) {
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "*seloop LOOP\n" + c.script + "\n*sleep 100\n"}});
    fixtures::HeadlessGame game(dir.path(), c.replay);
    bool lockedDuring = false, soundDuring = false;
    // The observer samples on each clock change, but only while the effect runs, so the checks see
    // the state during playback.
    game.host.setClockObserver([&](uint32_t) {
      if (game.engine.shell.effectBusy) {
        lockedDuring = lockedDuring || game.engine.shell.menuLocked;
        soundDuring = soundDuring || game.engine.mixer.isPlaying(audio::kAnimationChannel);
      }
    });
    game.runUntil(3000);
    const AnimationRun& run = game.engine.lastAnimation;
    EXPECT_TRUE(run.played) << c.script;
    if (c.s040 == 0) {
      EXPECT_EQ(run.framesDrawn.size(), 10u) << c.script;
    } else {
      EXPECT_LT(run.framesDrawn.size(), 6u) << c.script;
    }
    EXPECT_EQ(run.skipped, c.s040 == 1) << c.script;
    EXPECT_EQ(game.engine.game.vars.s(40), c.s040) << c.script;
    EXPECT_TRUE(lockedDuring) << c.script;
    // Afterwards the menu is unlocked and the animation channel is released, while the loop effect
    // started before still plays.
    EXPECT_FALSE(game.engine.shell.menuLocked);
    EXPECT_EQ(soundDuring, c.script.find("LOUD") != std::string::npos) << c.script;
    EXPECT_FALSE(game.engine.mixer.holds(audio::kAnimationChannel)) << c.script;
    EXPECT_TRUE(game.engine.mixer.isPlaying(audio::kLoopingEffectChannel)) << c.script;
  }
}

}  // namespace
}  // namespace tavrin::graphics
