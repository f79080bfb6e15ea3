#pragma once
// WADY encoders for both codings. They search closed-loop: each candidate code is judged by the sample
// the decoder would produce from the state earlier codes left it in, over a beam of the best paths so
// far, so the decoded signal stays as close to the input as the format allows.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/wady.h"
#include "audio/wav_file.h"

namespace tavrin::authoring {

struct WadyEncodeOptions {
  int beamWidth = 8;  // paths the search keeps per sample; 1 makes it a greedy closed-loop coder
  // Block coding: the squared error that one byte of code is worth. Small, so it decides only between
  // nearly equal paths, such as a long ramp over silence instead of hundreds of one-byte codes.
  double bytePenalty = 4;
  std::optional<uint32_t> loopStartFrame;  // stream coding; the whole piece loops when absent
  int multiplier = 0;                      // stream coding; 0 lets the encoder choose M
};

struct WadyEncodeStats {
  double squaredError = 0;  // sum of (input - decoded)^2 over all samples, as the search predicted it
  int multiplier = 0;       // stream coding's M
  uint64_t codeBytes = 0;
};

// Encodes `pcm` (1 or 2 channels) into a complete WADY file in `out`. Returns "" on success, otherwise
// why not (and `out` is left empty).
std::string encodeWady(const audio::PcmAudio& pcm, audio::WadyCoding coding, const WadyEncodeOptions& options,
                       std::vector<uint8_t>& out, WadyEncodeStats* stats = nullptr);

// Signal-to-noise ratio in dB of `decoded` against `reference` over their common length; +infinity when
// they are equal.
double signalToNoiseDb(std::span<const int16_t> reference, std::span<const int16_t> decoded);

}  // namespace tavrin::authoring
