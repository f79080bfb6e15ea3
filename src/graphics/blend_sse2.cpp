// The SSE2 kernels: 16 bytes per step, available on every x86-64 processor.
#if defined(__x86_64__)
#include <emmintrin.h>

#include "graphics/blend_vector.h"

namespace tavrin::graphics::detail {
namespace {

// Supplies the load/store and integer operations that blend_vector.h builds its kernels from. It
// has no kPairMultiply, so the kernels take the widen, multiply and add route. Rows shorter than
// 16 bytes are handed to the reference kernels through tail().
struct Sse2 {
  using Vec = __m128i;
  static constexpr size_t kBytes = 16;
  static const BlendKernels& tail() { return kReferenceKernels; }
  static Vec load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void store(uint8_t* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Vec splat16(int16_t w) { return _mm_set1_epi16(w); }
  static Vec widenLo(Vec v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static Vec widenHi(Vec v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  // Zero goes into the low byte of each 16-bit lane and the source byte into the high one. For
  // example, byte 200 becomes lane value 51200, ready for mulHigh16.
  static Vec shiftedLo(Vec v) { return _mm_unpacklo_epi8(_mm_setzero_si128(), v); }  // v << 8 per lane
  static Vec shiftedHi(Vec v) { return _mm_unpackhi_epi8(_mm_setzero_si128(), v); }
  static Vec mul16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
  // Keeps the top 16 bits of the unsigned 32-bit product. For example, 51200 × 128 gives 100,
  // which equals (200 × 128) >> 8.
  static Vec mulHigh16(Vec a, Vec b) { return _mm_mulhi_epu16(a, b); }
  static Vec add16(Vec a, Vec b) { return _mm_add_epi16(a, b); }
  static Vec srl8(Vec v) { return _mm_srli_epi16(v, 8); }
  // Packs with unsigned saturation. Lanes shifted right by 8 from sums of at most 65280 are
  // already within 0 … 255.
  static Vec pack(Vec lo, Vec hi) { return _mm_packus_epi16(lo, hi); }
  static Vec addSat8(Vec a, Vec b) { return _mm_adds_epu8(a, b); }
  // XOR with all ones gives 255 − m in each byte: the mask's complement.
  static Vec bitNot(Vec v) { return _mm_xor_si128(v, _mm_set1_epi8(-1)); }
};

}  // namespace

// The SSE2 kernel table declared in blend_simd.h, labelled "sse2".
const BlendKernels kSse2Kernels = vectorKernels<Sse2>("sse2");

}  // namespace tavrin::graphics::detail
#endif
