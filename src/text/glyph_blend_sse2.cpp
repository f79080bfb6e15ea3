// The glyph blend on SSE2: 16 bytes per step, available on every x86-64 processor.
#if defined(__x86_64__)
#include <emmintrin.h>

#include "text/glyph_blend.h"

namespace tavrin::text::detail {
namespace {

// ⌊x·wx/256⌋ + ⌊y·wy/256⌋ on eight 16-bit lanes; each product is at most 65025, so it is exact.
__m128i weightedSum(__m128i x, __m128i wx, __m128i y, __m128i wy) {
  return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(x, wx), 8), _mm_srli_epi16(_mm_mullo_epi16(y, wy), 8));
}

}  // namespace

void glyphBlendRowSse2(const uint8_t* dest, const uint8_t* colour, const uint8_t* mask, size_t n, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(-1);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + i));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    const __m128i inverse = _mm_xor_si128(m, ones);
    const __m128i lo = weightedSum(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(inverse, zero),
                                   _mm_unpacklo_epi8(k, zero), _mm_unpacklo_epi8(m, zero));
    const __m128i hi = weightedSum(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(inverse, zero),
                                   _mm_unpackhi_epi8(k, zero), _mm_unpackhi_epi8(m, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  glyphBlendRowReference(dest + i, colour + i, mask + i, n - i, out + i);
}

}  // namespace tavrin::text::detail
#endif
