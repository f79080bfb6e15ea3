#include "audio/wady.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "authoring/wady_encoder.h"

namespace tavrin::audio {
namespace {

void put16(std::vector<uint8_t>& bytes, size_t pos, uint16_t v) {
  bytes[pos] = static_cast<uint8_t>(v);
  bytes[pos + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& bytes, size_t pos, uint32_t v) {
  put16(bytes, pos, static_cast<uint16_t>(v));
  put16(bytes, pos + 2, static_cast<uint16_t>(v >> 16));
}
void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

struct HeaderFields {
  uint8_t multiplier = 0;
  uint16_t streamChannels = 1;
  uint16_t waveChannels = 1;
  uint32_t frames = 0;
  uint32_t decodedSize = 0;
};

// A header written byte by byte at the offsets of the format, independently of the code under test.
std::vector<uint8_t> header(const HeaderFields& f) {
  std::vector<uint8_t> h(kWadyHeaderSize, 0);
  std::memcpy(h.data(), "WADY", 4);
  h[0x05] = f.multiplier;
  put16(h, 0x06, f.streamChannels);
  put32(h, 0x08, 22050);
  put32(h, 0x10, f.frames);
  put32(h, 0x14, f.decodedSize);
  put16(h, 0x20, 1);
  put16(h, 0x22, f.waveChannels);
  put32(h, 0x24, 22050);
  put16(h, 0x2E, 16);
  return h;
}

// A channel block; its first four bytes, which the decoder skips, hold junk.
std::vector<uint8_t> channelBlock(int16_t initial, const std::vector<uint8_t>& codes, uint32_t codeCount) {
  std::vector<uint8_t> block(10, 0xEE);
  put32(block, 4, codeCount);
  put16(block, 8, static_cast<uint16_t>(initial));
  append(block, codes);
  return block;
}

std::vector<int16_t> decodeBlock(const std::vector<uint8_t>& block, size_t capacity = 4096) {
  std::vector<int16_t> out(capacity);
  out.resize(decodeBlockChannel(block, out, 1));
  return out;
}

TEST(WadyBlock, OneByteCodesStepOrSetTheSample) {
  const struct {
    int16_t initial;
    uint8_t code;
    int16_t expected;
  } cases[] = {
      {1000, 0x81, 0},        // v = 64: level 0
      {1000, 0xFF, -1024},    // v = 127: level -1
      {1000, 0xBF, 31744},    // v = 95: level 31
      {1000, 0x41, 1000},     // v = 32: S[32] = -0
      {1000, 0x43, 996},      // v = 33: S[33] = -4
      {1000, 0x03, 1004},     // v = 1: S[1] = 4
      {30000, 0x3F, -27536},  // v = 31: +8000 wraps around
      {-30000, 0x7F, 27536},  // v = 63: -8000 wraps around
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeBlock(channelBlock(c.initial, {c.code}, 1)), (std::vector<int16_t>{c.initial, c.expected}))
        << std::hex << int{c.code};
  }
}

TEST(WadyBlock, TwoByteCodeDrawsARampInSinglePrecision) {
  // w = 0x100E: 256 samples up to 4096 in exact steps of 16.
  const auto ramp = decodeBlock(channelBlock(0, {0x0E, 0x10}, 1));
  ASSERT_EQ(ramp.size(), 257u);
  for (size_t k = 0; k < ramp.size(); ++k) ASSERT_EQ(ramp[k], static_cast<int16_t>(16 * k)) << k;

  // -40 to 16 in 3: steps of 18.666666f, each sum truncated toward zero; the last sample misses the
  // target by the rounding, yet the next code starts from the target (0x41 adds 0).
  EXPECT_EQ(decodeBlock(channelBlock(-40, {0x10, 0x00, 0x41}, 2)), (std::vector<int16_t>{-40, -21, -2, 15, 16}));
  // Truncation, not flooring: 1 to -16 in 5 (w = 0xFFF4).
  EXPECT_EQ(decodeBlock(channelBlock(1, {0xF4, 0xFF}, 1)), (std::vector<int16_t>{1, -2, -5, -9, -12, -16}));
}

// Characterization: the reset to 0 three hundred codes before the end looks odd, but existing files rely on it.
TEST(WadyBlock, SampleResetsBeforeCodeNMinus300) {
  const std::vector<uint8_t> plusFour(301, 0x03);
  const auto exactly300 = decodeBlock(channelBlock(1000, {plusFour.begin(), plusFour.end() - 1}, 300));
  ASSERT_EQ(exactly300.size(), 301u);
  EXPECT_EQ(exactly300[1], 4);  // reset before the very first code
  EXPECT_EQ(exactly300.back(), 1200);

  const auto only299 = decodeBlock(channelBlock(1000, {plusFour.begin(), plusFour.end() - 2}, 299));
  ASSERT_EQ(only299.size(), 300u);
  EXPECT_EQ(only299[1], 1004);
  EXPECT_EQ(only299.back(), 1000 + 4 * 299);

  const auto n301 = decodeBlock(channelBlock(1000, plusFour, 301));
  EXPECT_EQ((std::vector<int16_t>(n301.begin(), n301.begin() + 4)), (std::vector<int16_t>{1000, 1004, 4, 8}));
}

TEST(WadyBlock, ShortOrDamagedBlocksStopCleanly) {
  const struct {
    const char* what;
    std::vector<uint8_t> block;
    std::vector<int16_t> expected;
  } cases[] = {
      {"no block header", {0, 0, 0, 0, 1, 0, 0, 0, 5}, {}},
      {"N larger than the codes present", channelBlock(7, {0x03, 0x03}, 1000000), {7, 11, 15}},
      {"ramp cut after its first byte", channelBlock(7, {0x03, 0x0E}, 2), {7, 11}},
      {"N of 0", channelBlock(7, {0x03}, 0), {7}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeBlock(c.block), c.expected) << c.what;

  // The output buffer is a hard limit, also in the middle of a ramp and with a stride.
  std::vector<int16_t> guarded(12, 0x5555);
  EXPECT_EQ(decodeBlockChannel(channelBlock(0, {0x0E, 0x10}, 1), std::span(guarded).first(9), 2), 5u);
  EXPECT_EQ(guarded[8], 64);
  EXPECT_EQ(guarded[9], 0x5555);
  EXPECT_EQ(guarded[10], 0x5555);
}

TEST(WadyFile, BlockStereoLayoutAndDeclaredSize) {
  auto file = header({.waveChannels = 2, .decodedSize = 8 * 2});
  const auto first = channelBlock(100, {0x03, 0x03, 0x03}, 3);
  const auto second = channelBlock(-100, {0x43, 0x43, 0x43, 0x43}, 4);
  std::vector<uint8_t> lengthField(4);
  put32(lengthField, 0, static_cast<uint32_t>(first.size()));
  append(file, lengthField);
  append(file, first);
  append(file, {0xDE, 0xAD, 0xBE, 0xEF});  // not read
  append(file, second);

  auto pcm = decodeWadyFile(file, WadyCoding::Block);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->channels, 2);
  // The second channel makes five samples, but the declared 16 bytes hold four frames.
  EXPECT_EQ(pcm->samples, (std::vector<int16_t>{100, -100, 104, -104, 108, -108, 112, -112}));

  put32(file, 0x14, 12 * 2);  // room for six frames: the first channel's missing samples stay 0
  EXPECT_EQ(decodeWadyFile(file, WadyCoding::Block)->samples,
            (std::vector<int16_t>{100, -100, 104, -104, 108, -108, 112, -112, 0, -116, 0, 0}));

  put32(file, kWadyHeaderSize, 0xFFFFFF00);  // L points far outside the file: the second channel is silent
  EXPECT_EQ(decodeWadyFile(file, WadyCoding::Block)->samples,
            (std::vector<int16_t>{100, 0, 104, 0, 108, 0, 112, 0, 0, 0, 0, 0}));
}

TEST(WadyFile, RejectsWhatItCannotDecode) {
  auto mono = header({.decodedSize = 4});
  append(mono, channelBlock(5, {0x03}, 1));
  ASSERT_TRUE(decodeWadyFile(mono, WadyCoding::Block));
  EXPECT_EQ(decodeWadyFile(mono, WadyCoding::Block)->samples, (std::vector<int16_t>{5, 9}));

  auto notWady = mono;
  notWady[3] = 'X';
  EXPECT_FALSE(decodeWadyFile(notWady, WadyCoding::Block));
  EXPECT_FALSE(decodeWadyFile(std::span(mono).first(kWadyHeaderSize - 1), WadyCoding::Stream));
  for (uint16_t channels : {0, 3}) {
    EXPECT_FALSE(decodeWadyFile(header({.waveChannels = channels, .decodedSize = 4}), WadyCoding::Block));
    EXPECT_FALSE(decodeWadyFile(header({.streamChannels = channels, .decodedSize = 4}), WadyCoding::Stream));
  }
  // A huge declared size over a few code bytes allocates only what those bytes could produce.
  auto liar = header({.frames = 0xFFFFFFFF, .decodedSize = 0xFFFFFFFE});
  append(liar, {0x80, 0x81, 0x82});
  EXPECT_EQ(decodeWadyFile(liar, WadyCoding::Stream)->samples, (std::vector<int16_t>{0, 512, 1024}));
  liar.resize(kWadyHeaderSize);
  append(liar, channelBlock(1, {0x0E, 0x10}, 1));
  EXPECT_LE(decodeWadyFile(liar, WadyCoding::Block)->samples.size(), 1u + 128 * 12);
}

// Decodes `codes` from predictor `start` with the given multiplier, one channel.
std::vector<int16_t> decodeMono(const std::vector<uint8_t>& codes, uint8_t multiplier, int16_t start) {
  std::vector<int16_t> out(codes.size());
  int16_t p1 = start, p2 = 0;
  out.resize(decodeStream(codes, out, multiplier, p1, p2, 1, codes.size()));
  return out;
}

TEST(WadyStream, CodesAreLevelsOrScaledSteps) {
  const struct {
    uint8_t code;
    uint8_t multiplier;
    int16_t expected;
  } cases[] = {
      {0x80, 1, 0},      {0xC0, 1, -32768}, {0xBF, 1, 32256}, {0x81, 9, 512},
      {0x40, 5, 100},    // T[64] = 0
      {0x41, 1, 98},     {0x41, 3, 94},     {0x3F, 4, 4100},  {0x01, 0, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeMono({c.code}, c.multiplier, 100), (std::vector<int16_t>{c.expected})) << std::hex << int{c.code};
  }
  // With M = 4, 0x3F adds 4000 each time; the ninth step passes 32767 and wraps.
  const auto climb = decodeMono(std::vector<uint8_t>(9, 0x3F), 4, 0);
  EXPECT_EQ(climb[7], 32000);
  EXPECT_EQ(climb[8], 36000 - 65536);
  // M = 255 with the largest step wraps more than once (255000 = 3 * 65536 + 58392).
  EXPECT_EQ(decodeMono({0x3F}, 255, 0)[0], static_cast<int16_t>(58392));
}

TEST(WadyStream, InterleavedChannelsAndCallerKeptPredictors) {
  // Channel 1 steps +2 (M = 1, code 1), channel 2 steps -4 (code 0x42).
  std::vector<uint8_t> codes;
  for (int i = 0; i < 6; ++i) append(codes, {0x01, 0x42});
  std::vector<int16_t> whole(12);
  int16_t p1 = 10, p2 = -10;
  ASSERT_EQ(decodeStream(codes, whole, 1, p1, p2, 2, 6), 12u);
  EXPECT_EQ(whole, (std::vector<int16_t>{12, -14, 14, -18, 16, -22, 18, -26, 20, -30, 22, -34}));
  EXPECT_EQ(p1, 22);
  EXPECT_EQ(p2, -34);

  // The same in pieces of two and four frames, with the predictors carried between calls.
  std::vector<int16_t> pieces(12);
  p1 = 10, p2 = -10;
  ASSERT_EQ(decodeStream(codes, std::span(pieces).first(4), 1, p1, p2, 2, 2), 4u);
  ASSERT_EQ(decodeStream(std::span(codes).subspan(4), std::span(pieces).subspan(4), 1, p1, p2, 2, 4), 8u);
  EXPECT_EQ(pieces, whole);

  // Each limit stops it: frames, codes, and the output buffer (which may end inside a frame).
  std::vector<int16_t> out(12, 0x5555);
  p1 = p2 = 0;
  EXPECT_EQ(decodeStream(codes, out, 1, p1, p2, 2, 3), 6u);
  EXPECT_EQ(decodeStream(std::span(codes).first(5), out, 1, p1, p2, 2, 6), 5u);
  p1 = p2 = 0;
  EXPECT_EQ(decodeStream(codes, std::span(out).first(3), 1, p1, p2, 2, 6), 3u);
  EXPECT_EQ(p1, 4);
  EXPECT_EQ(p2, -4);
  EXPECT_EQ(decodeStream(codes, out, 1, p1, p2, 3, 2), 0u);
}

TEST(WadyFile, StreamUsesItsOwnChannelCountFrameCountAndMultiplier) {
  auto file = header({.multiplier = 3, .streamChannels = 2, .waveChannels = 1, .frames = 2, .decodedSize = 100});
  append(file, {0x01, 0x02, 0x01, 0x02, 0x01, 0x02});  // a third frame beyond the frame count
  auto pcm = decodeWadyFile(file, WadyCoding::Stream);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->samples, (std::vector<int16_t>{6, 12, 12, 24, 0, 0}));
}

// --- encoder round trips -------------------------------------------------------------------------

// A small deterministic noise source, the same on every platform.
struct Noise {
  uint32_t state = 12345;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / (1 << 23) - 1;
  }
};

