#pragma once
// What the fast and the reference PackedImage decoders share: the checks made before any stage runs.
#include <optional>
#include <span>
#include <string>

#include "graphics/packed_image.h"

namespace tavrin::graphics::detail {

struct PackedLayout {
  PackedImageHeader header;
  std::span<const uint8_t> compressed;
  size_t lzLength = 0;    // bytes the LZ stage produces
  size_t pixelBytes = 0;  // width × height × 3
};

// The header, the size limit, and whether the lengths can be consistent with the data at all.
std::optional<PackedLayout> checkPackedLayout(std::span<const uint8_t> data, std::string* error);

inline bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace tavrin::graphics::detail
