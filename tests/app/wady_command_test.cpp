/*
 * Runs the WADY command's encode and decode verbs on generated WAV tones. Every run names its
 * coding with --coding block or stream. Round trips are judged by signal-to-noise ratio, and every
 * refused run must exit 2 and leave no output file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "app/commands.h"
#include "audio/wady.h"
#include "audio/wav_file.h"
#include "authoring/wady_encoder.h"
#include "persist/atomic_file.h"
#include "support/archive_builder.h"

namespace tavrin::app {
namespace {

using fixtures::ScratchDir;
namespace fs = std::filesystem;

int wady(std::vector<std::string> args) { return runWadyCommand(args); }

audio::PcmAudio tone(uint16_t channels) {
  audio::PcmAudio pcm{channels, 22050, {}};
  // One second at 22050 Hz: i / channels is the frame index and i % channels shifts the phase per
  // channel, so the channels of a stereo tone differ.
  for (int i = 0; i < 22050 * channels; ++i) {
    pcm.samples.push_back(static_cast<int16_t>(9000 * std::sin(i / channels * 0.05 + i % channels)));
  }
  return pcm;
}

std::optional<audio::PcmAudio> readWav(const fs::path& path) {
  const auto bytes = persist::readWholeFile(path);
  return bytes ? audio::parseWav(*bytes).audio : std::nullopt;
}

TEST(WadyCommand, EncodeThenDecodeBothCodings) {
  ScratchDir dir;
  const std::string in = dir.write("in.wav", audio::buildWav(tone(2))).string();
  for (const std::string coding : {"block", "stream"}) {
    const std::string packed = (dir.path() / (coding + ".wady")).string();
    const std::string out = (dir.path() / (coding + ".wav")).string();
    ASSERT_EQ(wady({"encode", "--coding", coding, in, packed}), 0) << coding;
    ASSERT_EQ(wady({"decode", "--coding", coding, packed, out}), 0) << coding;
    const auto decoded = readWav(out);
    ASSERT_TRUE(decoded) << coding;
    EXPECT_EQ(decoded->channels, 2);
    EXPECT_EQ(decoded->sampleRate, 22050u);
    // The decoded samples need not match exactly; they only have to stay above 30 dB
    // signal-to-noise against the source.
    EXPECT_GT(authoring::signalToNoiseDb(tone(2).samples, decoded->samples), 30) << coding;
  }
  const std::string looped = (dir.path() / "looped.wady").string();
  ASSERT_EQ(wady({"encode", "--coding", "stream", "--loop-start", "0.5", in, looped}), 0);
  // The loop start is given in seconds: 0.5 s at 22050 Hz is 11025 frames, stored as 22050 because
  // the stereo tone has two samples per frame.
  EXPECT_EQ(audio::parseWadyHeader(*persist::readWholeFile(looped))->loopStart, 11025u * 2);
}

// The file does not record its coding; decoding with the wrong one used to write full-scale noise.
TEST(WadyCommand, DecodingWithTheCodingTheFileContradictsIsRefused) {
  ScratchDir dir;
  const std::string in = dir.write("in.wav", audio::buildWav(tone(1))).string();
  const std::string out = (dir.path() / "out.wav").string();
  for (const auto& [coding, other, hint] : {std::tuple{"block", "stream", "try --coding block"},
                                            std::tuple{"stream", "block", "try --coding stream"}}) {
    const std::string packed = (dir.path() / (std::string(coding) + ".wady")).string();
    ASSERT_EQ(wady({"encode", "--coding", coding, in, packed}), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(wady({"decode", "--coding", other, packed, out}), 2) << coding;
    const std::string errors = testing::internal::GetCapturedStderr();
    // The message names the file and the coding it is not, and the hint points at the coding it
    // was encoded with.
    EXPECT_NE(errors.find(packed + ": it is not " + other + "-coded"), std::string::npos) << errors;
    EXPECT_NE(errors.find(hint), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(WadyCommand, ErrorsLeaveNoOutput) {
  ScratchDir dir;
  const std::string in = dir.write("in.wav", audio::buildWav(tone(1))).string();
  const std::string notWav = dir.write("text.wav", {'h', 'i'}).string();
  const std::string out = (dir.path() / "out").string();
  // The first case omits --coding; a loop start is refused with block coding, at the very end of
  // the sound, or when it is negative.
  const std::vector<std::vector<std::string>> failures = {
      {"encode", in, out},
      {"encode", "--coding", "adpcm", in, out},
      {"encode", "--coding", "block", "--loop-start", "0.5", in, out},
      {"encode", "--coding", "stream", "--loop-start", "1.0", in, out},  // at the very end
      {"encode", "--coding", "stream", "--loop-start", "-1", in, out},
      {"encode", "--coding", "stream", notWav, out},
      {"decode", "--coding", "block", in, out},  // a WAV file is not WADY
      {"decode", "--coding", "block", (dir.path() / "missing").string(), out},
      {"convert"},
  };
  for (const auto& args : failures) {
    // args[2] identifies the case in the failure message where it exists; the one-word convert
    // case has none.
    EXPECT_EQ(wady(args), 2) << args[0] << " " << (args.size() > 2 ? args[2] : "");
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace tavrin::app
