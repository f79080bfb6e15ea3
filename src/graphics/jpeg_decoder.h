#pragma once
// JPEG pictures (the JPEG picture archive and animation frames), decoded by libjpeg-turbo straight into
// blue-green-red rows.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/surface.h"

namespace tavrin::graphics {

// Decodes a JPEG file held in memory into `target`, which takes the picture's size. False when the decoder
// rejects the file or the picture is larger than kMaxPicturePixels: `target` is then untouched and `error`,
// when given, holds the decoder's message. Recoverable damage (a truncated file, say) only raises a warning
// in the decoder and the picture is shown as far as it goes. `scratch` is a work buffer kept between calls;
// after a decode it holds the target's previous pixel buffer.
bool decodeJpeg(std::span<const uint8_t> data, Surface& target, PixelBuffer& scratch,
                std::string* error = nullptr);
bool decodeJpeg(std::span<const uint8_t> data, Surface& target, std::string* error = nullptr);

// Whether the bytes start like a JPEG file (the start-of-image marker).
inline bool looksLikeJpeg(std::span<const uint8_t> data) {
  return data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

}  // namespace tavrin::graphics
