/*
 * Picks the glyph-blend row kernel that matches the pixel-blend path graphics runs on, and applies
 * a kernel row by row to a clipped block of a colour-over-mask picture.
 */
#include "text/glyph_blend.h"

#include <algorithm>
#include <array>

namespace tavrin::text {

void glyphBlendRowReference(const uint8_t* dest, const uint8_t* colour, const uint8_t* mask, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) {
    // With m = 255 only the colour counts: k = 255 gives (255·255)>>8 = 254.
    out[i] = static_cast<uint8_t>(((dest[i] * (255 - mask[i])) >> 8) + ((colour[i] * mask[i]) >> 8));
  }
}

GlyphBlendRow glyphBlendRow(graphics::BlendPath path) {
  // By path, in the order of graphics::BlendPath.
  static constexpr std::array<GlyphBlendRow, 3> kKernels = {
      glyphBlendRowReference,
#if defined(__x86_64__)
      detail::glyphBlendRowSse2, detail::glyphBlendRowAvx2,
#else
      nullptr, nullptr,
#endif
  };
  const auto index = static_cast<size_t>(path);
  // graphics' table answers whether this build and this processor run the path.
  if (index >= kKernels.size() || !graphics::blendKernels(path)) return nullptr;
  return kKernels[index];
}

GlyphBlendRow activeGlyphBlendRow() {
  // Chosen once, at the first call. AVX2 is tried before SSE2, and a path counts only when
  // graphics runs that very table and this build has its kernel.
  static const GlyphBlendRow chosen = [] {
    const graphics::BlendKernels* active = &graphics::activeBlendKernels();
    for (auto path : {graphics::BlendPath::Avx2, graphics::BlendPath::Sse2}) {
      if (graphics::blendKernels(path) == active && glyphBlendRow(path)) return glyphBlendRow(path);
    }
    return &glyphBlendRowReference;
  }();
  return chosen;
}

void blendColourOverMask(graphics::Surface& dest, int x, int y, const graphics::Surface& picture, int sx, int width,
                         int rows, GlyphBlendRow blend) {
  // Rows are limited so that mask row rows + r stays inside the picture: a height of 60 with rows
  // 35 gives 25.
  const int shown = std::min(rows, picture.height - rows);
  // x − sx is where the picture's column 0 lands. With x = −5 and sx = 10, left is 0 and from is
  // (10 + 5)·3 = 45 bytes.
  const int left = std::max({x, x - sx, 0});
  const int right = std::min({x + width, x + picture.width - sx, dest.width});
  if (right <= left || shown <= 0) return;
  const size_t n = static_cast<size_t>(right - left) * 3;
  const size_t from = static_cast<size_t>(sx + left - x) * 3;
  for (int r = std::max(0, -y); r < shown && y + r < dest.height; ++r) {
    uint8_t* out = dest.row(y + r) + static_cast<size_t>(left) * 3;
    // out is passed as both destination and output, the one overlap the kernels allow.
    blend(out, picture.row(r) + from, picture.row(rows + r) + from, n, out);
  }
}

}  // namespace tavrin::text
