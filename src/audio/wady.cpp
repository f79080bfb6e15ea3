/*
 * Decodes the two WADY codings into 16-bit PCM and reads and writes the 48-byte header. Block
 * decoding walks each channel's block of codes, a one-byte code stepping or setting the current
 * sample and a two-byte code ramping to a target; stream decoding turns each code byte into one
 * sample from a running predictor per channel. decodeWadyFile parses the header, sizes the buffer
 * from the declared size and from what the code bytes could produce, then runs one decoder.
 */
#include "audio/wady.h"
#include "base/byte_order.h"

#include <algorithm>
#include <cstring>

namespace tavrin::audio {
namespace {

using resources::readLe16;
using resources::readLe32;

constexpr int16_t kBlockStepMagnitudes[32] = {0,   4,   8,   12,  19,  24,   30,   38,   47,   59,   74,
                                              92,  115, 144, 180, 225, 281,  352,  440,  550,  687,  859,
                                              1073, 1342, 1678, 2097, 2621, 3277, 4096, 5120, 6400, 8000};
constexpr int16_t kStreamStepMagnitudes[64] = {
    0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  24,  28,  32,  36,  40,  44,  49,  54,  59,  64,  70,  76,
    82,  88,  95,  102, 109, 116, 124, 132, 140, 148, 160, 170, 180, 190, 200, 210, 220, 230, 240, 255, 270, 285,
    300, 320, 340, 360, 380, 400, 425, 450, 475, 500, 525, 550, 580, 610, 650, 700, 750, 800, 900, 1000};

// The listed magnitudes followed by their negatives.
template <size_t N>
constexpr std::array<int16_t, 2 * N> mirrored(const int16_t (&magnitudes)[N]) {
  // Entries 0 and N are both 0, so indices i and i + N give opposite steps.
  std::array<int16_t, 2 * N> table{};
  for (size_t i = 0; i < N; ++i) {
    table[i] = magnitudes[i];
    table[N + i] = static_cast<int16_t>(-magnitudes[i]);
  }
  return table;
}

constexpr size_t kChannelBlockHeader = 10;

void writeLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void writeLe32(uint8_t* p, uint32_t v) {
  writeLe16(p, static_cast<uint16_t>(v));
  writeLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

// The low `bits` bits of `v` as a two's-complement number.
int signExtend(unsigned v, int bits) {
  // Example: v = 0x7F, bits = 7 gives sign 0x40, v ^ sign = 63, and 63 - 64 = -1; bits above
  // `bits` are masked off first.
  const unsigned sign = 1u << (bits - 1);
  v &= (sign << 1) - 1;
  return static_cast<int>(v ^ sign) - static_cast<int>(sign);
}

// Keeps the low 16 bits, so 32767 + 4 becomes -32765.
int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Emits a two-byte code's ramp into out[written * stride...], never past `capacity` samples; returns the
// new count of written samples and leaves `cur` at the ramp's target.
size_t emitRamp(uint16_t word, int16_t& cur, std::span<int16_t> out, size_t stride, size_t written,
                size_t capacity) {
  // Bits 1 to 3 pick the ramp length and the top twelve bits are the target. Example: word 0x1002
  // with cur 0 gives length 4, target 4096, step 1024, samples 1024, 2048, 3072, 4096.
  const int length = kRampLengthTable[(word >> 1) & 7];
  const auto target = static_cast<int16_t>(word & 0xFFF0);
  const float step = blockRampStep(cur, target, length);
  float x = cur;
  const size_t end = std::min(capacity, written + static_cast<size_t>(length));
  for (; written < end; ++written) {
    x += step;
    out[written * stride] = static_cast<int16_t>(static_cast<int32_t>(x));
  }
  // The target becomes current even when capacity cut the ramp short.
  cur = target;
  return written;
}

// One stream code applied to a predictor: an absolute level or a scaled step.
inline int16_t streamSample(uint8_t b, int16_t pred, int32_t multiplier) {
  // A set top bit replaces the predictor: 0xC0 has low seven bits 0x40, i.e. -64, times 512 =
  // -32768. Otherwise the low seven bits index the 128-entry step table, scaled by the multiplier.
  return b & 0x80 ? static_cast<int16_t>(signExtend(b, 7) * 512) : wrap16(pred + multiplier * kStreamStepTable[b]);
}

size_t decodeStreamMono(const uint8_t* codes, int16_t* out, size_t samples, int32_t multiplier, int16_t& p1) {
  int16_t p = p1;
  for (size_t i = 0; i < samples; ++i) out[i] = p = streamSample(codes[i], p, multiplier);
  p1 = p;
  return samples;
}

// Frame by frame; a last half frame (the buffer ran out) still advances the first predictor.
size_t decodeStreamStereo(const uint8_t* codes, int16_t* out, size_t samples, int32_t multiplier, int16_t& p1,
                          int16_t& p2) {
  int16_t a = p1, b = p2;
  size_t i = 0;
  // Even indices use and update the first predictor, odd ones the second.
  for (; i + 1 < samples; i += 2) {
    out[i] = a = streamSample(codes[i], a, multiplier);
    out[i + 1] = b = streamSample(codes[i + 1], b, multiplier);
  }
  if (i < samples) out[i] = a = streamSample(codes[i], a, multiplier);
  p1 = a;
  p2 = b;
  return samples;
}

std::optional<uint16_t> decodedChannels(const WadyHeader& header, WadyCoding coding) {
  const uint16_t channels = coding == WadyCoding::Block ? header.waveFormat.channels : header.channels;
  if (channels != 1 && channels != 2) return std::nullopt;
  return channels;
}

// The most samples the code bytes could ever produce: a block byte yields at most 128 samples (half of a
// 256-sample ramp), a stream byte exactly one.
uint64_t producibleSamples(size_t codeBytes, uint16_t channels, WadyCoding coding) {
  if (coding == WadyCoding::Stream) return codeBytes;
  // Example: 10 bytes of stereo block data bound the buffer at 2 * (1 + 1280) = 2562 samples; the
  // 1 is each block's start sample.
  return uint64_t{channels} * (1 + uint64_t{128} * codeBytes);
}

void decodeBlockChannels(std::span<const uint8_t> bytes, uint16_t channels, std::span<int16_t> out) {
  if (channels == 1) {
    decodeBlockChannel(bytes.subspan(kWadyHeaderSize), out, 1);
    return;
  }
  // The first channel's block starts 4 bytes after the header, the second at header + 8 + the
  // length read here, summed in 64 bits so it cannot wrap; a second block at or past the end is
  // skipped. Left samples go to even slots, right ones to odd slots via out.subspan(1) at stride
  // 2.
  if (bytes.size() < kWadyHeaderSize + 4 || out.empty()) return;
  const uint64_t firstLength = readLe32(bytes.data() + kWadyHeaderSize);
  decodeBlockChannel(bytes.subspan(kWadyHeaderSize + 4), out, 2);
  const uint64_t second = kWadyHeaderSize + 8 + firstLength;
  if (second < bytes.size()) decodeBlockChannel(bytes.subspan(second), out.subspan(1), 2);
}

}  // namespace

const std::array<int16_t, 64> kBlockStepTable = mirrored(kBlockStepMagnitudes);
const std::array<uint16_t, 8> kRampLengthTable = {3, 4, 5, 6, 8, 16, 32, 256};
const std::array<int16_t, 128> kStreamStepTable = mirrored(kStreamStepMagnitudes);

std::optional<WadyHeader> parseWadyHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < kWadyHeaderSize || std::memcmp(bytes.data(), "WADY", 4) != 0) return std::nullopt;
  const uint8_t* p = bytes.data();
  WadyHeader h;
  h.multiplier = p[0x05];
  h.channels = readLe16(p + 0x06);
  h.sampleRate = readLe32(p + 0x08);
  h.dataLength = readLe32(p + 0x0C);
  h.frameCount = readLe32(p + 0x10);
  h.decodedSize = readLe32(p + 0x14);
  h.loopStart = readLe32(p + 0x18);
  h.loopPredictor1 = static_cast<int16_t>(readLe16(p + 0x1C));
  h.loopPredictor2 = static_cast<int16_t>(readLe16(p + 0x1E));
  h.waveFormat = {readLe16(p + 0x20), readLe16(p + 0x22), readLe32(p + 0x24),
                  readLe32(p + 0x28), readLe16(p + 0x2C), readLe16(p + 0x2E)};
  return h;
}

