/*
 * Feeds PcmAudio buffers to numbered Mixer channels and renders interleaved stereo frames to check
 * resampling, looping, gain, clipping and in-place rewriting. Each render returns frames * 2
 * samples, left then right.
 */
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrin::audio {
namespace {

PcmAudio ramp(uint16_t channels, uint32_t rate, size_t frames) {
  PcmAudio pcm;
  pcm.channels = channels;
  pcm.sampleRate = rate;
  // Sample i is i * 37 mod 20000 minus 10000, so every value lies within -10000..9999.
  for (size_t i = 0; i < frames * channels; ++i) pcm.samples.push_back(static_cast<int16_t>(i * 37 % 20000 - 10000));
  return pcm;
}

std::vector<int16_t> render(Mixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  mixer.render(out.data(), frames);
  return out;
}

TEST(Mixer, MonoAtTheDeviceRateAndZeroDecibelsComesOutUnchangedOnBothSides) {
  Mixer mixer;
  PcmAudio source = ramp(1, kDeviceRate, 1000);
  mixer.play(0, source, false, 0);
  std::vector<int16_t> out = render(mixer, 1200);
  for (size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(out[2 * i], source.samples[i]) << i;
    ASSERT_EQ(out[2 * i + 1], source.samples[i]) << i;
  }
  // Past the source's 1000 frames the output is silence.
  EXPECT_EQ(out[2 * 1100], 0);
  EXPECT_FALSE(mixer.isPlaying(0));
  EXPECT_TRUE(mixer.holds(0));  // a finished one-shot buffer stays until released
}

TEST(Mixer, LoopingStereoAtTwiceTheRateWrapsAndSkipsEveryOtherFrame) {
  Mixer mixer;
  PcmAudio source = ramp(2, kDeviceRate * 2, 100);
  mixer.play(2, source, true, 0);
  std::vector<int16_t> out = render(mixer, 120);
  for (size_t i = 0; i < 120; ++i) {
    // At twice the device rate each output frame advances two source frames, wrapping at 100:
    // output frame 60 reads source frame 20.
    const size_t frame = (2 * i) % 100;
    ASSERT_EQ(out[2 * i], source.samples[2 * frame]);
    ASSERT_EQ(out[2 * i + 1], source.samples[2 * frame + 1]);
  }
  EXPECT_TRUE(mixer.isPlaying(2));
}

TEST(Mixer, VolumesInHundredthsOfADecibelAndClipping) {
  EXPECT_EQ(gainForVolume(0), 65536);
  EXPECT_EQ(gainForVolume(-10000), 0);
  EXPECT_NEAR(gainForVolume(-600), 65536 / 2, 400);  // −6 dB is about half
  Mixer mixer;
  PcmAudio loud;
  loud.samples.assign(10, 30000);
  mixer.play(0, loud, false, 0);
  mixer.play(1, loud, false, 0);
  // Two channels of 30000 sum to 60000, which clips to 32767.
  EXPECT_EQ(render(mixer, 1)[0], 32767);
  mixer.play(0, loud, false, 0);
  mixer.release(1);
  mixer.setMasterVolume(-10000);
  EXPECT_EQ(render(mixer, 1)[0], 0);
}

TEST(Mixer, WriteRewritesAPlayingLoopAndTheCursorReportsProgress) {
  Mixer mixer;
  PcmAudio silent;
  silent.samples.assign(100, 0);
  mixer.play(3, silent, true, 0);
  render(mixer, 30);
  EXPECT_EQ(mixer.playCursor(3), 30u);
  std::vector<int16_t> tone(20, 1234);
  // Starting at 90 in a 100-frame buffer, only 10 of the 20 samples fit.
  mixer.write(3, 90, tone);  // clipped at the buffer's end
  std::vector<int16_t> out = render(mixer, 80);
  // With 30 frames already played, output index 59 is buffer frame 89 and index 60 is frame 90,
  // the first rewritten one; 110 frames in all leave the cursor at 10.
  EXPECT_EQ(out[2 * 59], 0);
  EXPECT_EQ(out[2 * 60], 1234);
  EXPECT_EQ(mixer.playCursor(3), 10u);  // wrapped
}

}  // namespace
}  // namespace tavrin::audio
