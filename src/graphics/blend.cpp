/*
 * Holds the scalar reference kernels and the choice of kernel table, and builds the surface
 * routines on whichever table the caller passes. Each routine first works out the area its
 * surfaces share or clips its position against them. It then hands rows, or one packed run of
 * bytes, to the table's function pointers. activeBlendKernels decides once, preferring AVX2, then
 * SSE2, then the reference set. Blits and sprites write into dest in place, using it as the
 * kernel's background input.
 */
#include "graphics/blend.h"

#include <algorithm>
#include <cstdint>

#include "graphics/blend_simd.h"

namespace tavrin::graphics {
namespace detail {
namespace {

void maskedCompositeReference(const uint8_t* bg, const uint8_t* p, const uint8_t* m, size_t n, uint8_t* out) {
  // With m = 255 and p = 255 the result is 255 × 255 >> 8 = 254, so the extremes land one short.
  // With m = 0 and bg = 200 the result is 199.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((bg[i] * (255 - m[i]) + p[i] * m[i]) >> 8);
}

void maskedCompositeRowsReference(Rows bg, Rows p, Rows m, size_t n, size_t rows, MutableRows out) {
  for (size_t r = 0; r < rows; ++r) maskedCompositeReference(bg.row(r), p.row(r), m.row(r), n, out.row(r));
}

void crossFadeReference(const uint8_t* first, const uint8_t* second, int a, size_t n, uint8_t* out) {
  const int wSecond = clampWeight(a);
  const int wFirst = 256 - wSecond;
  // The weights sum to 256, so a = 0 returns first exactly and a = 256 returns second exactly.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((second[i] * wSecond + first[i] * wFirst) >> 8);
}

void crossFadeRowsReference(Rows first, Rows second, int a, size_t n, size_t rows, MutableRows out) {
  for (size_t r = 0; r < rows; ++r) crossFadeReference(first.row(r), second.row(r), a, n, out.row(r));
}

void saturatingAddReference(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
  // Bytes are added as int, up to 510, and then capped.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(std::min(255, a[i] + b[i]));
}

void darkenReference(const uint8_t* src, int v, size_t n, uint8_t* out) {
  v = clampWeight(v);
  // v = 256 copies src unchanged, and v = 128 halves it.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((src[i] * v) >> 8);
}

void scaledAddReference(const uint8_t* src, const uint8_t* add, int v, size_t n, uint8_t* out) {
  v = clampWeight(v);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(std::min(255, ((src[i] * v) >> 8) + add[i]));
}

}  // namespace

// The initialisers must follow BlendKernels' member order, since the table is filled by position.
const BlendKernels kReferenceKernels = {"reference",         maskedCompositeReference, maskedCompositeRowsReference,
                                        crossFadeReference,  crossFadeRowsReference,   saturatingAddReference,
                                        darkenReference,     scaledAddReference};

}  // namespace detail

namespace {

bool avx2Usable() {
#if defined(__x86_64__)
  // __builtin_cpu_init fills the feature data that __builtin_cpu_supports reads. Other
  // architectures report no AVX2.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");  // also checks that the system saves the wide registers
#else
  return false;
#endif
}

// Calls f(y, n) over an area of w × h pixels (the rows of `band` among them): once for the whole area when
// every surface involved has rows exactly w pixels wide (rows are packed, so the area is one run of
// bytes), otherwise once per row.
template <typename F>
void forArea(int w, int h, bool packed, F&& f, RowBand band = {}) {
  band = band.within(h);
  if (w <= 0 || band.rows() <= 0) return;
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  // Example: three surfaces 800 pixels wide and a band of 600 rows give one call of 800 × 3 × 600
  // = 1,440,000 bytes, starting at the band's first row.
  if (packed) return f(band.first, rowBytes * static_cast<size_t>(band.rows()));
  for (int y = band.first; y < band.end; ++y) f(y, rowBytes);
}

int sharedWidth(std::initializer_list<const Surface*> surfaces) {
  // The list must not be empty; every caller here passes at least two surfaces.
  int w = surfaces.begin()[0]->width;
  for (const Surface* s : surfaces) w = std::min(w, s->width);
  return w;
}

int sharedHeight(std::initializer_list<const Surface*> surfaces) {
  int h = surfaces.begin()[0]->height;
  for (const Surface* s : surfaces) h = std::min(h, s->height);
  return h;
}

bool allWidths(std::initializer_list<const Surface*> surfaces, int w) {
  // Equal widths enable the single-run path. An 800-wide out with a 1024-wide source gives w = 800
  // and one call per row.
  return std::all_of(surfaces.begin(), surfaces.end(), [w](const Surface* s) { return s->width == w; });
}

}  // namespace

const BlendKernels* blendKernels(BlendPath path) {
  switch (path) {
    case BlendPath::Reference:
      return &detail::kReferenceKernels;
#if defined(__x86_64__)
    case BlendPath::Sse2:
      return &detail::kSse2Kernels;  // part of every x86-64 processor
    case BlendPath::Avx2:
      return avx2Usable() ? &detail::kAvx2Kernels : nullptr;
#endif
    default:
      return nullptr;
  }
}

const BlendKernels& activeBlendKernels() {
  // The static local is set once, on the first call, even when callers run concurrently; later
  // calls return the same table.
  static const BlendKernels* const chosen = [] {
    for (BlendPath path : {BlendPath::Avx2, BlendPath::Sse2}) {
      if (const BlendKernels* k = blendKernels(path)) return k;
    }
    return &detail::kReferenceKernels;
  }();
  return *chosen;
}

void subtractAddRow(const uint8_t* bg, const uint8_t* p, const uint8_t* m, size_t n, uint8_t* out) {
  // Example: bg 100, m 150 and p 30 give max(0, −50) + 30 = 30.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(std::min(255, std::max(0, bg[i] - m[i]) + p[i]));
}

void clippedMaskedBlit(Surface& dest, const Surface& picture, const Surface& mask, int x, int y,
                       const BlendKernels& k) {
  int64_t px = x, py = y, sx = 0, sy = 0;
  int64_t w = std::min(picture.width, mask.width), h = std::min(picture.height, mask.height);
  // A negative position cuts the picture's left part: x = −5 drops 5 columns, and reading starts
  // at source column 5.
  if (px < 0) w += px, sx = -px, px = 0;
  if (py < 0) h += py, sy = -py, py = 0;
  // A py equal to dest.height passes this test, but h then becomes 0 and the function returns
  // below.
  if (px >= dest.width || py > dest.height || h <= 0 || w <= 0) return;
  w = std::min<int64_t>(w, dest.width - px);
  h = std::min<int64_t>(h, dest.height - py);
  if (h <= 0) return;
  // Example w = 21: 2 × 24 = 48 bytes (16 pixels) go through the kernel, and 5 × 3 = 15 bytes go
  // through subtractAddRow, starting at byte 48 of each row.
  const size_t grouped = static_cast<size_t>(w / 8) * 24;  // 8 pixels = 3 groups of 8 bytes
  const size_t tail = static_cast<size_t>(w % 8) * 3;
  const int left = static_cast<int>(px), top = static_cast<int>(py), sourceX = static_cast<int>(sx);
  const int sourceY = static_cast<int>(sy);
  const MutableRows out = mutableRowsOf(dest, left, top);
  const Rows p = rowsOf(picture, sourceX, sourceY), m = rowsOf(mask, sourceX, sourceY);
  // dest is both the background and the output, which the kernels allow for their first input.
  if (grouped > 0) k.maskedCompositeRows(asInput(out), p, m, grouped, static_cast<size_t>(h), out);
  if (tail == 0) return;
  for (size_t i = 0; i < static_cast<size_t>(h); ++i) {
    subtractAddRow(out.row(i) + grouped, p.row(i) + grouped, m.row(i) + grouped, tail, out.row(i) + grouped);
  }
}

void drawSideBySideSprite(Surface& dest, const Surface& sheet, int x, int y, const BlendKernels& k) {
  const int half = sheet.width / 2;
  // Example: a 64 × 32 sheet gives half = 32 and 96 colour bytes per row, with the mask read from
  // byte 96. An odd width leaves the last column unused.
  if (x < 0 || y < 0 || dest.width - x < half || dest.height - y < sheet.height || half == 0) return;
  const MutableRows out = mutableRowsOf(dest, x, y);
  k.maskedCompositeRows(asInput(out), rowsOf(sheet, 0, 0), rowsOf(sheet, half, 0), static_cast<size_t>(half) * 3,
                        static_cast<size_t>(sheet.height), out);
}

void drawStackedSprite(Surface& dest, const Surface& sheet, int x, int y, const BlendKernels& k) {
  const int half = sheet.height / 2;
  if (x < 0 || y < 0 || dest.width - x < sheet.width || dest.height - y < half || sheet.width == 0) return;
  const MutableRows out = mutableRowsOf(dest, x, y);
  // With an odd height the sheet's last row is unused; the mask rows start at row half.
  k.maskedCompositeRows(asInput(out), rowsOf(sheet, 0, 0), rowsOf(sheet, 0, half), static_cast<size_t>(sheet.width) * 3,
                        static_cast<size_t>(half), out);
}

void crossFadeScreens(const Surface& older, const Surface& newer, int a, Surface& out, const BlendKernels& k) {
  const int w = sharedWidth({&older, &newer, &out}), h = sharedHeight({&older, &newer, &out});
  forArea(w, h, allWidths({&older, &newer, &out}, w),
          [&](int row, size_t n) { k.crossFade(older.row(row), newer.row(row), a, n, out.row(row)); });
}

void tileCrossFade(const Surface& older, const Surface& newer, int x, int y, int a, Surface& out,
                   const BlendKernels& k) {
  const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The 64-bit sum avoids overflow for large x. A negative x shrinks the tile: x = −20 covers
  // columns 0 to 59.
  const int64_t x1 = std::min<int64_t>(int64_t{x} + kTileWidth, sharedWidth({&older, &newer, &out}));
  const int64_t y1 = std::min<int64_t>(int64_t{y} + kTileHeight, sharedHeight({&older, &newer, &out}));
  if (x1 <= x0 || y1 <= y0) return;
  const int left = static_cast<int>(x0), top = static_cast<int>(y0);
  // newer goes in as the kernel's first input and older as its second, which is why a weights the
  // older picture here.
  k.crossFadeRows(rowsOf(newer, left, top), rowsOf(older, left, top), a, static_cast<size_t>(x1 - x0) * 3,
                  static_cast<size_t>(y1 - y0), mutableRowsOf(out, left, top));
}

void maskMapCrossFade(const Surface& older, const Surface& newer, const Surface& maskMap, Surface& out, RowBand band,
                      const BlendKernels& k) {
  const int w = sharedWidth({&older, &newer, &maskMap, &out}), h = sharedHeight({&older, &newer, &maskMap, &out});
  // maskMap supplies the per-byte weight of newer, and older acts as the background.
  forArea(
      w, h, allWidths({&older, &newer, &maskMap, &out}, w),
      [&](int row, size_t n) { k.maskedComposite(older.row(row), newer.row(row), maskMap.row(row), n, out.row(row)); },
      band);
}

void maskMapCrossFade(const Surface& older, const Surface& newer, const Surface& maskMap, Surface& out,
                      const BlendKernels& k) {
  maskMapCrossFade(older, newer, maskMap, out, RowBand{}, k);
}

void saturatingAdd(Surface& maskMap, const Surface& shape, RowBand band, const BlendKernels& k) {
  const int w = sharedWidth({&maskMap, &shape}), h = sharedHeight({&maskMap, &shape});
  // maskMap is both the first input and the output, the one overlap the kernels allow.
  forArea(
      w, h, allWidths({&maskMap, &shape}, w),
      [&](int row, size_t n) { k.saturatingAdd(maskMap.row(row), shape.row(row), n, maskMap.row(row)); }, band);
}

void saturatingAdd(Surface& maskMap, const Surface& shape, const BlendKernels& k) {
  saturatingAdd(maskMap, shape, RowBand{}, k);
}

void darken(const Surface& source, int v, Surface& out, const BlendKernels& k) {
  const int w = sharedWidth({&source, &out}), h = sharedHeight({&source, &out});
  forArea(w, h, allWidths({&source, &out}, w),
          [&](int row, size_t n) { k.darken(source.row(row), v, n, out.row(row)); });
}

void scaledAdd(const Surface& source, const Surface& added, int v, Surface& out, const BlendKernels& k) {
  const int w = sharedWidth({&source, &added, &out}), h = sharedHeight({&source, &added, &out});
  forArea(w, h, allWidths({&source, &added, &out}, w),
          [&](int row, size_t n) { k.scaledAdd(source.row(row), added.row(row), v, n, out.row(row)); });
}

void blendMaskedBlock(Surface& dest, int dx, int dy, const Surface& picture, int sx, int sy, const Surface& mask,
                      int mx, int my, int w, int h, const BlendKernels& k) {
  // Clip the block so that every surface holds it: shift its start, then shorten it.
  const int skipX = std::max({0, -dx, -sx, -mx}), skipY = std::max({0, -dy, -sy, -my});
  // Example: dx −5, sx 2 and mx −1 give a skip of 5, so dx becomes 0, sx 7 and mx 4, and w shrinks
  // by 5.
  dx += skipX, sx += skipX, mx += skipX, w -= skipX;
  dy += skipY, sy += skipY, my += skipY, h -= skipY;
  // After the shift every start is at least 0, so each surface's remaining width bounds w.
  w = std::min({w, dest.width - dx, picture.width - sx, mask.width - mx});
  h = std::min({h, dest.height - dy, picture.height - sy, mask.height - my});
  if (w <= 0 || h <= 0) return;
  const MutableRows out = mutableRowsOf(dest, dx, dy);
  k.maskedCompositeRows(asInput(out), rowsOf(picture, sx, sy), rowsOf(mask, mx, my), static_cast<size_t>(w) * 3,
                        static_cast<size_t>(h), out);
}

}  // namespace tavrin::graphics
