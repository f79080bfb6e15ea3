#pragma once
// A picture of width × height pixels, 24 bits per pixel stored blue, green, red, row 0 at the top, no alpha.
#include <cstdint>
#include <span>
#include <vector>

namespace tavrin::graphics {

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * 3 bytes per row, rows packed

  Surface() = default;
  Surface(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3, 0) {}

  int stride() const { return width * 3; }
  uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * stride(); }
  const uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * stride(); }
  void fill(uint8_t blue, uint8_t green, uint8_t red);
};

}  // namespace tavrin::graphics
