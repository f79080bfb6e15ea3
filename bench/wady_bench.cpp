// WADY decoding speed: a voice-like block-coded file decoded whole, and stereo stream-coded music decoded
// one second at a time into a buffer made once, as music playback does. "x_realtime" is seconds of audio
// decoded per second of time; "items_per_second" counts samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/wady.h"
#include "authoring/wady_encoder.h"

namespace tavrin::audio {
namespace {

// Ten seconds of a harmonic tone in syllables, with noise bursts and pauses.
PcmAudio testSignal(uint16_t channels, uint32_t rate) {
  // Interleaved samples: a pitch gliding 150 ± 50 Hz at 2 Hz with eight harmonics at 1/h strength,
  // gated by a 3 Hz sine clipped at zero. Each second's last 0.2 s is replaced by noise. Channel c
  // is scaled by 32767 − 4000c so stereo channels differ.
  PcmAudio pcm{channels, rate, {}};
  uint32_t noise = 1;
  double phase = 0;
  // Ten seconds of frames: 220,500 at 22,050 Hz.
  for (uint32_t i = 0; i < rate * 10; ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2 * M_PI * (150 + 50 * std::sin(2 * M_PI * 2 * t)) / rate;
    double v = 0;
    for (int h = 1; h <= 8; ++h) v += std::sin(h * phase) / h;
    v *= 0.3 * std::max(0.0, std::sin(2 * M_PI * 3 * t));
    // A linear congruential step. Its top 24 bits divided by 2^23 give [0, 2), shifted to [−1, 1)
    // and scaled by 0.2.
    noise = noise * 1664525u + 1013904223u;
    if (std::fmod(t, 1.0) > 0.8) v = 0.2 * (static_cast<double>(noise >> 8) / (1 << 23) - 1);
    for (uint16_t c = 0; c < channels; ++c) pcm.samples.push_back(static_cast<int16_t>(v * (32767 - 4000 * c)));
  }
  return pcm;
}

// `samples` counts every channel's samples. `audioSeconds` is frames divided by rate.
struct Encoded {
  std::vector<uint8_t> file;
  double audioSeconds;
  size_t samples;
};

Encoded encoded(WadyCoding coding, uint16_t channels, uint32_t rate) {
  const PcmAudio pcm = testSignal(channels, rate);
  Encoded e{{}, static_cast<double>(pcm.frames()) / rate, pcm.samples.size()};
  authoring::encodeWady(pcm, coding, {}, e.file);
  return e;
}

// `kIsRate` divides total audio seconds by elapsed time. Ten seconds decoded in 5 ms per iteration
// reads as 2,000 × real time.
void report(benchmark::State& state, const Encoded& e) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * e.samples));
  state.counters["x_realtime"] =
      benchmark::Counter(e.audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeBlockFile(benchmark::State& state) {
  // Static, so the encoding happens once for all repetitions and outside the timed loop.
  static const Encoded voice = encoded(WadyCoding::Block, 1, 22050);
  for (auto _ : state) benchmark::DoNotOptimize(decodeWadyFile(voice.file, WadyCoding::Block));
  report(state, voice);
}
BENCHMARK(BM_DecodeBlockFile)->Unit(benchmark::kMillisecond);

void BM_DecodeBlockChannelIntoBuffer(benchmark::State& state) {
  static const Encoded voice = encoded(WadyCoding::Block, 1, 22050);
  // The output buffer is sized once and reused. The header is skipped, so only the block codes are
  // decoded.
  std::vector<int16_t> out(voice.samples);
  for (auto _ : state) {
    decodeBlockChannel(std::span(voice.file).subspan(kWadyHeaderSize), out, 1);
    benchmark::DoNotOptimize(out.data());
  }
  report(state, voice);
}
BENCHMARK(BM_DecodeBlockChannelIntoBuffer)->Unit(benchmark::kMillisecond);

// The one-second buffer holds 44,100 × 2 = 88,200 samples. `p1` and `p2` go by reference into each
// call, so their values carry from one second into the next. They restart at 0 on each pass
// through the file.
void BM_DecodeStreamBySeconds(benchmark::State& state) {
  static const Encoded music = encoded(WadyCoding::Stream, 2, 44100);
  const WadyHeader header = *parseWadyHeader(music.file);
  const auto codes = std::span(music.file).subspan(kWadyHeaderSize);
  std::vector<int16_t> second(header.sampleRate * header.channels);
  for (auto _ : state) {
    int16_t p1 = 0, p2 = 0;
    for (size_t at = 0; at < codes.size(); at += second.size()) {
      decodeStream(codes.subspan(at), second, header.multiplier, p1, p2, header.channels, header.sampleRate);
      benchmark::DoNotOptimize(second.data());
    }
  }
  report(state, music);
}
BENCHMARK(BM_DecodeStreamBySeconds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin::audio
