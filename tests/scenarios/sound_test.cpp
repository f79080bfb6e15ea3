// Voices, effects and music through the whole engine, checked on what the virtual sound device mixed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "audio/wady.h"
#include "authoring/wady_encoder.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;

// A cosine, so that the first sample is not silent.
audio::PcmAudio tone(double hz, double seconds, double amplitude = 8000) {
  // Builds mono samples at the device rate: a cosine whose first sample equals the amplitude, so
  // the music test can find where sound starts.
  audio::PcmAudio pcm;
  // Truncates, so 0.3 s gives floor(0.3 × kDeviceRate) frames.
  const size_t frames = static_cast<size_t>(seconds * audio::kDeviceRate);
  for (size_t i = 0; i < frames; ++i) {
    pcm.samples.push_back(static_cast<int16_t>(amplitude * std::cos(2 * M_PI * hz * i / audio::kDeviceRate)));
  }
  return pcm;
}

// encodeWady's empty result means success; on failure the test is marked failed and whatever is in
// out is returned. Stream coding is given loop start frame 0, so music loops from its first
// sample.
std::vector<uint8_t> wady(const audio::PcmAudio& pcm, audio::WadyCoding coding) {
  authoring::WadyEncodeOptions options;
  if (coding == audio::WadyCoding::Stream) options.loopStartFrame = 0;
  std::vector<uint8_t> out;
  EXPECT_EQ(authoring::encodeWady(pcm, coding, options, out), "");
  return out;
}

void writeArchive(const std::filesystem::path& dir, const std::string& file, std::vector<fixtures::FixtureEntry> entries) {
  const std::vector<uint8_t> image = fixtures::buildArchive(resources::Layout::G, entries, 16);
  std::ofstream(dir / file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                    static_cast<std::streamsize>(image.size()));
}

// Root-mean-square level of the left channel over frames [from, to).
double level(const std::vector<int16_t>& stereo, size_t from, size_t to) {
  // The device output is interleaved stereo, so frame i's left sample sits at index 2i.
  double sum = 0;
  // Clamps the end to the frames actually captured; an empty or reversed range gives 0.
  to = std::min(to, stereo.size() / 2);
  for (size_t i = from; i < to; ++i) sum += double(stereo[2 * i]) * stereo[2 * i];
  // For comparison, a cosine of amplitude 8000 played unchanged has a root-mean-square level of
  // about 8000 / √2 ≈ 5657, well above the 3000 the tests require.
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Multiplies before dividing, so only the final division truncates.
size_t frameAt(uint32_t ms) { return static_cast<size_t>(ms) * audio::kDeviceRate / 1000; }

class Sound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sounds = new fixtures::ScratchDir;
    const auto voice = wady(tone(440, 0.5), audio::WadyCoding::Block);
    const auto effect = wady(tone(880, 0.3), audio::WadyCoding::Block);
    writeArchive(sounds->path(), "zr_se0.qar", {{"SEH2CLIP", effect}, {"BOTH", effect}, {"SE01", effect}});
    writeArchive(sounds->path(), "zr_se2.qar", {{"LOOP", effect}});
    const auto music = wady(tone(330, 1.0), audio::WadyCoding::Stream);
    // Writes rate into the 4 bytes at offset field, lowest byte first.
    auto withRate = [](std::vector<uint8_t> file, size_t field, uint32_t rate) {
      for (int i = 0; i < 4; ++i) file[field + i] = static_cast<uint8_t>(rate >> (8 * i));
      return file;
    };
    // Damaged headers: a music rate of 2^32 − 1 and of 0; a voice whose format claims 2^32 − 1.
    writeArchive(sounds->path(), "zr_bgm.qar",
                 {{"M03", music}, {"M04", withRate(music, 0x08, UINT32_MAX)}, {"M05", withRate(music, 0x08, 0)}});
    writeArchive(sounds->path(), "zr_wav1.qar",
                 {{"V001", voice}, {"BOTH", voice}, {"V999", withRate(voice, 0x24, UINT32_MAX)}});
  }
  // The directory is deleted after the last test of the suite.
  static void TearDownTestSuite() { delete sounds; }

  HeadlessGame& run(const std::string& main, uint32_t ms, const std::string& settings = "") {
    // overwrite_existing lets run be called twice in one test over the same directory.
    for (const char* f : {"zr_wav1.qar", "zr_se0.qar", "zr_se2.qar", "zr_bgm.qar"}) {
      std::filesystem::copy_file(sounds->path() / f, dir.path() / f, std::filesystem::copy_options::overwrite_existing);
    }
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", main}});
    game = std::make_unique<HeadlessGame>(dir.path(), "", 1, settings);
    // Capture is turned on before the first tick, so index 0 of the captured audio is the start of
    // the run.
    game->host.captureAudio(true);
    game->runUntil(ms);
    return *game;
  }
  const std::vector<int16_t>& captured() { return game->host.capturedAudio(); }

  static fixtures::ScratchDir* sounds;
  fixtures::ScratchDir dir;
  std::unique_ptr<HeadlessGame> game;
};

