// `tavrin wady`: encode WAV files to WADY and decode them back.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/commands.h"
#include "audio/wady.h"
#include "audio/wav_file.h"
#include "authoring/wady_encoder.h"
#include "persist/atomic_file.h"
#include "base/byte_order.h"

namespace tavrin::app {
namespace {

namespace fs = std::filesystem;
using audio::WadyCoding;

// Top-level help only; each subcommand prints its own usage on --help.
constexpr const char* kWadyUsage =
    "usage: tavrin wady encode|decode ...\n"
    "\n"
    "  encode   compress a 16-bit PCM WAV file (mono or stereo) to WADY\n"
    "  decode   expand a WADY file to a 16-bit PCM WAV file\n"
    "\n"
    "Run 'tavrin wady SUBCOMMAND --help' for its options. Exit status: 0 on success, 2 on any error.\n";

constexpr const char* kEncodeUsage =
    "usage: tavrin wady encode --coding block|stream [--loop-start SECONDS] IN.wav OUT\n"
    "\n"
    "Block coding is for voices and sound effects, stream coding for music and the sounds of\n"
    "animations. The encoder searches for the codes whose decoded signal stays closest to the input;\n"
    "for stream coding it also chooses the step multiplier. --loop-start (stream coding only) is where\n"
    "music restarts when it reaches its end, in seconds from the start (default 0: the whole piece).\n"
    "Prints the multiplier, the size and the signal-to-noise ratio of the decoded result.\n";

constexpr const char* kDecodeUsage =
    "usage: tavrin wady decode --coding block|stream IN OUT.wav\n"
    "\n"
    "The file does not record its coding, so --coding must name it. The WAV file has the channels and\n"
    "the sample rate of the file's wave format.\n";

// Reports under the name "wady" and returns commandError's result, which callers pass on as the
// exit status.
int fail(const std::string& message) { return commandError("wady", message); }

// Only the exact words block and stream are accepted; a missing --coding equals neither and yields
// nullopt.
std::optional<WadyCoding> parseCoding(const ParsedArgs& parsed) {
  const auto value = parsed.value("--coding");
  if (value == "block") return WadyCoding::Block;
  if (value == "stream") return WadyCoding::Stream;
  return std::nullopt;
}

// The whole text must parse as a finite, non-negative double: "2.5" gives 2.5, while "2.5s", "-1",
// "inf" or "" give nullopt.
std::optional<double> parseSeconds(const std::string& text) {
  double seconds = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0) {
    return std::nullopt;
  }
  return seconds;
}

// Errors are printed here, so callers only return 2 on nullopt; a cut-short data chunk is a
// warning and the frames present are kept.
std::optional<audio::PcmAudio> readWav(const fs::path& path) {
  std::string readError;
  const auto bytes = persist::readWholeFile(path, UINTMAX_MAX, &readError);
  if (!bytes) {
    fail(readError);
    return std::nullopt;
  }
  auto result = audio::parseWav(*bytes);
  if (!result.audio) {
    fail(path.string() + ": " + result.error);
    return std::nullopt;
  }
  if (result.truncated) {
    std::fprintf(stderr, "tavrin wady: %s: the data chunk is cut short; encoding the frames present\n",
                 path.string().c_str());
  }
  return std::move(result.audio);
}

bool writeOutput(const fs::path& path, std::span<const uint8_t> bytes) {
  std::string error;
  if (persist::writeFileAtomic(path, bytes, &error)) return true;
  fail(error);
  return false;
}

// Decodes the bytes just written with the same coding to measure the SNR against the input; if
// that decode fails the SNR prints as 0.
void printSummary(const fs::path& out, const audio::PcmAudio& pcm, WadyCoding coding,
                  const authoring::WadyEncodeStats& stats, std::span<const uint8_t> file) {
  const auto decoded = audio::decodeWadyFile(file, coding);
  const double snr = decoded ? authoring::signalToNoiseDb(pcm.samples, decoded->samples) : 0;
  std::printf("%s: %s coding, %u channel(s), %u Hz, %zu frames", out.string().c_str(),
              coding == WadyCoding::Block ? "block" : "stream", pcm.channels, pcm.sampleRate, pcm.frames());
  // Only stream coding chooses a multiplier, so block coding omits it.
  if (coding == WadyCoding::Stream) std::printf(", multiplier %d", stats.multiplier);
  std::printf(", %llu code bytes, SNR %.2f dB\n", static_cast<unsigned long long>(stats.codeBytes), snr);
}

int runEncode(Args args) {
  const std::string command = "wady encode";
  auto parsed = parseArgs(args, {{"--coding"}, {"--loop-start"}}, command);
  if (!parsed) return 2;
  if (parsed->help) return printUsage(kEncodeUsage);
  const auto coding = parseCoding(*parsed);
  if (!coding) return usageError(command, "--coding block|stream is required");
  if (parsed->positional.size() != 2) return usageError(command, "expected IN.wav and OUT");
  authoring::WadyEncodeOptions options;
  std::optional<double> loopSeconds;
  // --loop-start is validated before the WAV is read, but its frame needs the file's sample rate,
  // so the range check waits until after readWav.
  if (auto value = parsed->value("--loop-start")) {
    if (*coding != WadyCoding::Stream) return usageError(command, "--loop-start needs --coding stream");
    loopSeconds = parseSeconds(*value);
    if (!loopSeconds) return usageError(command, "--loop-start must be a number of seconds, not '" + *value + "'");
  }
  const auto pcm = readWav(parsed->positional[0]);
  if (!pcm) return 2;
  if (loopSeconds) {
    // Seconds round to the nearest frame: 1.5 s at 22050 Hz gives 33075; a frame at or past the
    // end is refused, so loopStartFrame always lies inside the audio.
    const double frame = std::round(*loopSeconds * pcm->sampleRate);
    if (frame >= static_cast<double>(pcm->frames())) return fail("the loop start lies at or after the end");
    options.loopStartFrame = static_cast<uint32_t>(frame);
  }
  std::vector<uint8_t> file;
  authoring::WadyEncodeStats stats;
  // encodeWady signals failure by a non-empty message, and nothing is written unless it succeeds.
  if (std::string error = authoring::encodeWady(*pcm, *coding, options, file, &stats); !error.empty()) {
    return fail(parsed->positional[0] + ": " + error);
  }
  if (!writeOutput(parsed->positional[1], file)) return 2;
  printSummary(parsed->positional[1], *pcm, *coding, stats, file);
  return 0;
}

// The end of the channel blocks a block-coded file holds: one block (its code length, its count, its
// first sample, its codes) for mono; for stereo each block after its own length. 0 when they do not fit.
uint64_t channelBlocksEnd(std::span<const uint8_t> data, uint16_t channels) {
  constexpr uint64_t kBlockHead = 10;
  auto readAt = [&](uint64_t pos) { return uint64_t{resources::readLe32(data.data() + pos)}; };
  // Mono: the length at offset 0 counts the bytes after the ten-byte head, so a length of 100
  // gives end 110; the caller compares the end with the data size.
  if (channels == 1) return data.size() >= kBlockHead ? kBlockHead + readAt(0) : 0;
  uint64_t pos = 0;
  // Stereo: each channel is a four-byte length and then that many bytes, the length covering at
  // least a block head; lengths 50 and 60 give ends 54 and then 118.
  for (int c = 0; c < 2; ++c) {
    if (pos + 4 > data.size() || readAt(pos) < kBlockHead) return 0;
    pos += 4 + readAt(pos);
  }
  return pos;
}

// The file does not record its coding, but its layout shows it: block coding holds channel blocks, stream
// coding one code byte per sample. Decoding with the other coding would write noise. Returns why the
// layout contradicts `coding`, or "".
std::string codingMismatch(const audio::WadyHeader& header, std::span<const uint8_t> bytes, audio::WadyCoding coding) {
  if (coding == audio::WadyCoding::Stream) {
    // Stream coding decodes one 16-bit sample, two bytes, per code byte and needs a non-zero
    // multiplier: dataLength 1000 needs decodedSize 2000.
    const bool fits = uint64_t{header.decodedSize} == 2 * uint64_t{header.dataLength} && header.multiplier != 0;
    return fits ? "" : "it is not stream-coded (its header does not give one code byte per sample); try --coding block";
  }
  // Block coding: the channel blocks start right after the fixed header and must end within the
  // file.
  const std::span<const uint8_t> data = bytes.subspan(audio::kWadyHeaderSize);
  const uint64_t end = channelBlocksEnd(data, header.waveFormat.channels);
  return end != 0 && end <= data.size()
             ? ""
             : "it is not block-coded (its data holds no channel blocks that fit the file); try --coding stream";
}

int runDecode(Args args) {
  const std::string command = "wady decode";
  auto parsed = parseArgs(args, {{"--coding"}}, command);
  if (!parsed) return 2;
  if (parsed->help) return printUsage(kDecodeUsage);
  const auto coding = parseCoding(*parsed);
  if (!coding) return usageError(command, "--coding block|stream is required");
  if (parsed->positional.size() != 2) return usageError(command, "expected IN and OUT.wav");
  const fs::path in = parsed->positional[0];
  std::string readError;
  const auto bytes = persist::readWholeFile(in, UINTMAX_MAX, &readError);
  if (!bytes) return fail(readError);
  const auto header = audio::parseWadyHeader(*bytes);
  if (!header) return fail(in.string() + ": not a WADY file");
  // The layout check runs before decoding, so a wrong --coding is refused with a hint instead of
  // writing noise.
  if (std::string mismatch = codingMismatch(*header, *bytes, *coding); !mismatch.empty()) {
    return fail(in.string() + ": " + mismatch);
  }
  auto decoded = audio::decodeWadyFile(*bytes, *coding);
  if (!decoded) return fail(in.string() + ": the channel count is neither 1 nor 2");
  audio::PcmAudio pcm;
  pcm.channels = decoded->channels;
  // The wave format's rate is used unless it is 0, in which case the header's own sampleRate is
  // taken.
  pcm.sampleRate = header->waveFormat.samplesPerSec ? header->waveFormat.samplesPerSec : header->sampleRate;
  pcm.samples = std::move(decoded->samples);
  pcm.samples.resize(pcm.frames() * pcm.channels);
  // The RIFF size field is 32-bit and covers 36 header bytes besides the data, so more than
  // 4294967259 data bytes cannot be stored.
  if (pcm.samples.size() * 2 > std::numeric_limits<uint32_t>::max() - 36) return fail("too long for a WAV file");
  return writeOutput(parsed->positional[1], audio::buildWav(pcm)) ? 0 : 2;
}

// Dispatch table for runSubcommand: the first argument picks encode or decode.
constexpr Subcommand kSubcommands[] = {{"encode", runEncode}, {"decode", runDecode}};

}  // namespace

int runWadyCommand(Args args) {
  return runSubcommand(args, "wady", kSubcommands, kWadyUsage);
}

}  // namespace tavrin::app
