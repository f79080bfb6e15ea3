#pragma once
// WADY, the engine's compressed audio: a 48-byte header and 16-bit PCM coded in one of two ways that the
// header does not tell apart. Block coding (voices, sound effects) holds one block of one- and two-byte
// codes per channel; stream coding (music, animation sounds) holds one code byte per sample, channels
// interleaved, decodable piece by piece with predictors kept by the caller.
//
// All sample arithmetic wraps around in 16 bits. Every read is bounds-checked: short or corrupt data
// decodes what it holds and stops; nothing is written outside the caller's buffer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrin::audio {

inline constexpr size_t kWadyHeaderSize = 0x30;

struct WaveFormat {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t samplesPerSec = 22050;
  uint32_t avgBytesPerSec = 44100;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;
};

struct WadyHeader {
  uint8_t multiplier = 0;     // stream coding's step multiplier M
  uint16_t channels = 1;      // stream coding's channel count; block coding uses waveFormat.channels
  uint32_t sampleRate = 0;
  uint32_t dataLength = 0;    // bytes of code data after the header
  uint32_t frameCount = 0;
  uint32_t decodedSize = 0;   // bytes of PCM a whole-file decode yields at most
  uint32_t loopStart = 0;     // byte offset into the code data
  int16_t loopPredictor1 = 0;
  int16_t loopPredictor2 = 0;
  WaveFormat waveFormat;
};

enum class WadyCoding { Block, Stream };

// Block step table S, ramp length table R and stream step table T, fixed at compile time.
extern const std::array<int16_t, 64> kBlockStepTable;
extern const std::array<uint16_t, 8> kRampLengthTable;
extern const std::array<int16_t, 128> kStreamStepTable;

// nullopt when `bytes` is shorter than a header or does not start with "WADY".
std::optional<WadyHeader> parseWadyHeader(std::span<const uint8_t> bytes);
std::array<uint8_t, kWadyHeaderSize> serializeWadyHeader(const WadyHeader& header);

// The value a one-byte block code (odd `code`) gives when the current sample is `cur`.
int16_t applyBlockByteCode(uint8_t code, int16_t cur);

// The step a two-byte code's ramp adds per sample, in single precision as the decoder forms it; sample k
// (1-based) of the ramp is the truncation of float(cur) + step added k times.
inline float blockRampStep(int16_t cur, int16_t target, int length) {
  return static_cast<float>(target - cur) / static_cast<float>(length);
}

// Decodes one channel block (from its first byte to the end of the available data) into out[0],
// out[stride], out[2 * stride], ... Stops after the block's N codes, at the end of `block`, or when the
// next sample would fall outside `out`. Returns the number of samples written.
size_t decodeBlockChannel(std::span<const uint8_t> block, std::span<int16_t> out, size_t stride);

// Decodes up to `frames` stream-coded frames of `channels` (1 or 2) interleaved samples, carrying the
// predictors in and out. Stops early at the end of `codes` or of `out`, sample by sample. Returns the number
// of samples written, which is also the number of code bytes consumed. Never allocates.
size_t decodeStream(std::span<const uint8_t> codes, std::span<int16_t> out, uint8_t multiplier, int16_t& predictor1,
                    int16_t& predictor2, int channels, size_t frames);

struct WadyPcm {
  WadyHeader header;
  uint16_t channels = 1;         // of the decoded, interleaved samples
  std::vector<int16_t> samples;  // never more than decodedSize / 2; unwritten samples are 0
};

// Decodes a whole file. nullopt when it is not WADY or its channel count (the wave format's for block
// coding, offset 0x06 for stream coding) is not 1 or 2. The buffer is the declared decoded size, cut to
// what the code bytes present could ever produce, so a lying header cannot make a huge allocation.
std::optional<WadyPcm> decodeWadyFile(std::span<const uint8_t> bytes, WadyCoding coding);

}  // namespace tavrin::audio