std::array<uint8_t, kWadyHeaderSize> serializeWadyHeader(const WadyHeader& h) {
  // Byte 4 stays 0 because parseWadyHeader never reads it; a round trip keeps every other field.
  std::array<uint8_t, kWadyHeaderSize> bytes{};
  uint8_t* p = bytes.data();
  std::memcpy(p, "WADY", 4);
  p[0x05] = h.multiplier;
  writeLe16(p + 0x06, h.channels);
  writeLe32(p + 0x08, h.sampleRate);
  writeLe32(p + 0x0C, h.dataLength);
  writeLe32(p + 0x10, h.frameCount);
  writeLe32(p + 0x14, h.decodedSize);
  writeLe32(p + 0x18, h.loopStart);
  writeLe16(p + 0x1C, static_cast<uint16_t>(h.loopPredictor1));
  writeLe16(p + 0x1E, static_cast<uint16_t>(h.loopPredictor2));
  const WaveFormat& f = h.waveFormat;
  writeLe16(p + 0x20, f.formatTag);
  writeLe16(p + 0x22, f.channels);
  writeLe32(p + 0x24, f.samplesPerSec);
  writeLe32(p + 0x28, f.avgBytesPerSec);
  writeLe16(p + 0x2C, f.blockAlign);
  writeLe16(p + 0x2E, f.bitsPerSample);
  return bytes;
}

