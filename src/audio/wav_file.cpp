/*
 * Reads and writes plain RIFF WAVE files of 16-bit PCM. parseWav accepts only mono or stereo
 * 16-bit PCM, tagged as PCM directly or through the extensible format with a PCM sub-format, and
 * returns any other case as an error text; buildWav writes the canonical 44-byte header followed
 * by the samples.
 */
#include "audio/wav_file.h"
#include "base/byte_order.h"

#include <cstring>

namespace tavrin::audio {
namespace {

using resources::readLe16;
using resources::readLe32;
using resources::writeLe16;
using resources::writeLe32;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail of the PCM sub-format GUID, after its leading format tag.
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};


struct Chunks {
  std::span<const uint8_t> format;
  std::span<const uint8_t> data;
  bool haveFormat = false, haveData = false, dataTruncated = false;
};

// Walks the chunks after "WAVE"; a chunk running past the end is cut to the bytes present.
Chunks findChunks(std::span<const uint8_t> bytes) {
  Chunks chunks;
  uint64_t pos = 12;
  // Only the first "fmt " and first "data" chunk count; later ones are stepped over. pos is
  // 64-bit, so adding a length near 2^32 cannot wrap it.
  while (pos + 8 <= bytes.size() && !(chunks.haveFormat && chunks.haveData)) {
    const uint8_t* head = bytes.data() + pos;
    const uint64_t declared = readLe32(head + 4);
    const uint64_t available = bytes.size() - (pos + 8);
    const auto body = bytes.subspan(pos + 8, declared < available ? declared : available);
    if (std::memcmp(head, "fmt ", 4) == 0 && !chunks.haveFormat) {
      chunks.format = body;
      chunks.haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0 && !chunks.haveData) {
      chunks.data = body;
      chunks.haveData = true;
      // Set when the declared data length exceeds the bytes present; parseWav passes it on as
      // result.truncated while still decoding what is there.
      chunks.dataTruncated = declared > available;
    }
    pos += 8 + declared + (declared & 1);  // chunks are padded to an even length
  }
  return chunks;
}

bool isPcmTag(std::span<const uint8_t> format) {
  const uint16_t tag = readLe16(format.data());
  if (tag == kFormatPcm) return true;
  // An extensible format holds its sub-format at offset 24: a two-byte tag that must be 1, then
  // the 14 bytes compared with kPcmGuidTail, which needs a fmt chunk of at least 40 bytes.
  return tag == kFormatExtensible && format.size() >= 40 && readLe16(format.data() + 24) == kFormatPcm &&
         std::memcmp(format.data() + 26, kPcmGuidTail, sizeof kPcmGuidTail) == 0;
}

// An empty string when the format is 16-bit PCM, mono or stereo; otherwise what is wrong with it.
std::string checkFormat(std::span<const uint8_t> format) {
  if (format.size() < 16) return "the fmt chunk is shorter than 16 bytes";
  const uint16_t channels = readLe16(format.data() + 2), bits = readLe16(format.data() + 14);
  if (!isPcmTag(format)) {
    return "format tag " + std::to_string(readLe16(format.data())) + " is not PCM (only 16-bit PCM is supported)";
  }
  if (bits != 16) return std::to_string(bits) + "-bit samples (only 16-bit PCM is supported)";
  if (channels != 1 && channels != 2) return std::to_string(channels) + " channels (only mono or stereo)";
  // Two bytes per channel: 2 for mono, 4 for stereo.
  if (readLe16(format.data() + 12) != 2 * channels) return "block alignment does not match 16-bit samples";
  if (readLe32(format.data() + 4) == 0) return "sample rate 0";
  return "";
}

}  // namespace

WavReadResult parseWav(std::span<const uint8_t> bytes) {
  WavReadResult result;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    result.error = "not a RIFF WAVE file";
    return result;
  }
  const Chunks chunks = findChunks(bytes);
  if (!chunks.haveFormat) result.error = "no fmt chunk";
  else if (!chunks.haveData) result.error = "no data chunk";
  else result.error = checkFormat(chunks.format);
  if (!result.error.empty()) return result;
  PcmAudio audio;
  audio.channels = readLe16(chunks.format.data() + 2);
  audio.sampleRate = readLe32(chunks.format.data() + 4);
  const size_t frameBytes = 2u * audio.channels;
  // Whole frames only: 10 data bytes of stereo give 10 / 4 = 2 frames, 4 samples, and the last 2
  // bytes are dropped.
  audio.samples.resize(chunks.data.size() / frameBytes * audio.channels);
  for (size_t i = 0; i < audio.samples.size(); ++i) {
    audio.samples[i] = static_cast<int16_t>(readLe16(chunks.data.data() + 2 * i));
  }
  result.truncated = chunks.dataTruncated;
  result.audio = std::move(audio);
  return result;
}

std::vector<uint8_t> buildWav(const PcmAudio& audio) {
  // The data length is kept in 32 bits, as the RIFF size fields are.
  const auto dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
  const auto blockAlign = static_cast<uint16_t>(2 * audio.channels);
  std::vector<uint8_t> out(44 + size_t{dataBytes});
  uint8_t* p = out.data();
  std::memcpy(p, "RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
  writeLe32(p + 4, 36 + dataBytes);
  std::memcpy(p + 8, "WAVEfmt ", 8);
  writeLe32(p + 16, 16);
  writeLe16(p + 20, kFormatPcm);
  writeLe16(p + 22, audio.channels);
  writeLe32(p + 24, audio.sampleRate);
  // Byte rate is rate times block alignment: 22050 Hz mono gives 44100.
  writeLe32(p + 28, audio.sampleRate * blockAlign);
  writeLe16(p + 32, blockAlign);
  writeLe16(p + 34, 16);
  std::memcpy(p + 36, "data", 4);
  writeLe32(p + 40, dataBytes);
  for (size_t i = 0; i < audio.samples.size(); ++i) writeLe16(p + 44 + 2 * i, static_cast<uint16_t>(audio.samples[i]));
  return out;
}

}  // namespace tavrin::audio
