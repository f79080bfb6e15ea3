#include "graphics/picture_loader.h"

#include "graphics/jpeg_decoder.h"

namespace tavrin::graphics {
namespace {

// The decoders refuse pictures over kMaxPicturePixels (4096 × 4096). Stored with no compression at all
// such a picture takes 48 MiB of colour and 16 MiB of mask, so an entry larger than 64 MiB cannot be a
// picture the engine would show: it is damaged, and is not read into memory.
constexpr uint64_t kMaxPictureEntryBytes = kMaxPicturePixels * 4;

}  // namespace

std::array<const resources::Archive*, 4> graphicArchiveOrder(const resources::ArchiveSet& archives) {
  return {&archives.gjp, &archives.gra[2], &archives.gra[1], &archives.gra[0]};
}

bool loadGraphic(const resources::ArchiveSet& archives, std::string_view name, Surface& surface,
                 PictureBuffers& buffers) {
  const auto order = graphicArchiveOrder(archives);
  const resources::Found found = resources::findInOrder(order, name);
  if (!found) return false;
  // The read is bounded by the entry's size and the file; a PackedImage whose header claims more
  // compressed bytes than its entry holds is damaged.
  if (!resources::readEntry(*found.archive, found.index, buffers.entry, kMaxPictureEntryBytes)) return false;
  const bool ok = found.archive == &archives.gjp ? decodeJpeg(buffers.entry, surface, buffers.jpeg)
                                                 : decodePackedImage(buffers.entry, surface, buffers.packed);
  buffers.entry.clear();
  return ok;
}

bool loadGraphic(const resources::ArchiveSet& archives, std::string_view name, Surface& surface) {
  PictureBuffers buffers;
  return loadGraphic(archives, name, surface, buffers);
}

bool decodePicture(std::span<const uint8_t> data, Surface& surface, std::string* error) {
  return looksLikeJpeg(data) ? decodeJpeg(data, surface, error) : decodePackedImage(data, surface, error);
}

}  // namespace tavrin::graphics