// One second of voice-like sound at 22 050 Hz: a gliding harmonic tone in syllables, a fricative burst,
// and silence.
PcmAudio voiceLike() {
  PcmAudio pcm{1, 22050, {}};
  Noise noise;
  double phase = 0;
  for (int i = 0; i < 22050; ++i) {
    const double t = i / 22050.0;
    phase += 2 * M_PI * (140 + 40 * std::sin(2 * M_PI * 3 * t)) / 22050;
    double v = 0;
    for (int h = 1; h <= 8; ++h) v += std::sin(h * phase) / h;
    v *= 0.35 * std::max(0.0, std::sin(2 * M_PI * 4 * t));
    if (t > 0.55 && t < 0.7) v = 0.25 * noise.next();
    if (t > 0.8) v = 0;
    pcm.samples.push_back(static_cast<int16_t>(v * 32767));
  }
  return pcm;
}

// Half a second of stereo music-like sound at 44 100 Hz: a chord with harmonics and noisy drum hits.
PcmAudio musicLike() {
  PcmAudio pcm{2, 44100, {}};
  Noise noise;
  for (int i = 0; i < 22050; ++i) {
    const double t = i / 44100.0;
    double chord = 0;
    for (double f : {130.8, 164.8, 196.0, 261.6}) {
      for (int h = 1; h <= 5; ++h) chord += 0.05 / h * std::sin(2 * M_PI * f * h * t + h);
    }
    const double hit = std::fmod(t, 0.125);
    const double drum = 0.4 * std::exp(-hit * 40) * noise.next();
    pcm.samples.push_back(static_cast<int16_t>((chord + drum) * 32767));
    pcm.samples.push_back(static_cast<int16_t>((chord * 0.8 + drum * 0.5) * 32767));
  }
  return pcm;
}

