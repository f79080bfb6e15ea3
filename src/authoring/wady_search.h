#pragma once
// The code searches behind the WADY encoders, one channel at a time.
#include <cstdint>
#include <span>
#include <vector>

namespace tavrin::authoring {

struct ChannelCodes {
  std::vector<uint8_t> codes;
  uint32_t codeCount = 0;   // codes, not bytes: a block ramp is one code of two bytes
  double squaredError = 0;  // of the decoded channel against the input
};

struct SearchTuning {
  int beamWidth = 8;
  int neighbours = 2;  // step codes tried on each side of the ideal step, per wrap-around of the target
};

// Block coding: the codes that follow the initial sample x[0], so that the channel decodes to x.size()
// samples. When more than 300 codes follow x[0], the last 300 are one-byte codes, so the decoder's reset
// at code N - 300 falls on the first of them, which the search starts from a sample of 0.
ChannelCodes searchBlockChannel(std::span<const int16_t> x, const SearchTuning& tuning, double bytePenalty);

// Stream coding with multiplier `multiplier`, starting from a predictor of 0: one code per sample.
ChannelCodes searchStreamChannel(std::span<const int16_t> x, int multiplier, const SearchTuning& tuning);

// The squared error of greedy stream coding (each code the best for its own sample): a quick measure of
// how well a multiplier suits the signal.
double greedyStreamError(std::span<const int16_t> x, int multiplier);

}  // namespace tavrin::authoring
