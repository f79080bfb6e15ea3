#pragma once
// PNG files for screenshots and the picture tools.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "base/surface.h"

namespace tavrin::graphics {

// Writes a 24-bit RGB PNG (atomically). False with `error` filled on failure.
bool writePng(const std::filesystem::path& path, const Surface& surface, std::string* error = nullptr);

// Reads a PNG file held in memory, of any colour type and bit depth, into 24-bit pixels (16-bit samples
// keep their high byte). When `alpha` is given it receives the opacity as a grey 24-bit picture of the same
// size (255 everywhere when the file has none) and `hasAlpha` tells whether the file had any. False with
// `error` filled on a damaged file or one larger than kMaxPicturePixels; the surfaces are then unchanged.
bool readPng(std::span<const uint8_t> bytes, Surface& picture, Surface* alpha = nullptr, bool* hasAlpha = nullptr,
             std::string* error = nullptr);

}  // namespace tavrin::graphics
