#pragma once
// JPEG files from surfaces, through libjpeg-turbo (animation frames, test fixtures).
#include <cstdint>
#include <vector>

#include "base/surface.h"

namespace tavrin::authoring {

// How a JPEG's data is split: one baseline scan; libjpeg's standard progression (10 scans for colour);
// or one scan per coefficient and component (190 scans), valid but absurd (for testing decoders' limits).
enum class JpegScans { Baseline, Progressive, EveryCoefficient };

// A JPEG of the picture at `quality` (1–100), chroma 4:2:0 when `subsample`.
std::vector<uint8_t> encodeJpeg(const graphics::Surface& picture, int quality = 90, bool subsample = true,
                                JpegScans scans = JpegScans::Baseline);

}  // namespace tavrin::authoring
