// The AVX2 kernels: 32 bytes per step. This unit is compiled with -mavx2 and only called after the
// processor was found to support it. Unpacking and packing both work within 128-bit lanes, so the
// bytes come back in their order.
#if defined(__x86_64__)
#include <immintrin.h>

#include "graphics/blend_vector.h"

namespace tavrin::graphics::detail {
namespace {

struct Avx2 {
  using Vec = __m256i;
  static constexpr size_t kBytes = 32;
  static const BlendKernels& tail() { return kSse2Kernels; }  // rows of 16–31 bytes: two SSE2 steps
  static Vec load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(uint8_t* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Vec splat16(int16_t w) { return _mm256_set1_epi16(w); }
  static Vec shiftedLo(Vec v) { return _mm256_unpacklo_epi8(_mm256_setzero_si256(), v); }
  static Vec shiftedHi(Vec v) { return _mm256_unpackhi_epi8(_mm256_setzero_si256(), v); }
  static Vec mul16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
  static Vec mulHigh16(Vec a, Vec b) { return _mm256_mulhi_epu16(a, b); }
  static Vec add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
  static Vec srl8(Vec v) { return _mm256_srli_epi16(v, 8); }
  static Vec pack(Vec lo, Vec hi) { return _mm256_packus_epi16(lo, hi); }
  static Vec addSat8(Vec a, Vec b) { return _mm256_adds_epu8(a, b); }
  // The pair multiply: unsigned bytes of a times signed bytes of b, adjacent products summed to 16 bits.
  static constexpr bool kPairMultiply = true;
  static Vec pairMultiply(Vec a, Vec b) { return _mm256_maddubs_epi16(a, b); }
  static Vec interleaveLo(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
  static Vec interleaveHi(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }
  static Vec sra8(Vec v) { return _mm256_srai_epi16(v, 8); }
  static Vec packSigned(Vec lo, Vec hi) { return _mm256_packs_epi16(lo, hi); }
  static Vec flipTop(Vec v) { return _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80))); }
  static Vec bitNot(Vec v) { return _mm256_xor_si256(v, _mm256_set1_epi8(-1)); }
};

}  // namespace

const BlendKernels kAvx2Kernels = vectorKernels<Avx2>("avx2");

}  // namespace tavrin::graphics::detail
#endif
