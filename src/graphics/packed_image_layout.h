#pragma once
// What the fast and the reference PackedImage decoders share: the checks made before any stage runs; and
// the fast decoder's delta stage, by path, for its tests.
#include <cstddef>
#include <cstdint>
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

// The vector instructions the decoder uses where the processor has them (each path includes the ones
// before it), and plain code.
enum class PackedPath { Scalar, Ssse3, Avx2 };
PackedPath fastestPackedPath();

// Undoes the delta coding in place over bytes[from, to) (a running sum per channel, carried on from the
// bytes before from), as far as the path's steps reach; with `finish`, all of it. Returns where it
// stopped, which may be any byte.
size_t undoDelta(PackedPath path, uint8_t* bytes, size_t from, size_t to, bool finish);

inline bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace tavrin::graphics::detail
