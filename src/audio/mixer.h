#pragma once
// The sound device's mixer: eight channels, each holding one buffer of 16-bit PCM in its own format
// (mono or stereo, any rate), played once or looping, with a volume in hundredths of a decibel, mixed
// with a master volume into 16-bit stereo at the device rate. A looping buffer can be rewritten while it
// plays and reports its play cursor, which is how music streams through it.
//
// The engine calls the control functions from its thread; the host's audio thread calls render().
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "audio/wav_file.h"

namespace tavrin::audio {

inline constexpr int kMixerChannels = 8;
inline constexpr int kDeviceRate = 22050;

// The sample rates a sound file can really have (telephone quality to studio masters); a header with
// any other rate is damaged, and its value would otherwise size buffers (a second of sound).
inline constexpr uint32_t kMinSampleRate = 1000;
inline constexpr uint32_t kMaxSampleRate = 192000;
inline constexpr bool plausibleSampleRate(uint32_t rate) { return rate >= kMinSampleRate && rate <= kMaxSampleRate; }
inline constexpr int kSilentVolume = -10000;

// Gain for a volume in hundredths of a decibel as a 16.16 fixed-point factor (0 dB = 65536 exactly).
int32_t gainForVolume(int volume);

class Mixer {
 public:
  // Replaces whatever the channel held, stopping it, and starts the new buffer from its start.
  void play(int channel, PcmAudio buffer, bool loop, int volume);
  // Stops and releases the channel's buffer.
  void release(int channel);
  // The channel holds a buffer (playing or finished).
  bool holds(int channel) const;
  bool isPlaying(int channel) const;
  void setVolume(int channel, int volume);
  void setMasterVolume(int volume);
  int masterVolume() const;

  // The frame the channel plays next (0 when it holds nothing).
  size_t playCursor(int channel) const;
  // Overwrites samples of the channel's buffer from sample `offset` on (clipped to the buffer).
  void write(int channel, size_t offset, std::span<const int16_t> samples);

  // Mixes `frames` stereo frames (left, right interleaved) at the device rate.
  void render(int16_t* out, size_t frames);

 private:
  struct Channel {
    PcmAudio buffer;
    bool present = false;
    bool playing = false;
    bool loop = false;
    uint64_t position = 0;  // in source frames, 32.32 fixed point
    int32_t gain = 65536;
  };
  void mixChannel(Channel& channel, size_t frames);

  mutable std::mutex mutex_;
  std::array<Channel, kMixerChannels> channels_;
  int32_t masterGain_ = 65536;
  int masterVolume_ = 0;
  std::vector<int32_t> accumulator_;
};

}  // namespace tavrin::audio
