#include "authoring/wady_encoder.h"
#include "base/byte_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "authoring/wady_search.h"

namespace tavrin::authoring {
namespace {

using resources::appendLe16;
using resources::appendLe32;

using audio::PcmAudio;
using audio::WadyCoding;
using audio::WadyHeader;

// Multipliers tried by a greedy pass before the neighbourhood of the best is refined.
constexpr int kCoarseMultipliers[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 64, 96, 128, 192, 255};
// The multiplier search listens to at most this many samples per channel, in evenly spaced excerpts.
constexpr size_t kProbeExcerpt = 4096;
constexpr size_t kProbeExcerpts = 64;
constexpr size_t kBeamProbeExcerpts = 16;


std::vector<int16_t> channelOf(const PcmAudio& pcm, size_t channel) {
  std::vector<int16_t> x(pcm.frames());
  for (size_t i = 0; i < x.size(); ++i) x[i] = pcm.samples[i * pcm.channels + channel];
  return x;
}

WadyHeader baseHeader(const PcmAudio& pcm) {
  WadyHeader h;
  h.channels = pcm.channels;
  h.sampleRate = pcm.sampleRate;
  h.frameCount = static_cast<uint32_t>(pcm.frames());
  h.decodedSize = static_cast<uint32_t>(pcm.frames() * pcm.channels * 2);
  const auto blockAlign = static_cast<uint16_t>(2 * pcm.channels);
  h.waveFormat = {1, pcm.channels, pcm.sampleRate, pcm.sampleRate * blockAlign, blockAlign, 16};
  return h;
}

// A channel block: 4 bytes the decoder skips (we store the code bytes' length), N, the initial sample.
std::vector<uint8_t> channelBlock(std::span<const int16_t> x, const ChannelCodes& codes) {
  std::vector<uint8_t> block;
  appendLe32(block, static_cast<uint32_t>(codes.codes.size()));
  appendLe32(block, codes.codeCount);
  appendLe16(block, static_cast<uint16_t>(x.empty() ? 0 : x[0]));
  block.insert(block.end(), codes.codes.begin(), codes.codes.end());
  return block;
}

std::vector<uint8_t> encodeBlockData(const PcmAudio& pcm, const WadyEncodeOptions& options, WadyEncodeStats& stats) {
  const SearchTuning tuning{options.beamWidth};
  std::vector<std::vector<uint8_t>> blocks;
  for (size_t c = 0; c < pcm.channels; ++c) {
    const auto x = channelOf(pcm, c);
    const ChannelCodes codes = searchBlockChannel(x, tuning, options.bytePenalty);
    stats.squaredError += codes.squaredError;
    blocks.push_back(channelBlock(x, codes));
  }
  if (blocks.size() == 1) return blocks[0];
  // Two channels: the first block's length, the block, four bytes the decoder skips (the second block's
  // length), the second block.
  std::vector<uint8_t> data;
  for (const auto& block : blocks) {
    appendLe32(data, static_cast<uint32_t>(block.size()));
    data.insert(data.end(), block.begin(), block.end());
  }
  return data;
}

// Evenly spaced excerpts of a channel, so choosing M costs the same for a long piece as for a short one.
std::vector<int16_t> probeOf(std::span<const int16_t> x, size_t excerpts) {
  if (x.size() <= kProbeExcerpt * excerpts) return {x.begin(), x.end()};
  std::vector<int16_t> probe;
  const size_t stride = (x.size() - kProbeExcerpt) / (excerpts - 1);
  for (size_t k = 0; k < excerpts; ++k) {
    const auto start = x.begin() + static_cast<ptrdiff_t>(k * stride);
    probe.insert(probe.end(), start, start + kProbeExcerpt);
  }
  return probe;
}

using Probes = std::vector<std::vector<int16_t>>;

Probes probesOf(const std::vector<std::vector<int16_t>>& channels, size_t excerpts) {
  Probes probes;
  for (const auto& x : channels) probes.push_back(probeOf(x, excerpts));
  return probes;
}

double greedyError(const Probes& probes, int multiplier) {
  double error = 0;
  for (const auto& probe : probes) error += greedyStreamError(probe, multiplier);
  return error;
}

double beamError(const Probes& probes, int multiplier, int beamWidth) {
  double error = 0;
  for (const auto& probe : probes) error += searchStreamChannel(probe, multiplier, {beamWidth}).squaredError;
  return error;
}

// The candidate with the least error; `errors` remembers what was measured.
template <class Measure>
int leastError(std::span<const int> candidates, std::map<int, double>& errors, Measure&& measure) {
  for (int m : candidates) {
    if (m >= 1 && m <= 255 && !errors.count(m)) errors[m] = measure(m);
  }
  return std::min_element(errors.begin(), errors.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// Greedy coding of many excerpts finds the region of the best M cheaply: the best of a coarse grid, then
// integers between its grid neighbours.
int greedyMultiplier(const Probes& probes) {
  std::map<int, double> errors;
  auto measure = [&](int m) { return greedyError(probes, m); };
  const int coarse = leastError(kCoarseMultipliers, errors, measure);
  const auto* at = std::find(std::begin(kCoarseMultipliers), std::end(kCoarseMultipliers), coarse);
  const int low = at == std::begin(kCoarseMultipliers) ? 1 : *(at - 1) + 1;
  const int high = at + 1 == std::end(kCoarseMultipliers) ? 255 : *(at + 1) - 1;
  std::vector<int> between;
  for (int m = low; m <= high; m += std::max(1, (high - low) / 8)) between.push_back(m);
  return leastError(between, errors, measure);
}

// The beam search plans around steps too small for a jump, so it does best with a somewhat larger M
// than greedy coding (measured up to 1.5 times). The final choice is the beam's own, on fewer excerpts.
int chooseMultiplier(const std::vector<std::vector<int16_t>>& channels, int beamWidth) {
  const int greedy = greedyMultiplier(probesOf(channels, kProbeExcerpts));
  const Probes probes = probesOf(channels, kBeamProbeExcerpts);
  std::map<int, double> errors;
  auto measure = [&](int m) { return beamError(probes, m, beamWidth); };
  std::vector<int> around;
  for (int eighths : {6, 8, 10, 12, 14, 16}) around.push_back((greedy * eighths + 4) / 8);
  const int best = leastError(around, errors, measure);
  const int neighbours[] = {best - 1, best + 1};
  return leastError(neighbours, errors, measure);
}

// The decoder's predictors when it reaches frame `loopFrame`, found by decoding up to there.
void loopPredictors(std::span<const uint8_t> codes, WadyHeader& header, uint32_t loopFrame) {
  int16_t p1 = 0, p2 = 0;
  int16_t scratch[4096];
  const size_t perChunk = std::size(scratch) / header.channels;
  for (size_t frame = 0; frame < loopFrame;) {
    const size_t frames = std::min<size_t>(perChunk, loopFrame - frame);
    audio::decodeStream(codes.subspan(frame * header.channels), scratch, header.multiplier, p1, p2, header.channels,
                        frames);
    frame += frames;
  }
  header.loopPredictor1 = p1;
  header.loopPredictor2 = p2;
}

std::vector<uint8_t> encodeStreamData(const PcmAudio& pcm, const WadyEncodeOptions& options, WadyHeader& header,
                                      WadyEncodeStats& stats) {
  std::vector<std::vector<int16_t>> channels;
  for (size_t c = 0; c < pcm.channels; ++c) channels.push_back(channelOf(pcm, c));
  const int multiplier = options.multiplier > 0 ? options.multiplier : chooseMultiplier(channels, options.beamWidth);
  std::vector<uint8_t> data(pcm.samples.size());
  for (size_t c = 0; c < pcm.channels; ++c) {
    const ChannelCodes codes = searchStreamChannel(channels[c], multiplier, SearchTuning{options.beamWidth});
    stats.squaredError += codes.squaredError;
    for (size_t i = 0; i < codes.codes.size(); ++i) data[i * pcm.channels + c] = codes.codes[i];
  }
  header.multiplier = static_cast<uint8_t>(multiplier);
  stats.multiplier = multiplier;
  const uint32_t loopFrame = options.loopStartFrame.value_or(0);
  header.loopStart = loopFrame * pcm.channels;
  loopPredictors(data, header, loopFrame);
  return data;
}

std::string checkInput(const PcmAudio& pcm, WadyCoding coding, const WadyEncodeOptions& options) {
  if (pcm.channels != 1 && pcm.channels != 2) return "only mono or stereo audio can be encoded";
  if (pcm.sampleRate == 0) return "the sample rate is 0";
  if (pcm.samples.size() % pcm.channels != 0) return "the samples do not make whole frames";
  if (pcm.samples.size() * 2 > std::numeric_limits<uint32_t>::max()) return "too long: over 4 GB of PCM";
  if (options.multiplier < 0 || options.multiplier > 255) return "the multiplier must lie in 1..255";
  if (coding == WadyCoding::Block && options.loopStartFrame) return "a loop start needs stream coding";
  if (options.loopStartFrame && *options.loopStartFrame >= pcm.frames()) {
    return "the loop start lies at or after the end of the audio";
  }
  return "";
}

}  // namespace

std::string encodeWady(const PcmAudio& pcm, WadyCoding coding, const WadyEncodeOptions& options,
                       std::vector<uint8_t>& out, WadyEncodeStats* stats) {
  out.clear();
  if (std::string error = checkInput(pcm, coding, options); !error.empty()) return error;
  WadyEncodeStats local;
  WadyHeader header = baseHeader(pcm);
  const std::vector<uint8_t> data = coding == WadyCoding::Block ? encodeBlockData(pcm, options, local)
                                                                 : encodeStreamData(pcm, options, header, local);
  if (data.size() > std::numeric_limits<uint32_t>::max()) return "too long: the code data exceeds 4 GB";
  header.dataLength = static_cast<uint32_t>(data.size());
  const auto head = audio::serializeWadyHeader(header);
  out.assign(head.begin(), head.end());
  out.insert(out.end(), data.begin(), data.end());
  local.codeBytes = data.size();
  if (stats) *stats = local;
  return "";
}

double signalToNoiseDb(std::span<const int16_t> reference, std::span<const int16_t> decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < std::min(reference.size(), decoded.size()); ++i) {
    signal += static_cast<double>(reference[i]) * reference[i];
    const double e = static_cast<double>(reference[i]) - decoded[i];
    noise += e * e;
  }
  if (noise == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(signal / noise);
}

}  // namespace tavrin::authoring