double decodedSnr(const PcmAudio& pcm, const std::vector<uint8_t>& file, WadyCoding coding,
                  const authoring::WadyEncodeStats& stats) {
  const auto decoded = decodeWadyFile(file, coding);
  EXPECT_TRUE(decoded);
  if (!decoded) return 0;
  EXPECT_EQ(decoded->samples.size(), pcm.samples.size());
  double error = 0;
  for (size_t i = 0; i < pcm.samples.size(); ++i) {
    const double e = pcm.samples[i] - decoded->samples[i];
    error += e * e;
  }
  EXPECT_EQ(error, stats.squaredError) << "the search's model of the decoder is wrong";
  return authoring::signalToNoiseDb(pcm.samples, decoded->samples);
}

// Floors a few dB under what the encoders reach; an open-loop quantiser or a wrong decoder model
// falls far below them.
TEST(WadyEncoder, RoundTripsKeepTheSignal) {
  const struct {
    const char* what;
    PcmAudio pcm;
    WadyCoding coding;
    double floorDb;
  } cases[] = {
      {"voice, block", voiceLike(), WadyCoding::Block, 32},
      {"voice, stream", voiceLike(), WadyCoding::Stream, 41},
      {"music, block", musicLike(), WadyCoding::Block, 29},
      {"music, stream", musicLike(), WadyCoding::Stream, 38},
  };
  for (const auto& c : cases) {
    double snr[2] = {};
    for (int greedy = 0; greedy < 2; ++greedy) {
      authoring::WadyEncodeOptions options;
      options.beamWidth = greedy ? 1 : 8;
      std::vector<uint8_t> file;
      authoring::WadyEncodeStats stats;
      ASSERT_EQ(authoring::encodeWady(c.pcm, c.coding, options, file, &stats), "") << c.what;
      snr[greedy] = decodedSnr(c.pcm, file, c.coding, stats);
    }
    EXPECT_GE(snr[0], c.floorDb) << c.what;
    EXPECT_GT(snr[0], snr[1]) << c.what << ": the beam search must beat greedy coding";
  }
}

