#pragma once
// Pixel arithmetic on 24-bit rows. Every routine treats a row as a flat byte array and each byte alike,
// so the channel order does not matter here. Weights: a cross-fade weight a runs 0..256 (its complement
// 256 − a), a mask byte m 0..255 (its complement 255 − m); each weighted sum is exact and shifted right by 8.
//
// Each routine exists as a plain reference kernel and as vectorised kernels (SSE2, AVX2); the widest one
// the processor runs is chosen once, at first use. They give the same bytes; nothing here allocates.
#include <cstddef>
#include <cstdint>

#include "base/surface.h"
#include "graphics/row_band.h"

namespace tavrin::graphics {

// Rows of an operand of the area forms: row r starts at data + r × stride (a stride of 0 repeats one row).
struct Rows {
  const uint8_t* data;
  size_t stride;
  const uint8_t* row(size_t r) const { return data + r * stride; }
};
struct MutableRows {
  uint8_t* data;
  size_t stride;
  uint8_t* row(size_t r) const { return data + r * stride; }
};

// Row kernels over n bytes. `out` may be the first input itself; no other overlap is allowed. The area
// forms (…Rows) run the row kernel over `rows` rows of n bytes in one call, for blocks narrower than
// their surfaces; each row obeys the same overlap rule.
struct BlendKernels {
  const char* name;
  // out = (bg × (255 − m) + p × m) >> 8
  void (*maskedComposite)(const uint8_t* bg, const uint8_t* p, const uint8_t* m, size_t n, uint8_t* out);
  void (*maskedCompositeRows)(Rows bg, Rows p, Rows m, size_t n, size_t rows, MutableRows out);
  // out = (second × a + first × (256 − a)) >> 8; a outside 0..256 is clamped
  void (*crossFade)(const uint8_t* first, const uint8_t* second, int a, size_t n, uint8_t* out);
  void (*crossFadeRows)(Rows first, Rows second, int a, size_t n, size_t rows, MutableRows out);
  // out = min(255, a + b)
  void (*saturatingAdd)(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out);
  // out = (src × v) >> 8; v outside 0..256 is clamped
  void (*darken)(const uint8_t* src, int v, size_t n, uint8_t* out);
  // out = min(255, ((src × v) >> 8) + add); v outside 0..256 is clamped
  void (*scaledAdd)(const uint8_t* src, const uint8_t* add, int v, size_t n, uint8_t* out);
};

// The rows of `s` from pixel (x, y) on, for the area forms.
inline Rows rowsOf(const Surface& s, int x, int y) {
  return {s.row(y) + static_cast<size_t>(x) * 3, static_cast<size_t>(s.stride())};
}
inline MutableRows mutableRowsOf(Surface& s, int x, int y) {
  return {s.row(y) + static_cast<size_t>(x) * 3, static_cast<size_t>(s.stride())};
}
inline Rows asInput(MutableRows r) { return {r.data, r.stride}; }

enum class BlendPath { Reference, Sse2, Avx2 };

// The kernels of one path, or nullptr when this build or this processor lacks it.
const BlendKernels* blendKernels(BlendPath path);
// The widest path the processor runs.
const BlendKernels& activeBlendKernels();

// The weight pair of the set-weights form of the cross-fade, kept by a caller that fades many rows alike.
struct CrossFadeWeights {
  int a = 0;  // weight of the second input; the first gets 256 − a
};
inline CrossFadeWeights setCrossFadeWeights(int a) { return {a < 0 ? 0 : a > 256 ? 256 : a}; }
inline void crossFadeRow(const uint8_t* first, const uint8_t* second, CrossFadeWeights weights, size_t n,
                         uint8_t* out, const BlendKernels& k = activeBlendKernels()) {
  k.crossFade(first, second, weights.a, n, out);
}

// The single-byte rule of the clipped blit's last bytes: out = min(255, max(0, bg − m) + p).
void subtractAddRow(const uint8_t* bg, const uint8_t* p, const uint8_t* m, size_t n, uint8_t* out);

// Composites `picture` with its `mask` onto `dest` at (x, y), clipped to `dest`. Per row, the first
// (w / 8) × 24 bytes use the masked composite and the last (w mod 8) × 3 bytes the single-byte rule.
// A mask of another size than the picture limits the drawing to the area both cover.
void clippedMaskedBlit(Surface& dest, const Surface& picture, const Surface& mask, int x, int y,
                       const BlendKernels& k = activeBlendKernels());
// A sheet with the picture in its left half and the mask in its right half. Nothing is drawn when the
// picture would pass the right or bottom edge of `dest`, or when x or y is negative.
void drawSideBySideSprite(Surface& dest, const Surface& sheet, int x, int y,
                          const BlendKernels& k = activeBlendKernels());
// A sheet with the picture in its top half and the mask in its bottom half; refused as above.
void drawStackedSprite(Surface& dest, const Surface& sheet, int x, int y, const BlendKernels& k = activeBlendKernels());

// The masked composite of the w × h block of `picture` at (sx, sy) onto `dest` at (dx, dy), the mask being the
// block of `mask` at (mx, my) (often the same picture, beside or below the colour). Clipped to all three.
void blendMaskedBlock(Surface& dest, int dx, int dy, const Surface& picture, int sx, int sy, const Surface& mask,
                      int mx, int my, int w, int h, const BlendKernels& k = activeBlendKernels());
// The whole-surface routines work over the area all their surfaces share (800 × 600 for the screen set).
// out = (newer × a + older × (256 − a)) >> 8: a = 0 gives `older`, a = 256 `newer`.
void crossFadeScreens(const Surface& older, const Surface& newer, int a, Surface& out,
                      const BlendKernels& k = activeBlendKernels());
// The 80 × 60 block at (x, y): out = (older × a + newer × (256 − a)) >> 8 — here a weights the older picture.
void tileCrossFade(const Surface& older, const Surface& newer, int x, int y, int a, Surface& out,
                   const BlendKernels& k = activeBlendKernels());
// out = (older × (255 − m) + newer × m) >> 8 with m the byte of `maskMap`.
void maskMapCrossFade(const Surface& older, const Surface& newer, const Surface& maskMap, Surface& out,
                      const BlendKernels& k = activeBlendKernels());
// maskMap = min(255, maskMap + shape), in place.
void saturatingAdd(Surface& maskMap, const Surface& shape, const BlendKernels& k = activeBlendKernels());
// The two above over the rows of `band` only.
void maskMapCrossFade(const Surface& older, const Surface& newer, const Surface& maskMap, Surface& out, RowBand band,
                      const BlendKernels& k = activeBlendKernels());
void saturatingAdd(Surface& maskMap, const Surface& shape, RowBand band, const BlendKernels& k = activeBlendKernels());
// out = (source × v) >> 8, v = 0..256.
void darken(const Surface& source, int v, Surface& out, const BlendKernels& k = activeBlendKernels());
// out = min(255, ((source × v) >> 8) + added), v = 0..256.
void scaledAdd(const Surface& source, const Surface& added, int v, Surface& out,
               const BlendKernels& k = activeBlendKernels());

inline constexpr int kTileWidth = 80;
inline constexpr int kTileHeight = 60;

}  // namespace tavrin::graphics
