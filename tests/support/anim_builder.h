#pragma once
// Animation entries for tests, laid out byte by byte independently of the engine's encoder, so tests can
// also make the damaged tables and frames the encoder never writes.
#include <cstdint>
#include <vector>

#include "base/surface.h"

namespace tavrin::fixtures {

struct AnimFrameSource {
  int16_t kind = 0;
  int16_t x = 0, y = 0;
  std::vector<uint8_t> data;  // the frame's JPEG file (or anything); empty gives offset 0 and size 0
};

struct AnimSource {
  int32_t period = 100;
  int32_t width = 0, height = 0;
  std::vector<AnimFrameSource> frames;
  std::vector<uint8_t> sound;
};

// Header, the five tables, the frames' data in order, then the sound.
std::vector<uint8_t> buildAnimEntry(const AnimSource& source);

// A key frame: a JPEG (quality 95, no chroma subsampling) of a solid picture.
AnimFrameSource solidKeyFrame(int width, int height, uint8_t blue, uint8_t green, uint8_t red);

}  // namespace tavrin::fixtures