fixtures::ScratchDir* Sound::sounds = nullptr;

TEST_F(Sound, VoicePlaysAndWaitForVoiceEndWaits) {
  // The voice lasts 0.5 s: it is loud from 100 to 400 ms, silent from 700 to 1000 ms, and V001 is
  // set only after it ends.
  run("*voice V001\n*wait_v_end\n!V001=1\n", 2000);
  EXPECT_GT(level(captured(), frameAt(100), frameAt(400)), 3000);
  EXPECT_LT(level(captured(), frameAt(700), frameAt(1000)), 1);
  EXPECT_EQ(game->engine.game.vars.v(1), 1);
}

TEST_F(Sound, WaitForVoiceEndHoldsTheScriptWhileTheVoicePlays) {
  // At 300 ms the voice is still playing, so the line after *wait_v_end has not run yet.
  run("*voice V001\n*wait_v_end\n!V001=1\n", 300);
  EXPECT_EQ(game->engine.game.vars.v(1), 0);
}

TEST_F(Sound, AVoiceArchiveWinsOverASoundArchive) {
  // BOTH is in both zr_wav1.qar and zr_se0.qar, and *se plays it as a voice.
  run("*se BOTH\n", 300);
  EXPECT_TRUE(game->engine.sound.isVoicePlaying());
}

TEST_F(Sound, VoicesOffSilencesVoicesButNotEffects) {
  // Wave=1 leaves the voice silent for its whole length, while in the second run the effect still
  // sounds.
  run("*voice V001\n", 400, "[Software\\Korvadelle\\ZENFO]\nWave=1\n");
  EXPECT_LT(level(captured(), 0, frameAt(400)), 1);
  run("*se SE01\n", 400, "[Software\\Korvadelle\\ZENFO]\nWave=1\n");
  EXPECT_GT(level(captured(), frameAt(50), frameAt(250)), 3000);
}

TEST_F(Sound, EffectCategoriesFollowTheirSettings) {
  run("*se SEH2CLIP\n", 300, "[Software\\Korvadelle\\ZENFO]\nSE2=0\n");
  EXPECT_LT(level(captured(), 0, frameAt(300)), 1);
  run("*se SEH2CLIP\n", 300, "[Software\\Korvadelle\\ZENFO]\nSE2=1\n");
  EXPECT_GT(level(captured(), frameAt(50), frameAt(250)), 3000);
}

TEST_F(Sound, ALoopingEffectPlaysUntilSeoff) {
  // LOOP lasts only 0.3 s, so sound between 1000 and 1400 ms means it repeated; after *seoff at
  // about 1500 ms it is silent.
  run("*se LOOP\n*sleep 1500\n*seoff\n", 2500);
  EXPECT_GT(level(captured(), frameAt(1000), frameAt(1400)), 3000);  // well past its 0.3 s
  EXPECT_LT(level(captured(), frameAt(1700), frameAt(2400)), 1);
  EXPECT_EQ(game->engine.sound.loopingSeName(), "");
}

