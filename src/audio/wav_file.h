#pragma once
// RIFF WAVE files of 16-bit PCM, mono or stereo: the interchange format of the audio tools.
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

inline constexpr size_t kWavHeaderBytes = 44;

// A canonical 44-byte header followed by the samples.
std::vector<uint8_t> buildWav(const PcmAudio& audio);

// The same file written as the samples arrive, so none of them is held in memory: it grows beside the
// target as PATH.part and replaces PATH, its lengths filled in, when finished.
class WavStreamWriter {
 public:
  WavStreamWriter() = default;
  WavStreamWriter(const WavStreamWriter&) = delete;
  WavStreamWriter& operator=(const WavStreamWriter&) = delete;
  ~WavStreamWriter();  // unfinished: the partial file is removed

  bool open(const std::filesystem::path& path, uint16_t channels, uint32_t sampleRate, std::string* error);
  void append(std::span<const int16_t> samples);  // interleaved frames
  bool finish(std::string* error);

 private:
  std::filesystem::path path_, partPath_;
  std::FILE* file_ = nullptr;
  uint16_t channels_ = 0;
  uint32_t sampleRate_ = 0;
  uint32_t dataBytes_ = 0;
  bool failed_ = false;
  std::vector<uint8_t> buffer_;
};

}  // namespace tavrin::audio