int16_t applyBlockByteCode(uint8_t code, int16_t cur) {
  const unsigned v = code >> 1;
  // Bit 0 only marks the one-byte code; of the other seven bits, 64 to 127 set a level from their
  // low six bits (0xFF gives 127, low bits 63 = -1, so -1024), and 0 to 63 index the step table.
  if (v >= 64) return static_cast<int16_t>(signExtend(v, 6) * 1024);
  return wrap16(cur + kBlockStepTable[v]);
}

size_t decodeBlockChannel(std::span<const uint8_t> block, std::span<int16_t> out, size_t stride) {
  if (block.size() < kChannelBlockHeader || out.empty() || stride == 0) return 0;
  const uint32_t codeCount = readLe32(block.data() + 4);
  auto cur = static_cast<int16_t>(readLe16(block.data() + 8));
  // Slots this channel can take at this stride: a 9-sample span at stride 2 holds indices 0, 2, 4,
  // 6, 8, so capacity is 5.
  const size_t capacity = (out.size() - 1) / stride + 1;
  // The format zeroes the sample before code N - 300; the 64-bit sentinel keeps smaller N from matching.
  const uint64_t resetAt = codeCount >= 300 ? codeCount - 300 : UINT64_MAX;
  size_t written = 0;
  // The start value at offset 8 is the first sample, written before any code; codeCount sits at
  // offset 4.
  out[written++ * stride] = cur;
  size_t pos = kChannelBlockHeader;
  for (uint32_t i = 0; i < codeCount && written < capacity && pos < block.size(); ++i) {
    if (i == resetAt) cur = 0;
    const uint8_t b0 = block[pos++];
    if (b0 & 1) {
      cur = applyBlockByteCode(b0, cur);
      out[written++ * stride] = cur;
      continue;
    }
    // A two-byte code whose second byte is missing ends decoding.
    if (pos >= block.size()) break;
    const auto word = static_cast<uint16_t>(b0 | block[pos++] << 8);
    written = emitRamp(word, cur, out, stride, written, capacity);
  }
  return written;
}

size_t decodeStream(std::span<const uint8_t> codes, std::span<int16_t> out, uint8_t multiplier, int16_t& predictor1,
                    int16_t& predictor2, int channels, size_t frames) {
  if (channels != 1 && channels != 2) return 0;
  // frames * channels saturates rather than overflowing. Example: stereo, 22050 frames, 30000 code
  // bytes and a 44100-sample buffer decode 30000 samples.
  const size_t wanted = frames > SIZE_MAX / 2 ? SIZE_MAX : frames * static_cast<size_t>(channels);
  const size_t samples = std::min({wanted, codes.size(), out.size()});
  if (channels == 1) return decodeStreamMono(codes.data(), out.data(), samples, multiplier, predictor1);
  return decodeStreamStereo(codes.data(), out.data(), samples, multiplier, predictor1, predictor2);
}

std::optional<WadyPcm> decodeWadyFile(std::span<const uint8_t> bytes, WadyCoding coding) {
  const auto header = parseWadyHeader(bytes);
  if (!header) return std::nullopt;
  const auto channels = decodedChannels(*header, coding);
  if (!channels) return std::nullopt;
  const size_t codeBytes = bytes.size() - kWadyHeaderSize;
  // Example: a stream file with 1000 code bytes declaring 4000 decoded bytes gets min(2000, 1000)
  // = 1000 samples.
  const uint64_t size = std::min<uint64_t>(header->decodedSize / 2, producibleSamples(codeBytes, *channels, coding));
  WadyPcm pcm{*header, *channels, std::vector<int16_t>(static_cast<size_t>(size))};
  if (coding == WadyCoding::Block) {
    decodeBlockChannels(bytes, *channels, pcm.samples);
  } else {
    // A whole-file decode starts both predictors at 0 and asks for frameCount frames; the header's
    // loop fields are not used here.
    int16_t predictor1 = 0, predictor2 = 0;
    decodeStream(bytes.subspan(kWadyHeaderSize), pcm.samples, header->multiplier, predictor1, predictor2, *channels,
                 header->frameCount);
  }
  return pcm;
}

}  // namespace tavrin::audio