TEST(WadyEncoder, BlockCodingSpendsRampsOnSilence) {
  PcmAudio pcm{1, 22050, std::vector<int16_t>(22050, 0)};
  for (int i = 0; i < 100; ++i) pcm.samples[5000 + i] = static_cast<int16_t>(i * 100);
  std::vector<uint8_t> file;
  authoring::WadyEncodeStats stats;
  ASSERT_EQ(authoring::encodeWady(pcm, WadyCoding::Block, {}, file, &stats), "");
  EXPECT_LT(stats.codeBytes, 1000u);
  // Silence decodes exactly; the slope may trade an error of a few units for bytes.
  const auto decoded = decodeWadyFile(file, WadyCoding::Block)->samples;
  ASSERT_EQ(decoded.size(), pcm.samples.size());
  for (size_t i = 0; i < decoded.size(); ++i) {
    ASSERT_LE(std::abs(decoded[i] - pcm.samples[i]), pcm.samples[i] ? 4 : 0) << i;
  }
}

TEST(WadyEncoder, StreamLoopPointCarriesTheDecoderState) {
  const PcmAudio pcm = musicLike();
  const uint32_t loopFrame = 10000;
  authoring::WadyEncodeOptions options;
  options.loopStartFrame = loopFrame;
  options.multiplier = 8;
  std::vector<uint8_t> file;
  ASSERT_EQ(authoring::encodeWady(pcm, WadyCoding::Stream, options, file), "");
  const auto whole = decodeWadyFile(file, WadyCoding::Stream);
  ASSERT_TRUE(whole);
  const WadyHeader& h = whole->header;
  ASSERT_EQ(h.loopStart, loopFrame * 2);
  EXPECT_EQ(h.loopPredictor1, whole->samples[2 * loopFrame - 2]);
  EXPECT_EQ(h.loopPredictor2, whole->samples[2 * loopFrame - 1]);
  EXPECT_EQ(h.dataLength, pcm.samples.size());
  EXPECT_EQ(h.frameCount, pcm.frames());

  // Restarting at the loop point with the header's predictors plays exactly what followed it before.
  std::vector<int16_t> replay(whole->samples.size() - 2 * loopFrame);
  int16_t p1 = h.loopPredictor1, p2 = h.loopPredictor2;
  decodeStream(std::span(file).subspan(kWadyHeaderSize + h.loopStart), replay, h.multiplier, p1, p2, 2,
               pcm.frames() - loopFrame);
  EXPECT_TRUE(std::equal(replay.begin(), replay.end(), whole->samples.begin() + 2 * loopFrame));

  options.loopStartFrame = 0;
  ASSERT_EQ(authoring::encodeWady(pcm, WadyCoding::Stream, options, file), "");
  EXPECT_EQ(parseWadyHeader(file)->loopStart, 0u);
  EXPECT_EQ(parseWadyHeader(file)->loopPredictor1, 0);
}

TEST(WadyEncoder, RefusesWhatTheFormatCannotHold) {
  std::vector<uint8_t> file{1, 2, 3};
  PcmAudio threeChannels{3, 22050, std::vector<int16_t>(30)};
  EXPECT_NE(authoring::encodeWady(threeChannels, WadyCoding::Block, {}, file), "");
  EXPECT_TRUE(file.empty());
  PcmAudio mono{1, 22050, std::vector<int16_t>(100)};
  authoring::WadyEncodeOptions loop;
  loop.loopStartFrame = 100;
  EXPECT_NE(authoring::encodeWady(mono, WadyCoding::Stream, loop, file), "");
  loop.loopStartFrame = 99;
  EXPECT_EQ(authoring::encodeWady(mono, WadyCoding::Stream, loop, file), "");
  EXPECT_NE(authoring::encodeWady(mono, WadyCoding::Block, loop, file), "");
  // Empty audio still makes a valid file that decodes to nothing.
  ASSERT_EQ(authoring::encodeWady(PcmAudio{2, 22050, {}}, WadyCoding::Block, {}, file), "");
  EXPECT_TRUE(decodeWadyFile(file, WadyCoding::Block)->samples.empty());
}

}  // namespace
}  // namespace tavrin::audio
