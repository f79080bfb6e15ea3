#pragma once
// The vectorised kernels, written once over a vector type V that supplies load/store and the few integer
// operations they need. Each unit that includes this compiles them for its own instruction set; they are
// in an unnamed namespace so that copies built for different sets never meet at link time. Bytes beyond
// the last whole vector go to V::tail(): the next narrower path's kernels, down to the reference.
//
// Weighted sums are formed in 16-bit lanes: every sum of the formulas is at most 65280, so it is exact.
#include <cstddef>
#include <cstdint>

#include "graphics/blend_simd.h"

namespace tavrin::graphics::detail {
namespace {

// Stores f(i) at out + i for every whole vector of the n bytes and returns how many bytes that covered.
// Two vectors per step, both loaded before either is stored, keep two independent chains of arithmetic
// in flight (measured: a quarter less time for the cross-fade) and let `out` be an input itself.
template <typename V, typename F>
size_t forVectors(size_t n, uint8_t* out, F&& f) {
  size_t i = 0;
  for (; i + 2 * V::kBytes <= n; i += 2 * V::kBytes) {
    const auto a = f(i), b = f(i + V::kBytes);
    V::store(out + i, a);
    V::store(out + i + V::kBytes, b);
  }
  for (; i + V::kBytes <= n; i += V::kBytes) V::store(out + i, f(i));
  return i;
}

// (x × wx + y × wy) >> 8 on the widened halves of two byte vectors, packed back to bytes; the weights
// are 16-bit lanes.
template <typename V>
typename V::Vec weighted(typename V::Vec x, typename V::Vec wxLo, typename V::Vec wxHi, typename V::Vec y,
                         typename V::Vec wyLo, typename V::Vec wyHi) {
  const auto lo = V::srl8(V::add16(V::mul16(V::widenLo(x), wxLo), V::mul16(V::widenLo(y), wyLo)));
  const auto hi = V::srl8(V::add16(V::mul16(V::widenHi(x), wxHi), V::mul16(V::widenHi(y), wyHi)));
  return V::pack(lo, hi);
}

template <typename V>
void maskedCompositeVector(const uint8_t* bg, const uint8_t* p, const uint8_t* m, size_t n, uint8_t* out) {
  const size_t i = forVectors<V>(n, out, [&](size_t at) {
    const auto mask = V::load(m + at), inverse = V::bitNot(mask);
    return weighted<V>(V::load(bg + at), V::widenLo(inverse), V::widenHi(inverse), V::load(p + at), V::widenLo(mask),
                       V::widenHi(mask));
  });
  V::tail().maskedComposite(bg + i, p + i, m + i, n - i, out + i);
}

template <typename V>
void crossFadeVector(const uint8_t* first, const uint8_t* second, int a, size_t n, uint8_t* out) {
  const int wSecond = clampWeight(a);
  const auto weightSecond = V::splat16(static_cast<int16_t>(wSecond));
  const auto weightFirst = V::splat16(static_cast<int16_t>(256 - wSecond));
  const size_t i = forVectors<V>(n, out, [&](size_t at) {
    return weighted<V>(V::load(first + at), weightFirst, weightFirst, V::load(second + at), weightSecond, weightSecond);
  });
  V::tail().crossFade(first + i, second + i, wSecond, n - i, out + i);
}

template <typename V>
void saturatingAddVector(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
  const size_t i = forVectors<V>(n, out, [&](size_t at) { return V::addSat8(V::load(a + at), V::load(b + at)); });
  V::tail().saturatingAdd(a + i, b + i, n - i, out + i);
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
  const size_t i = forVectors<V>(n, out, [&](size_t at) { return scaled<V>(V::load(src + at), weight); });
  V::tail().darken(src + i, v, n - i, out + i);
}

template <typename V>
void scaledAddVector(const uint8_t* src, const uint8_t* add, int v, size_t n, uint8_t* out) {
  v = clampWeight(v);
  const auto weight = V::splat16(static_cast<int16_t>(v));
  const size_t i = forVectors<V>(
      n, out, [&](size_t at) { return V::addSat8(scaled<V>(V::load(src + at), weight), V::load(add + at)); });
  V::tail().scaledAdd(src + i, add + i, v, n - i, out + i);
}

template <typename V>
constexpr BlendKernels vectorKernels(const char* name) {
  return {name, maskedCompositeVector<V>, crossFadeVector<V>, saturatingAddVector<V>, darkenVector<V>,
          scaledAddVector<V>};
}

}  // namespace
}  // namespace tavrin::graphics::detail
