// The glyph blend on AVX2: 32 bytes per step, so a 96-byte cell row in three. Compiled with -mavx2 and
// only called after the processor was found to support it. Unpacking and packing both work within
// 128-bit lanes, so the bytes come back in their order.
#if defined(__x86_64__)
#include <immintrin.h>

#include "text/glyph_blend.h"

namespace tavrin::text::detail {
namespace {

__m256i weightedSum(__m256i x, __m256i wx, __m256i y, __m256i wy) {
  return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(x, wx), 8),
                          _mm256_srli_epi16(_mm256_mullo_epi16(y, wy), 8));
}

}  // namespace

void glyphBlendRowAvx2(const uint8_t* dest, const uint8_t* colour, const uint8_t* mask, size_t n, uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(-1);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + i));
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + i));
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
    const __m256i inverse = _mm256_xor_si256(m, ones);
    const __m256i lo = weightedSum(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(inverse, zero),
                                   _mm256_unpacklo_epi8(k, zero), _mm256_unpacklo_epi8(m, zero));
    const __m256i hi = weightedSum(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(inverse, zero),
                                   _mm256_unpackhi_epi8(k, zero), _mm256_unpackhi_epi8(m, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  glyphBlendRowReference(dest + i, colour + i, mask + i, n - i, out + i);
}

}  // namespace tavrin::text::detail
#endif
