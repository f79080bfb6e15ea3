/*
 * Mixes up to eight channel buffers into 16-bit stereo. The control calls and render share the
 * channel array under one mutex: play validates and replaces a channel, write patches samples in
 * place for streaming, and render sums every playing channel into a 32-bit accumulator, resampling
 * each to the device rate through 32.32 positions, then applies the master gain and clamps once to
 * 16 bits.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace tavrin::audio {
namespace {

// 1.0 in the 32.32 position format; kOne - 1 masks the fractional part.
constexpr uint64_t kOne = uint64_t{1} << 32;

bool validChannel(int channel) { return channel >= 0 && channel < kMixerChannels; }

int16_t clampSample(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The sample of `c` (0 left, 1 right) of frame `frame`; a mono buffer gives the same on both sides.
int32_t sampleAt(const PcmAudio& b, size_t frame, int c) {
  return b.samples[frame * static_cast<size_t>(b.channels) + static_cast<size_t>(b.channels == 2 ? c : 0)];
}

}  // namespace

// Hundredths of a decibel become an amplitude of 10^(volume/2000): -600 gives 65536 × 0.501 ≈
// 32846; -10000 or below is silence and 0 or above is unity, so a volume never amplifies.
int32_t gainForVolume(int volume) {
  if (volume <= kSilentVolume) return 0;
  if (volume >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

void Mixer::play(int channel, PcmAudio buffer, bool loop, int volume) {
  // An invalid channel, channel count or rate leaves the channel exactly as it was, still playing
  // if it was.
  if (!validChannel(channel) || (buffer.channels != 1 && buffer.channels != 2) ||
      !plausibleSampleRate(buffer.sampleRate)) {
    return;
  }
  std::lock_guard lock(mutex_);
  Channel& c = channels_[static_cast<size_t>(channel)];
  c.buffer = std::move(buffer);
  c.present = true;
  // An empty buffer counts as held but never plays.
  c.playing = c.buffer.frames() > 0;
  c.loop = loop;
  c.position = 0;
  c.gain = gainForVolume(volume);
}

void Mixer::release(int channel) {
  if (!validChannel(channel)) return;
  std::lock_guard lock(mutex_);
  // A default Channel clears present, playing and the buffer at once.
  channels_[static_cast<size_t>(channel)] = Channel{};
}

bool Mixer::holds(int channel) const {
  std::lock_guard lock(mutex_);
  return validChannel(channel) && channels_[static_cast<size_t>(channel)].present;
}

bool Mixer::isPlaying(int channel) const {
  std::lock_guard lock(mutex_);
  return validChannel(channel) && channels_[static_cast<size_t>(channel)].playing;
}

void Mixer::setVolume(int channel, int volume) {
  if (!validChannel(channel)) return;
  std::lock_guard lock(mutex_);
  channels_[static_cast<size_t>(channel)].gain = gainForVolume(volume);
}

void Mixer::setMasterVolume(int volume) {
  std::lock_guard lock(mutex_);
  masterVolume_ = volume;
  masterGain_ = gainForVolume(volume);
}

int Mixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return masterVolume_;
}

size_t Mixer::playCursor(int channel) const {
  std::lock_guard lock(mutex_);
  if (!validChannel(channel)) return 0;
  return static_cast<size_t>(channels_[static_cast<size_t>(channel)].position >> 32);
}

void Mixer::write(int channel, size_t offset, std::span<const int16_t> samples) {
  if (!validChannel(channel)) return;
  std::lock_guard lock(mutex_);
  std::vector<int16_t>& target = channels_[static_cast<size_t>(channel)].buffer.samples;
  // Offset and length are in samples, not frames; a write starting past the end is dropped and a
  // longer span is cut at the end.
  if (offset >= target.size()) return;
  const size_t n = std::min(samples.size(), target.size() - offset);
  std::copy_n(samples.begin(), n, target.begin() + static_cast<std::ptrdiff_t>(offset));
}

void Mixer::render(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  accumulator_.assign(frames * 2, 0);  // keeps its capacity: no allocation once warmed up
  for (Channel& c : channels_) {
    // A channel at gain 0 is skipped entirely, so its position does not advance and it does not
    // finish while muted.
    if (c.playing && c.gain > 0) mixChannel(c, frames);
  }
  for (size_t i = 0; i < frames * 2; ++i) {
    // The master gain is 16.16, applied in 64 bits and shifted by 16; the sum of all channels is
    // clamped only here.
    out[i] = clampSample(static_cast<int32_t>((static_cast<int64_t>(accumulator_[i]) * masterGain_) >> 16));
  }
}

// Linear interpolation between neighbouring frames; at the device rate every frame is taken as it is.
void Mixer::mixChannel(Channel& c, size_t frames) {
  const PcmAudio& b = c.buffer;
  const uint64_t length = b.frames();
  // Source frames per device frame in 32.32: 44100 Hz gives exactly 2 << 32, 11025 Hz gives 1 <<
  // 31.
  const uint64_t step = (static_cast<uint64_t>(b.sampleRate) << 32) / kDeviceRate;
  for (size_t i = 0; i < frames; ++i) {
    uint64_t frame = c.position >> 32;
    if (frame >= length) {
      if (!c.loop) {
        c.playing = false;
        return;
      }
      // The modulo keeps the fractional part, so looping does not drift, and even a step longer
      // than the buffer lands inside it.
      c.position %= length << 32;
      frame = c.position >> 32;
    }
    // Keeping only the top 16 bits of the fraction keeps the blend below within 64 bits.
    const int64_t fraction = static_cast<int64_t>((c.position & (kOne - 1)) >> 16);  // 16 bits
    // The last frame blends toward the first when looping, otherwise with itself, holding its
    // value.
    const uint64_t next = frame + 1 < length ? frame + 1 : (c.loop ? 0 : frame);
    for (int side = 0; side < 2; ++side) {
      const int64_t a = sampleAt(b, frame, side), z = sampleAt(b, next, side);
      const int64_t value = a + (((z - a) * fraction) >> 16);
      accumulator_[i * 2 + static_cast<size_t>(side)] += static_cast<int32_t>((value * c.gain) >> 16);
    }
    c.position += step;
  }
}

}  // namespace tavrin::audio
