// Feeds arbitrary bytes to the PackedImage decoder three ways: as a whole file; as the compressed data
// behind a header made from the first bytes, so that most inputs reach the LZ, run-length and delta
// stages; and as a graphic archive whose entries are decoded as pictures. The fast and the reference
// decoder must agree on every verdict and pixel, and a failed decode must leave its target alone.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/packed_image.h"
#include "resources/archive.h"

namespace {

using tavrin::graphics::Surface;

// The byte-by-byte reference decoder is compared on pictures of up to this many pixels; on larger ones
// (up to 4096 × 4096) it would spend the run's time on one input.
constexpr uint64_t kReferencePixels = 256 * 256;

void check(std::span<const uint8_t> file) {
  static tavrin::graphics::PackedImageScratch scratch;  // reused, as the engine reuses it
  const auto header = tavrin::graphics::readPackedImageHeader(file);
  if (header && uint64_t{header->width} * header->height > kReferencePixels) {
    Surface target(2, 1);
    tavrin::graphics::decodePackedImage(file, target, scratch);
    return;
  }
  Surface fast(2, 1), slow(2, 1);
  fast.fill(1, 2, 3);
  slow.fill(1, 2, 3);
  const Surface before = fast;
  const bool ok = tavrin::graphics::decodePackedImage(file, fast, scratch);
  if (ok != tavrin::graphics::decodePackedImageReference(file, slow)) __builtin_trap();
  if (fast.width != slow.width || fast.height != slow.height || fast.pixels != slow.pixels) __builtin_trap();
  if (!ok && (fast.width != before.width || fast.pixels != before.pixels)) __builtin_trap();
}

// A header for a small picture (up to 64 × 16) with flags and stage length from the input's first bytes.
std::vector<uint8_t> withHeader(std::span<const uint8_t> data) {
  if (data.size() < 4) return {};
  tavrin::graphics::PackedImageHeader header;
  header.flags = data[0] & 0xC0;
  header.width = static_cast<uint16_t>(1 + data[1] % 64);
  header.height = static_cast<uint16_t>(1 + data[2] % 16);
  header.stageLength = static_cast<uint32_t>(header.pixelBytes() * (64 + data[3]) / 128);
  header.compressedLength = static_cast<uint32_t>(data.size() - 4);
  const auto head = tavrin::graphics::packedImageHeaderBytes(header);
  std::vector<uint8_t> file(head.begin(), head.end());
  file.insert(file.end(), data.begin() + 4, data.end());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  check(bytes);
  check(withHeader(bytes));
  const auto archive = tavrin::resources::parseArchiveIndex(bytes, size, tavrin::resources::Layout::G);
  for (int i = 0; i < archive.entryCount && i < 8; ++i) {
    const int64_t offset = archive.offsets[i], length = archive.sizes[i];
    if (offset >= 0 && length >= 0 && offset + length <= static_cast<int64_t>(size)) {
      check(bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(length)));
    }
  }
  return 0;
}
