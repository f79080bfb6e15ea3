/*
 * Tests the WAV reader and writers by building RIFF files byte by byte in little-endian order and
 * checking what parseWav returns or the reason it gives. The helpers append 16- and 32-bit fields,
 * wrap a body in a chunk whose declared size may differ from its real length, and build a 16-byte
 * format body. The cases cover skipping foreign chunks with their pad byte, the extensible format
 * tag, a data chunk that claims more than the file holds, refused formats, and a streaming writer
 * whose finished file must equal what buildWav makes.
 */
#include "audio/wav_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "persist/atomic_file.h"
#include "support/archive_builder.h"

namespace tavrin::audio {
namespace {

// Low byte first, so 0x1234 appends 0x34 then 0x12.
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}
// The declared size is written as given and never checked against the body, so a chunk can claim
// more bytes than follow it.
void chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body, uint32_t declared) {
  out.insert(out.end(), id, id + 4);
  put32(out, declared);
  out.insert(out.end(), body.begin(), body.end());
}

// Sample rate is fixed at 8000 and byte rate derived from blockAlign, so a blockAlign that does
// not match channels and bits reaches the reader unchanged.
std::vector<uint8_t> formatBody(uint16_t tag, uint16_t channels, uint16_t bits, uint16_t blockAlign) {
  std::vector<uint8_t> body;
  put16(body, tag);
  put16(body, channels);
  put32(body, 8000);
  put32(body, 8000u * blockAlign);
  put16(body, blockAlign);
  put16(body, bits);
  return body;
}

// RIFF/WAVE around the given chunks; the RIFF size is not checked by the reader.
std::vector<uint8_t> riff(const std::vector<uint8_t>& chunks) {
  // The four zero bytes are the RIFF size field, left empty because the reader ignores it.
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

// Two stereo frames of 16-bit samples: 1 and 2, then 0xFFFF and 0x8000, which read as -1 and
// -32768.
const std::vector<uint8_t> kTwoFrames = {1, 0, 2, 0, 0xFF, 0xFF, 0x00, 0x80};

TEST(WavFile, ReadsPcmAroundOtherChunks) {
  std::vector<uint8_t> chunks;
  chunk(chunks, "LIST", {'a', 'b', 'c'}, 3);  // odd length: one pad byte follows
  chunks.push_back(0);
  chunk(chunks, "fmt ", formatBody(1, 2, 16, 4), 16);
  chunk(chunks, "data", kTwoFrames, 8);
  const auto result = parseWav(riff(chunks));
  ASSERT_TRUE(result.audio) << result.error;
  EXPECT_EQ(result.audio->channels, 2);
  EXPECT_EQ(result.audio->sampleRate, 8000u);
  EXPECT_EQ(result.audio->samples, (std::vector<int16_t>{1, 2, -1, -32768}));
  EXPECT_FALSE(result.truncated);
  // buildWav writes a 44-byte header followed by the 8 data bytes.
  EXPECT_EQ(buildWav(*result.audio).size(), 44u + 8);
  EXPECT_EQ(parseWav(buildWav(*result.audio)).audio->samples, result.audio->samples);
}

TEST(WavFile, AcceptsExtensiblePcmAndAShortDataChunk) {
  // Extension after the 16-byte body: size 22, valid bits 16, channel mask 4, then the sub-format,
  // whose first two bytes hold 1 and the fixed tail the rest; 16 + 2 + 22 gives the declared 40.
  auto extensible = formatBody(0xFFFE, 1, 16, 2);
  put16(extensible, 22);
  put16(extensible, 16);
  put32(extensible, 4);
  put16(extensible, 1);
  const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  extensible.insert(extensible.end(), tail, tail + 14);
  std::vector<uint8_t> chunks;
  chunk(chunks, "fmt ", extensible, 40);
  chunk(chunks, "data", {1, 0, 2, 0, 3}, 1000);  // claims more than the file holds; a half sample at the end
  const auto result = parseWav(riff(chunks));
  ASSERT_TRUE(result.audio) << result.error;
  EXPECT_TRUE(result.truncated);
  // Of the five bytes only two whole samples are kept; the odd byte is dropped, and the claim of
  // 1000 bytes sets truncated.
  EXPECT_EQ(result.audio->samples, (std::vector<int16_t>{1, 2}));
}

TEST(WavFile, RefusesOtherFormatsWithAReason) {
  // The fmt chunk declares its real size; withData adds the two-frame data chunk after it.
  auto file = [](const std::vector<uint8_t>& format, bool withData = true) {
    std::vector<uint8_t> chunks;
    chunk(chunks, "fmt ", format, static_cast<uint32_t>(format.size()));
    if (withData) chunk(chunks, "data", kTwoFrames, 8);
    return riff(chunks);
  };
  const struct {
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE"},
      {riff({}), "no fmt chunk"},
      {file(formatBody(1, 1, 16, 2), false), "no data chunk"},
      {file(formatBody(3, 1, 32, 4)), "format tag 3"},
      {file(formatBody(1, 1, 8, 1)), "8-bit"},
      {file(formatBody(1, 3, 16, 6)), "3 channels"},
      {file(formatBody(1, 2, 16, 2)), "block alignment"},
      {file({1, 0, 1, 0}), "shorter than 16"},
  };
  for (const auto& c : cases) {
    const auto result = parseWav(c.bytes);
    EXPECT_FALSE(result.audio) << c.reason;
    // Each refusal must name its cause, found as a substring of the error text.
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
  }
}

// A capture written block by block is the file buildWav makes of all of it; unfinished, it leaves nothing.
TEST(WavFile, StreamedFileEqualsTheBuiltOne) {
  fixtures::ScratchDir dir;
  PcmAudio pcm;
  pcm.channels = 2;
  pcm.sampleRate = 22050;
  // The int16_t cast wraps values outside the 16-bit range, so the samples change sign and size
  // from one to the next.
  for (int i = 0; i < 5000; ++i) pcm.samples.push_back(static_cast<int16_t>(i * 37 - 90000));
  WavStreamWriter writer;
  ASSERT_TRUE(writer.open(dir.path() / "out.wav", 2, 22050, nullptr));
  // Pieces of 1234 samples, an even count that keeps stereo frames whole; the last piece holds the
  // remaining 64.
  for (size_t at = 0; at < pcm.samples.size(); at += 1234) {
    writer.append(std::span<const int16_t>(pcm.samples).subspan(at, std::min<size_t>(1234, pcm.samples.size() - at)));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.wav"));  // only the .part file so far
  ASSERT_TRUE(writer.finish(nullptr));
  EXPECT_EQ(persist::readWholeFile(dir.path() / "out.wav"), buildWav(pcm));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.wav.part"));
  {
    // Destroyed without finish, so the test expects neither the .part file nor the target to
    // remain.
    WavStreamWriter abandoned;
    ASSERT_TRUE(abandoned.open(dir.path() / "other.wav", 1, 8000, nullptr));
    abandoned.append(pcm.samples);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.wav.part"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.wav"));
}

}  // namespace
}  // namespace tavrin::audio
