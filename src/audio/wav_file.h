#pragma once
// RIFF WAVE files of 16-bit PCM, mono or stereo: the interchange format of the audio tools.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrin::audio {

struct PcmAudio {
  uint16_t channels = 1;
  uint32_t sampleRate = 22050;
  std::vector<int16_t> samples;  // interleaved frames

  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

struct WavReadResult {
  std::optional<PcmAudio> audio;
  std::string error;       // why `audio` is empty
  bool truncated = false;  // the data chunk claims more bytes than the file holds; the frames present were read
};

// Accepts format tag 1 (PCM) or WAVE_FORMAT_EXTENSIBLE with the PCM sub-format, 16 bits, 1 or 2 channels.
WavReadResult parseWav(std::span<const uint8_t> bytes);

// A canonical 44-byte header followed by the samples.
std::vector<uint8_t> buildWav(const PcmAudio& audio);

}  // namespace tavrin::audio
