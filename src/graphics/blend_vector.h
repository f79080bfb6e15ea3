#pragma once
// The vectorised kernels, written once over a vector type V that supplies load/store and the few integer
// operations they need. Each unit that includes this compiles them for its own instruction set; they are
// in an unnamed namespace so that copies built for different sets never meet at link time. Bytes beyond
// the last whole vector go through the reference kernels.
//
// Weighted sums are formed in 16-bit lanes: every sum of the formulas is at most 65280, so it is exact.
#include <cstddef>
#include <cstdint>

#include "graphics/blend_simd.h"

namespace tavrin::graphics::detail {
namespace {

// (x × wx + y × wy) >> 8 on the widened halves of two byte vectors, packed back to bytes.
template <typename V>
typename V::Vec weightedPair(typename V::Vec x, typename V::Vec wx, typename V::Vec y, typename V::Vec wy) {
  const auto lo = V::srl8(V::add16(V::mul16(V::widenLo(x), V::widenLo(wx)), V::mul16(V::widenLo(y), V::widenLo(wy))));
  const auto hi = V::srl8(V::add16(V::mul16(V::widenHi(x), V::widenHi(wx)), V::mul16(V::widenHi(y), V::widenHi(wy))));
  return V::pack(lo, hi);
}

template <typename V>
void maskedCompositeVector(const uint8_t* bg, const uint8_t* p, const uint8_t* m, size_t n, uint8_t* out) {
  size_t i = 0;
  for (; i + V::kBytes <= n; i += V::kBytes) {
    const auto mask = V::load(m + i);
    V::store(out + i, weightedPair<V>(V::load(bg + i), V::bitNot(mask), V::load(p + i), mask));
  }
  kReferenceKernels.maskedComposite(bg + i, p + i, m + i, n - i, out + i);
}

template <typename V>
void crossFadeVector(const uint8_t* first, const uint8_t* second, int a, size_t n, uint8_t* out) {
  const int wSecond = clampWeight(a);
  const auto weightSecond = V::splat16(static_cast<int16_t>(wSecond));
  const auto weightFirst = V::splat16(static_cast<int16_t>(256 - wSecond));
  size_t i = 0;
  for (; i + V::kBytes <= n; i += V::kBytes) {
    const auto x = V::load(first + i), y = V::load(second + i);
    const auto lo = V::srl8(V::add16(V::mul16(V::widenLo(x), weightFirst), V::mul16(V::widenLo(y), weightSecond)));
    const auto hi = V::srl8(V::add16(V::mul16(V::widenHi(x), weightFirst), V::mul16(V::widenHi(y), weightSecond)));
    V::store(out + i, V::pack(lo, hi));
  }
  kReferenceKernels.crossFade(first + i, second + i, wSecond, n - i, out + i);
}

template <typename V>
void saturatingAddVector(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
  size_t i = 0;
  for (; i + V::kBytes <= n; i += V::kBytes) V::store(out + i, V::addSat8(V::load(a + i), V::load(b + i)));
  kReferenceKernels.saturatingAdd(a + i, b + i, n - i, out + i);
}

// (src × v) >> 8 as the high half of (src << 8) × v, which needs no shift afterwards.
template <typename V>
typename V::Vec scaled(typename V::Vec src, typename V::Vec weight) {
  return V::pack(V::mulHigh16(V::shiftedLo(src), weight), V::mulHigh16(V::shiftedHi(src), weight));
}

template <typename V>
void darkenVector(const uint8_t* src, int v, size_t n, uint8_t* out) {
  v = clampWeight(v);
  const auto weight = V::splat16(static_cast<int16_t>(v));
  size_t i = 0;
  for (; i + V::kBytes <= n; i += V::kBytes) V::store(out + i, scaled<V>(V::load(src + i), weight));
  kReferenceKernels.darken(src + i, v, n - i, out + i);
}

template <typename V>
void scaledAddVector(const uint8_t* src, const uint8_t* add, int v, size_t n, uint8_t* out) {
  v = clampWeight(v);
  const auto weight = V::splat16(static_cast<int16_t>(v));
  size_t i = 0;
  for (; i + V::kBytes <= n; i += V::kBytes) {
    V::store(out + i, V::addSat8(scaled<V>(V::load(src + i), weight), V::load(add + i)));
  }
  kReferenceKernels.scaledAdd(src + i, add + i, v, n - i, out + i);
}

template <typename V>
constexpr BlendKernels vectorKernels(const char* name) {
  return {name, maskedCompositeVector<V>, crossFadeVector<V>, saturatingAddVector<V>, darkenVector<V>,
          scaledAddVector<V>};
}

}  // namespace
}  // namespace tavrin::graphics::detail
