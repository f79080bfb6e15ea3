#pragma once
// JPEG files from surfaces, through libjpeg-turbo (animation frames, test fixtures).
#include <cstdint>
#include <vector>

#include "base/surface.h"

namespace tavrin::authoring {

// A baseline JPEG of the picture at `quality` (1–100), chroma 4:2:0 when `subsample`.
std::vector<uint8_t> encodeJpeg(const graphics::Surface& picture, int quality = 90, bool subsample = true);

}  // namespace tavrin::authoring
