#pragma once
// Pictures for tests and benchmarks, generated in code: noise, gradients and drawings with flat areas,
// gradients and outlines; PackedImage files written byte by byte; JPEG files.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "authoring/jpeg_encoder.h"
#include "base/surface.h"

namespace tavrin::fixtures {

// Every byte random (seeded).
graphics::Surface noisePicture(int width, int height, uint32_t seed = 1);
// Smooth colour ramps across and down, as in a sky or a lit wall.
graphics::Surface gradientPicture(int width, int height);
// A scene: a gradient sky, flat ground and walls, discs and boxes with dark outlines, thin strokes and a
// little grain, the kind of picture the graphic archives hold.
graphics::Surface drawingPicture(int width, int height, uint32_t seed = 1);

// A PackedImage file: the 16-byte header with these fields, then `compressed` (whose length goes into the
// header unless `compressedLength` is given).
std::vector<uint8_t> packedImageFile(uint16_t width, uint16_t height, uint8_t flags,
                                     const std::vector<uint8_t>& compressed, uint32_t stageLength = 0,
                                     int64_t compressedLength = -1);
// An LZ stream of the given tokens: each token is its bytes, and `matchToken` says whether its control bit
// is set. Control bytes are inserted every eight tokens.
struct LzToken {
  bool matchToken;
  std::vector<uint8_t> bytes;
};
std::vector<uint8_t> lzStream(std::initializer_list<LzToken> tokens);
std::vector<uint8_t> lzStream(const std::vector<LzToken>& tokens);

// A PNG with an alpha channel: the picture's colours and, as opacity, the first byte of each `alpha` pixel.
std::vector<uint8_t> rgbaPngFile(const graphics::Surface& picture, const graphics::Surface& alpha);

using JpegScans = authoring::JpegScans;

// A JPEG of the picture (4:2:0 when `subsample`), through libjpeg.
std::vector<uint8_t> jpegFile(const graphics::Surface& picture, int quality = 90, bool subsample = true,
                              JpegScans scans = JpegScans::Baseline);

}  // namespace tavrin::fixtures
