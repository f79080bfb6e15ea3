#pragma once
// PNG files for screenshots and the picture tools.
#include <filesystem>
#include <string>

#include "graphics/surface.h"

namespace tavrin::graphics {

// Writes a 24-bit RGB PNG (atomically). False with `error` filled on failure.
bool writePng(const std::filesystem::path& path, const Surface& surface, std::string* error = nullptr);

}  // namespace tavrin::graphics
