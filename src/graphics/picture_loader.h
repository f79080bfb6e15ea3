#pragma once
// Finding a picture by name in the graphic archives and decoding it into a surface.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/packed_image.h"
#include "base/surface.h"
#include "resources/archive.h"

namespace tavrin::graphics {

// The shared decode buffers, owned by whoever loads pictures and reused by every load.
struct PictureBuffers {
  std::vector<uint8_t> entry;  // the entry's bytes as read from the archive
  PackedImageScratch packed;
  PixelBuffer jpeg;
};

// The graphic archives in lookup order: an earlier one overrides a later one holding the same name.
std::array<const resources::Archive*, 4> graphicArchiveOrder(const resources::ArchiveSet& archives);

// Finds `name` (blind to the case of a–z) in zr_gjp, zr_gra3, zr_gra2 and zr_gra, in that order, and decodes
// it into `surface`, which takes the picture's size: a JPEG from zr_gjp, a PackedImage from the others.
// False when no archive holds the name, or when the entry cannot be read or decoded (the first archive that
// holds the name decides, damaged or not); `surface` is then unchanged.
bool loadGraphic(const resources::ArchiveSet& archives, std::string_view name, Surface& surface,
                 PictureBuffers& buffers);
bool loadGraphic(const resources::ArchiveSet& archives, std::string_view name, Surface& surface);

// Decodes a picture file of either kind, told apart by its first bytes (for the tools). False with
// `error` filled when it cannot be decoded; `surface` is then unchanged.
bool decodePicture(std::span<const uint8_t> data, Surface& surface, std::string* error = nullptr);

}  // namespace tavrin::graphics
