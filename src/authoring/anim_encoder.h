#pragma once
// Animation entries from frames: key frames, partial frames of the changed rectangle and frames without a
// picture for repeats, chosen automatically; JPEG frame data; an optional sound stored as it is.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/surface.h"

namespace tavrin::authoring {

struct AnimEncodeOptions {
  int32_t period = 100;  // ms per frame
  int quality = 90;      // JPEG quality
  std::vector<uint8_t> sound;  // a WADY or RIFF WAVE file, or nothing
};

struct AnimEncodeStats {
  int keyFrames = 0, partialFrames = 0, repeatFrames = 0;
};

// The changed rectangle between two pictures of one size, grown to whole 16-pixel blocks inside the
// picture; empty (w = h = 0) when they are equal.
struct ChangedRect {
  int x = 0, y = 0, w = 0, h = 0;
};
ChangedRect changedRect(const graphics::Surface& before, const graphics::Surface& after);

// Writes the entry into `out`. Frame 0 is a key frame; a frame equal to the one before has no picture;
// one whose changed rectangle covers less than half the picture is a partial frame of that rectangle;
// any other a key frame. Returns an error text (frames of different sizes, none, or too many), else "".
std::string encodeAnimation(std::span<const graphics::Surface> frames, const AnimEncodeOptions& options,
                            std::vector<uint8_t>& out, AnimEncodeStats* stats = nullptr);

}  // namespace tavrin::authoring
