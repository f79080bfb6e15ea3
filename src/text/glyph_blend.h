#pragma once
// The blend that lays glyph cells and their shadows onto a surface. Per byte, with destination d, colour
// k and mask m: out = ⌊d·(255 − m)/256⌋ + ⌊k·m/256⌋. It is not an exact alpha blend (a mask of 0 turns
// 255 into 254, and the result never exceeds 254); text must come out with exactly these bytes.
//
// Like the other pixel blends it has a plain reference kernel and vectorised ones (SSE2, AVX2) that give
// the same bytes, on the same paths: the one in use is the path the other blends chose for this
// processor. Nothing here allocates.
#include <cstddef>
#include <cstdint>

#include "graphics/blend.h"

namespace tavrin::text {

// Blends n bytes; `out` may be `dest` itself, no other overlap is allowed.
using GlyphBlendRow = void (*)(const uint8_t* dest, const uint8_t* colour, const uint8_t* mask, size_t n,
                               uint8_t* out);

void glyphBlendRowReference(const uint8_t* dest, const uint8_t* colour, const uint8_t* mask, size_t n, uint8_t* out);

// The kernel of one path, or nullptr when this build or this processor lacks it.
GlyphBlendRow glyphBlendRow(graphics::BlendPath path);
// The kernel of the path graphics::activeBlendKernels() runs on.
GlyphBlendRow activeGlyphBlendRow();

// Blends the block of `picture` that starts at column `sx`, `width` pixels wide, onto `dest` with its
// top-left corner at (x, y), clipped to both. The system pictures keep a block's colour rows over the
// same rows' mask: rows 0 … rows − 1 colour, rows … 2·rows − 1 mask.
void blendColourOverMask(graphics::Surface& dest, int x, int y, const graphics::Surface& picture, int sx, int width,
                         int rows, GlyphBlendRow blend = activeGlyphBlendRow());

namespace detail {
#if defined(__x86_64__)
void glyphBlendRowSse2(const uint8_t* dest, const uint8_t* colour, const uint8_t* mask, size_t n, uint8_t* out);
void glyphBlendRowAvx2(const uint8_t* dest, const uint8_t* colour, const uint8_t* mask, size_t n, uint8_t* out);
#endif
}  // namespace detail

}  // namespace tavrin::text
