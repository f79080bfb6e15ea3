#pragma once
// Writes pictures in the engine's PackedImage format: an LZ stage with a real match search, and the
// run-length and per-channel delta stages wherever they make the file smaller.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/surface.h"

namespace tavrin::authoring {

enum class StageChoice { Auto, Off, On };  // Auto: whichever gives the smaller file

struct PackedImageOptions {
  StageChoice runLength = StageChoice::Auto;
  StageChoice delta = StageChoice::Auto;
};

// The whole file, header included. nullopt when the picture is wider or taller than 65535 pixels or
// larger than the decoders accept (graphics::kMaxPicturePixels).
std::optional<std::vector<uint8_t>> encodePackedImage(const graphics::Surface& picture,
                                                      const PackedImageOptions& options = {});

// The stages on their own. compressLz's output decodes to exactly `data`; encodeRunLength's output
// expands to exactly `data`; deltaEncode stores each byte minus the byte three before it.
std::vector<uint8_t> compressLz(std::span<const uint8_t> data);
std::vector<uint8_t> encodeRunLength(std::span<const uint8_t> data);
std::vector<uint8_t> deltaEncode(std::span<const uint8_t> data);

}  // namespace tavrin::authoring
