#include "audio/wav_file.h"
#include "base/byte_order.h"

#include <algorithm>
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
      chunks.dataTruncated = declared > available;
    }
    pos += 8 + declared + (declared & 1);  // chunks are padded to an even length
  }
  return chunks;
}

bool isPcmTag(std::span<const uint8_t> format) {
  const uint16_t tag = readLe16(format.data());
  if (tag == kFormatPcm) return true;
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
  audio.samples.resize(chunks.data.size() / frameBytes * audio.channels);
  for (size_t i = 0; i < audio.samples.size(); ++i) {
    audio.samples[i] = static_cast<int16_t>(readLe16(chunks.data.data() + 2 * i));
  }
  result.truncated = chunks.dataTruncated;
  result.audio = std::move(audio);
  return result;
}

namespace {

void writeHeader(uint8_t* p, uint16_t channels, uint32_t sampleRate, uint32_t dataBytes) {
  const auto blockAlign = static_cast<uint16_t>(2 * channels);
  std::memcpy(p, "RIFF", 4);
  writeLe32(p + 4, 36 + dataBytes);
  std::memcpy(p + 8, "WAVEfmt ", 8);
  writeLe32(p + 16, 16);
  writeLe16(p + 20, kFormatPcm);
  writeLe16(p + 22, channels);
  writeLe32(p + 24, sampleRate);
  writeLe32(p + 28, sampleRate * blockAlign);
  writeLe16(p + 32, blockAlign);
  writeLe16(p + 34, 16);
  std::memcpy(p + 36, "data", 4);
  writeLe32(p + 40, dataBytes);
}

void writeSamples(uint8_t* p, std::span<const int16_t> samples) {
  for (size_t i = 0; i < samples.size(); ++i) writeLe16(p + 2 * i, static_cast<uint16_t>(samples[i]));
}

}  // namespace

std::vector<uint8_t> buildWav(const PcmAudio& audio) {
  const auto dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
  std::vector<uint8_t> out(kWavHeaderBytes + size_t{dataBytes});
  writeHeader(out.data(), audio.channels, audio.sampleRate, dataBytes);
  writeSamples(out.data() + kWavHeaderBytes, audio.samples);
  return out;
}

WavStreamWriter::~WavStreamWriter() {
  if (file_) {
    std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(partPath_, ignored);
  }
}

bool WavStreamWriter::open(const std::filesystem::path& path, uint16_t channels, uint32_t sampleRate,
                           std::string* error) {
  path_ = path;
  partPath_ = path;
  partPath_ += ".part";
  channels_ = channels;
  sampleRate_ = sampleRate;
  dataBytes_ = 0;
  file_ = std::fopen(partPath_.c_str(), "wb");
  uint8_t header[kWavHeaderBytes];
  writeHeader(header, channels, sampleRate, 0);
  if (!file_ || std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
    if (error) *error = "cannot write " + partPath_.string();
    return false;
  }
  return true;
}

// Samples past the 4 GiB a RIFF length can count are dropped.
void WavStreamWriter::append(std::span<const int16_t> samples) {
  if (!file_) return;
  const uint64_t room = (uint64_t{UINT32_MAX} - 36 - dataBytes_) / 2;
  samples = samples.first(static_cast<size_t>(std::min<uint64_t>(samples.size(), room)));
  buffer_.resize(samples.size() * 2);
  writeSamples(buffer_.data(), samples);
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  dataBytes_ += static_cast<uint32_t>(buffer_.size());
}

bool WavStreamWriter::finish(std::string* error) {
  if (!file_) return false;
  uint8_t header[kWavHeaderBytes];
  writeHeader(header, channels_, sampleRate_, dataBytes_);
  bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
            std::fwrite(header, 1, sizeof header, file_) == sizeof header && std::fflush(file_) == 0;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  std::error_code renameError;
  if (ok) std::filesystem::rename(partPath_, path_, renameError);
  if (!ok || renameError) {
    std::error_code ignored;
    std::filesystem::remove(partPath_, ignored);
    if (error) *error = "cannot write " + path_.string();
    return false;
  }
  return true;
}

}  // namespace tavrin::audio