TEST_F(Sound, MusicPlaysOnceForTwoRequestsAndStopsOnZero) {
  // The second request for the same piece does not start it again; *music 0 clears both s(3) and
  // s(5).
  run("*music 3\n*music 3\n*sleep 2000\n*music 0\n", 3000);
  EXPECT_EQ(game->engine.game.vars.s(5), 0);
  EXPECT_EQ(game->engine.game.vars.s(3), 0);
  EXPECT_GT(level(captured(), frameAt(500), frameAt(1900)), 300);
  EXPECT_LT(level(captured(), frameAt(2300), frameAt(3000)), 1);
}

TEST_F(Sound, SoundsWithImpossibleSampleRatesAreSilentAndTheNextPlays) {
  // Music 4, voice V999 and music 5 carry damaged rates and are silent over the first second;
  // music 3, requested at about 1000 ms, is heard from 1500 ms on.
  run("*music 4\n*voice V999\n*sleep 500\n*music 5\n*sleep 500\n*music 3\n", 2500);
  EXPECT_LT(level(captured(), 0, frameAt(1000)), 1);
  EXPECT_FALSE(game->engine.sound.isVoicePlaying());
  EXPECT_GT(level(captured(), frameAt(1500), frameAt(2400)), 300);
}

TEST_F(Sound, MusicRequestedWhileOffStartsWhenTheModeTurnsItOn) {
  // With BGM=1 the request is kept in s(3) while s(5) stays 0; setMusicMode(0) starts the piece
  // and stores BGM=0.
  run("*music 3\n", 1000, "[Software\\Korvadelle\\ZENFO]\nBGM=1\n");
  EXPECT_EQ(game->engine.game.vars.s(3), 3);
  EXPECT_EQ(game->engine.game.vars.s(5), 0);
  EXPECT_LT(level(captured(), 0, frameAt(1000)), 1);
  game->engine.setMusicMode(0);
  game->runUntil(2500);
  EXPECT_EQ(game->engine.game.vars.s(5), 3);
  EXPECT_GT(level(captured(), frameAt(1500), frameAt(2400)), 300);
  EXPECT_EQ(game->settings.readInt(persist::kMainSection, "BGM", -1), 0);
}

// A one-second piece whose codes end exactly at the second boundary, looping from 0: what the device
// mixes is the decoded piece over and over, sample for sample.
TEST_F(Sound, MusicLoopsAtTheLoopPointWithTheHeadersPredictors) {
  run("*music 3\n", 4500, "[Software\\Korvadelle\\ZENFO]\nVol3=0\n");
  // Entry 0 is M03, the first entry written; it is decoded here on its own to get the expected
  // samples.
  resources::Archive bgm = resources::loadArchiveIndex(dir.path() / "zr_bgm.qar", resources::Layout::G);
  std::vector<uint8_t> entry;
  ASSERT_TRUE(resources::readEntry(bgm, 0, entry));
  auto piece = audio::decodeWadyFile(entry, audio::WadyCoding::Stream);
  ASSERT_TRUE(piece);
  const std::vector<int16_t>& out = captured();
  size_t start = 0;
  while (start < out.size() / 2 && out[2 * start] == 0) ++start;
  const size_t length = piece->samples.size();
  // The piece is exactly one second at the device rate, so each loop lasts length frames.
  ASSERT_EQ(length, static_cast<size_t>(audio::kDeviceRate));
  size_t mismatches = 0;
  // Checks three loops, stopping early if the capture ends first.
  for (size_t k = start; k < start + 3 * length && 2 * k < out.size(); ++k) {
    mismatches += out[2 * k] != piece->samples[(k - start) % length];
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace tavrin
