// Every blend over a full 800 × 600 frame, on each kernel path the processor runs, beside its floor: a
// plain AVX2 pass (SSE2 where AVX2 is missing) that reads the same inputs and writes the same output
// with no arithmetic to speak of. The "ratio" counter is the routine's median time over the floor's.
#include <benchmark/benchmark.h>

#include <functional>
#include <immintrin.h>
#include <string>

#include "graphics/blend.h"
#include "paired_timing.h"
#include "support/picture_builder.h"

namespace tavrin::graphics {
namespace {

constexpr size_t kFrameBytes = size_t{kScreenWidth} * kScreenHeight * 3;

// The floors: as few instructions per vector as a pass over these inputs can have. Every byte is passed,
// as the routines must: a length that is not a whole number of vectors (a tile's 240-byte rows) ends
// with one more vector, over the last bytes.
__attribute__((target("avx2"))) inline void floorStepAvx2(const uint8_t* x, const uint8_t* y, const uint8_t* z,
                                                          size_t i, uint8_t* out) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
  if (y) v = _mm256_or_si256(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + i)));
  if (z) v = _mm256_or_si256(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(z + i)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
}

__attribute__((target("avx2"))) void floorAvx2(const uint8_t* x, const uint8_t* y, const uint8_t* z, size_t n,
                                               uint8_t* out) {
  for (size_t i = 0; i + 32 <= n; i += 32) floorStepAvx2(x, y, z, i, out);
  if (n >= 32 && n % 32 != 0) floorStepAvx2(x, y, z, n - 32, out);
}

inline void floorStepSse2(const uint8_t* x, const uint8_t* y, const uint8_t* z, size_t i, uint8_t* out) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
  if (y) v = _mm_or_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i)));
  if (z) v = _mm_or_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + i)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
}

void floorSse2(const uint8_t* x, const uint8_t* y, const uint8_t* z, size_t n, uint8_t* out) {
  for (size_t i = 0; i + 16 <= n; i += 16) floorStepSse2(x, y, z, i, out);
  if (n >= 16 && n % 16 != 0) floorStepSse2(x, y, z, n - 16, out);
}

void floorPass(const uint8_t* x, const uint8_t* y, const uint8_t* z, size_t n, uint8_t* out) {
  static const bool avx2 = blendKernels(BlendPath::Avx2) != nullptr;
  (avx2 ? floorAvx2 : floorSse2)(x, y, z, n, out);
}

// Inputs for every routine, made once.
struct Frames {
  Surface a = fixtures::noisePicture(kScreenWidth, kScreenHeight, 1);
  Surface b = fixtures::noisePicture(kScreenWidth, kScreenHeight, 2);
  Surface mask = fixtures::noisePicture(kScreenWidth, kScreenHeight, 3);
  Surface out = Surface(kScreenWidth, kScreenHeight);
  Surface sideBySide = fixtures::noisePicture(2 * kScreenWidth, kScreenHeight, 4);
  Surface stacked = fixtures::noisePicture(kScreenWidth, 2 * kScreenHeight, 5);
};

Frames& frames() {
  static Frames f;
  return f;
}

struct Routine {
  std::string name;
  std::function<void(const BlendKernels&)> run;
  std::function<void()> floor;
};

std::vector<Routine> routines() {
  Frames& f = frames();
  const auto px = [](Surface& s) { return s.pixels.data(); };
  const auto floor3 = [&f, px](Surface& out) {
    return [&f, &out, px] { floorPass(px(f.a), px(f.b), px(f.mask), kFrameBytes, px(out)); };
  };
  const auto floor2 = [&f, px](Surface& out) {
    return [&f, &out, px] { floorPass(px(f.a), px(f.b), nullptr, kFrameBytes, px(out)); };
  };
  return {
      {"MaskedComposite", [&f, px](const BlendKernels& k) { k.maskedComposite(px(f.a), px(f.b), px(f.mask), kFrameBytes, px(f.out)); }, floor3(f.out)},
      {"ClippedMaskedBlit", [&f](const BlendKernels& k) { clippedMaskedBlit(f.out, f.b, f.mask, 0, 0, k); }, floor3(f.out)},
      {"SideBySideSprite", [&f](const BlendKernels& k) { drawSideBySideSprite(f.out, f.sideBySide, 0, 0, k); }, floor3(f.out)},
      {"StackedSprite", [&f](const BlendKernels& k) { drawStackedSprite(f.out, f.stacked, 0, 0, k); }, floor3(f.out)},
      {"CrossFadeScreens", [&f](const BlendKernels& k) { crossFadeScreens(f.a, f.b, 100, f.out, k); }, floor2(f.out)},
      {"TileCrossFade", [&f](const BlendKernels& k) {
         for (int y = 0; y < kScreenHeight; y += kTileHeight) {
           for (int x = 0; x < kScreenWidth; x += kTileWidth) tileCrossFade(f.a, f.b, x, y, 100, f.out, k);
         }
       },
       // The same plain pass, tile by tile and row by row: 240 bytes at a time, 2400 apart.
       [&f, px] {
         constexpr size_t kStride = size_t{kScreenWidth} * 3, kRow = size_t{kTileWidth} * 3;
         for (int y = 0; y < kScreenHeight; y += kTileHeight) {
           for (int x = 0; x < kScreenWidth; x += kTileWidth) {
             for (int row = y; row < y + kTileHeight; ++row) {
               const size_t at = row * kStride + size_t(x) * 3;
               floorPass(px(f.a) + at, px(f.b) + at, nullptr, kRow, px(f.out) + at);
             }
           }
         }
       }},
      {"MaskMapCrossFade", [&f](const BlendKernels& k) { maskMapCrossFade(f.a, f.b, f.mask, f.out, k); }, floor3(f.out)},
      {"SaturatingAdd", [&f](const BlendKernels& k) { saturatingAdd(f.out, f.b, k); },
       [&f, px] { floorPass(px(f.out), px(f.b), nullptr, kFrameBytes, px(f.out)); }},
      {"Darken", [&f](const BlendKernels& k) { darken(f.a, 128, f.out, k); },
       [&f, px] { floorPass(px(f.a), nullptr, nullptr, kFrameBytes, px(f.out)); }},
      {"ScaledAdd", [&f](const BlendKernels& k) { scaledAdd(f.a, f.b, 128, f.out, k); }, floor2(f.out)},
  };
}

const int kRegistered = [] {
  for (const Routine& r : routines()) {
    for (BlendPath path : {BlendPath::Reference, BlendPath::Sse2, BlendPath::Avx2}) {
      const BlendKernels* k = blendKernels(path);
      if (!k) continue;
      benchmark::RegisterBenchmark(("BM_Blend" + r.name + "/" + k->name).c_str(),
                                   [r, k](benchmark::State& state) {
                                     bench::timePaired(state, [&] { r.run(*k); }, r.floor,
                                                       static_cast<int64_t>(kFrameBytes));
                                   })
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return 0;
}();

}  // namespace
}  // namespace tavrin::graphics
