// The mixer's cost per second of output with all eight channels playing (mixed formats and rates).
#include <benchmark/benchmark.h>

#include <cmath>

#include "audio/mixer.h"

namespace tavrin::audio {
namespace {

PcmAudio tone(uint16_t channels, uint32_t rate, double seconds) {
  PcmAudio pcm;
  pcm.channels = channels;
  pcm.sampleRate = rate;
  const size_t n = static_cast<size_t>(seconds * rate) * channels;
  for (size_t i = 0; i < n; ++i) pcm.samples.push_back(static_cast<int16_t>(8000 * std::sin(i * 0.01)));
  return pcm;
}

void BM_MixEightChannelsOneSecond(benchmark::State& state) {
  Mixer mixer;
  const uint32_t rates[] = {22050, 44100, 11025, 22050, 44100, 22050, 16000, 32000};
  for (int c = 0; c < kMixerChannels; ++c) mixer.play(c, tone(c % 2 ? 2 : 1, rates[c], 2.0), true, -300 * c);
  std::vector<int16_t> out(2 * 1024);
  for (auto _ : state) {
    for (int block = 0; block < kDeviceRate / 1024 + 1; ++block) mixer.render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["x_real_time"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);  // seconds of output per second
}
BENCHMARK(BM_MixEightChannelsOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin::audio
