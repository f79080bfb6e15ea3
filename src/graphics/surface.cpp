/*
 * Paints the whole surface one solid colour, writing each pixel's bytes in blue, green, red order.
 */
#include "graphics/surface.h"

namespace tavrin::graphics {

void Surface::fill(uint8_t blue, uint8_t green, uint8_t red) {
  // The test i + 2 < size skips an empty surface and stops before any trailing partial pixel.
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
    pixels[i] = blue;
    pixels[i + 1] = green;
    pixels[i + 2] = red;
  }
}

}  // namespace tavrin::graphics
