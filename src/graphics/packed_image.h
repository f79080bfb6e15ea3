#pragma once
// The engine's own compressed picture format: a 16-byte header, then an LZ stream, optionally followed by
// a run-length stage and a per-channel delta stage. The decoder bounds-checks every read and write: a
// damaged picture fails and leaves the target surface exactly as it was.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/surface.h"

namespace tavrin::graphics {

inline constexpr size_t kPackedImageHeaderSize = 16;
inline constexpr uint8_t kPackedRunLengthFlag = 0x40;  // a run-length stage follows the LZ stage
inline constexpr uint8_t kPackedDeltaFlag = 0x80;      // channels are delta-coded

struct PackedImageHeader {
  std::array<uint8_t, 2> identifier{};  // not examined
  uint8_t flags = 0;
  uint8_t bytesPerPixel = 3;
  uint32_t compressedLength = 0;  // bytes after the header
  uint32_t stageLength = 0;       // LZ output length when the run-length stage follows; else unused
  uint16_t width = 0;
  uint16_t height = 0;

  uint64_t pixelBytes() const { return uint64_t{width} * height * bytesPerPixel; }
};

// The header fields, or nullopt when fewer than 16 bytes are given. Nothing else is checked here.
std::optional<PackedImageHeader> readPackedImageHeader(std::span<const uint8_t> data);
std::array<uint8_t, kPackedImageHeaderSize> packedImageHeaderBytes(const PackedImageHeader& header);

// Work buffers kept from one decode to the next, so a steady stream of pictures allocates nothing.
struct PackedImageScratch {
  PixelBuffer lz;    // LZ stage output
  PixelBuffer runs;  // run-length stage output
};

// Decodes `data` (header and compressed bytes; anything after them is ignored) into `target`, which takes
// the picture's size. False when the picture is damaged or larger than kMaxPicturePixels; `target` is then
// untouched and `error`, when given, says why.
bool decodePackedImage(std::span<const uint8_t> data, Surface& target, PackedImageScratch& scratch,
                       std::string* error = nullptr);
bool decodePackedImage(std::span<const uint8_t> data, Surface& target, std::string* error = nullptr);

// The same decoder written byte by byte, straight from the format's description; the fast one above must
// give the same pixels and the same verdict.
bool decodePackedImageReference(std::span<const uint8_t> data, Surface& target, std::string* error = nullptr);

}  // namespace tavrin::graphics
