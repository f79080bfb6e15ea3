#pragma once
// The vectorised kernels, written once over a vector type V that supplies load/store and the few integer
// operations they need. Each unit that includes this compiles them for its own instruction set; they are
// in an unnamed namespace so that copies built for different sets never meet at link time. A row shorter
// than one vector goes to V::tail(): the next narrower path's kernels, down to the reference.
//
// Weighted sums are formed in 16-bit lanes: every sum of the formulas is at most 65280, so it is exact.
#include <cstddef>
#include <cstdint>

#include "graphics/blend_simd.h"

namespace tavrin::graphics::detail {
namespace {

// Stores f(i) at out + i for vectors that cover all n bytes (n at least one vector) with no scalar tail:
// the last vector ends at byte n and overlaps the one before it. It is computed before anything is stored,
// and every other vector is loaded before it is stored, so `out` may be an input itself; the bytes both
// cover are stored twice with the same value. Two vectors per step keep two independent chains of
// arithmetic in flight. Inlined, with f capturing by value, so that the compiler keeps the inputs and
// weights in registers: a byte store may alias anything held in memory.
template <typename V, typename F>
[[gnu::always_inline]] inline void forVectors(size_t n, uint8_t* out, F f) {
  const size_t last = n - V::kBytes;
  const auto lastVector = f(last);
  size_t i = 0;
  for (; i + 2 * V::kBytes <= last; i += 2 * V::kBytes) {
    const auto a = f(i), b = f(i + V::kBytes);
    V::store(out + i, a);
    V::store(out + i + V::kBytes, b);
  }
  for (; i < last; i += V::kBytes) V::store(out + i, f(i));
  V::store(out + last, lastVector);
}

// Rows of a block narrower than its surface lie far apart, and short ones (a tile's 240 bytes) end before
// the processor's own prefetching has caught on to them. While row r is blended, the inputs' row
// kRowsAhead below it is asked for: a line at a time, and the row's last byte.
constexpr size_t kRowsAhead = 3;

[[gnu::always_inline]] inline void prefetchAhead(Rows a, Rows b, size_t r, size_t rows, size_t n) {
  if (r + kRowsAhead >= rows) return;
  const uint8_t *pa = a.row(r + kRowsAhead), *pb = b.row(r + kRowsAhead);
  for (size_t i = 0; i < n; i += 64) {
    __builtin_prefetch(pa + i);
    __builtin_prefetch(pb + i);
  }
  __builtin_prefetch(pa + n - 1);
  __builtin_prefetch(pb + n - 1);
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

// Where the instruction set multiplies byte pairs and sums each pair (V::kPairMultiply), a weighted sum
// costs one multiply per 16 bytes: x and y are interleaved and each (x, y) pair meets its (wx, wy). That
// multiply takes the weights as unsigned bytes and the pixels as signed ones, so the pixels are moved
// down by 128 (their top bit flipped) and the move's share is added back:
//   x × wx + y × wy = (x − 128) × wx + (y − 128) × wy + 128 × (wx + wy).
// Byte weights with wx + wy ≤ 256 keep the product sum within −32768 … 32512 and the whole sum within
// 0 … 65280, so the 16-bit lanes hold both (the addition wraps back into range) and the result is exact.
template <typename V>
typename V::Vec pairWeighted(typename V::Vec x, typename V::Vec y, typename V::Vec weightsLo,
                             typename V::Vec weightsHi, typename V::Vec offset) {
  const auto xs = V::flipTop(x), ys = V::flipTop(y);
  const auto lo = V::srl8(V::add16(V::pairMultiply(weightsLo, V::interleaveLo(xs, ys)), offset));
  const auto hi = V::srl8(V::add16(V::pairMultiply(weightsHi, V::interleaveHi(xs, ys)), offset));
  return V::pack(lo, hi);
}

// The same with weights that sum to exactly 256 (a cross-fade's): the added share 128 × 256 is 128 in
// the result byte, so the product sum is shifted down with its sign, packed as signed bytes, and 128 is
// added by flipping the top bit once more.
template <typename V>
typename V::Vec pairWeighted256(typename V::Vec x, typename V::Vec y, typename V::Vec weights) {
  const auto xs = V::flipTop(x), ys = V::flipTop(y);
  const auto lo = V::sra8(V::pairMultiply(weights, V::interleaveLo(xs, ys)));
  const auto hi = V::sra8(V::pairMultiply(weights, V::interleaveHi(xs, ys)));
  return V::flipTop(V::packSigned(lo, hi));
}

template <typename V>
constexpr bool hasPairMultiply() {
  return requires { V::kPairMultiply; };
}

template <typename V>
[[gnu::always_inline]] inline void maskedCompositeRow(const uint8_t* bg, const uint8_t* p, const uint8_t* m, size_t n, uint8_t* out) {
  if constexpr (hasPairMultiply<V>()) {
    const auto offset = V::splat16(128 * 255);  // the weights (255 − m, m) sum to 255
    forVectors<V>(n, out, [=](size_t at) {
      const auto mask = V::load(m + at), inverse = V::bitNot(mask);
      return pairWeighted<V>(V::load(bg + at), V::load(p + at), V::interleaveLo(inverse, mask),
                             V::interleaveHi(inverse, mask), offset);
    });
  } else {
    forVectors<V>(n, out, [=](size_t at) {
      const auto mask = V::load(m + at), inverse = V::bitNot(mask);
      return weighted<V>(V::load(bg + at), V::widenLo(inverse), V::widenHi(inverse), V::load(p + at),
                         V::widenLo(mask), V::widenHi(mask));
    });
  }
}

template <typename V>
void maskedCompositeRowsVector(Rows bg, Rows p, Rows m, size_t n, size_t rows, MutableRows out) {
  if (n < V::kBytes) return V::tail().maskedCompositeRows(bg, p, m, n, rows, out);
  for (size_t r = 0; r < rows; ++r) {
    maskedCompositeRow<V>(bg.row(r), p.row(r), m.row(r), n, out.row(r));
  }
}

template <typename V>
void maskedCompositeVector(const uint8_t* bg, const uint8_t* p, const uint8_t* m, size_t n, uint8_t* out) {
  if (n < V::kBytes) return V::tail().maskedComposite(bg, p, m, n, out);
  maskedCompositeRow<V>(bg, p, m, n, out);
}

// The cross-fade's two weights, made once per call: as 16-bit lanes, and as (first, second) byte pairs
// for the pair multiply. The pairs hold only weights 1 … 255 (each weight is 256 minus the other), so the
// whole weights 0 and 256 are copies of one input instead.
template <typename V>
struct FadeWeights {
  typename V::Vec first, second, pair;
  explicit FadeWeights(int wSecond)
      : first(V::splat16(static_cast<int16_t>(256 - wSecond))),
        second(V::splat16(static_cast<int16_t>(wSecond))),
        pair(V::splat16(static_cast<int16_t>(((256 - wSecond) & 0xff) | ((wSecond & 0xff) << 8)))) {}
};

template <typename V>
[[gnu::always_inline]] inline void crossFadeRow(FadeWeights<V> w, const uint8_t* first, const uint8_t* second, size_t n, uint8_t* out) {
  if constexpr (hasPairMultiply<V>()) {
    forVectors<V>(n, out, [=](size_t at) {
      return pairWeighted256<V>(V::load(first + at), V::load(second + at), w.pair);
    });
  } else {
    forVectors<V>(n, out, [=](size_t at) {
      return weighted<V>(V::load(first + at), w.first, w.first, V::load(second + at), w.second, w.second);
    });
  }
}

// A whole weight leaves one input as it is: its rows are copied (`out` may be the first input itself).
template <typename V>
bool copiesOneInput(Rows first, Rows second, int wSecond, size_t n, size_t rows, MutableRows out) {
  if (!hasPairMultiply<V>() || (wSecond != 0 && wSecond != 256)) return false;
  const Rows from = wSecond == 0 ? first : second;
  for (size_t r = 0; r < rows; ++r) __builtin_memmove(out.row(r), from.row(r), n);
  return true;
}

template <typename V>
void crossFadeRowsVector(Rows first, Rows second, int a, size_t n, size_t rows, MutableRows out) {
  const int wSecond = clampWeight(a);
  if (n < V::kBytes) return V::tail().crossFadeRows(first, second, wSecond, n, rows, out);
  if (copiesOneInput<V>(first, second, wSecond, n, rows, out)) return;
  const FadeWeights<V> w(wSecond);
  for (size_t r = 0; r < rows; ++r) {
    prefetchAhead(first, second, r, rows, n);
    crossFadeRow<V>(w, first.row(r), second.row(r), n, out.row(r));
  }
}

template <typename V>
void crossFadeVector(const uint8_t* first, const uint8_t* second, int a, size_t n, uint8_t* out) {
  const int wSecond = clampWeight(a);
  if (n < V::kBytes) return V::tail().crossFade(first, second, wSecond, n, out);
  if (copiesOneInput<V>(Rows{first, n}, Rows{second, n}, wSecond, n, 1, MutableRows{out, n})) return;
  crossFadeRow<V>(FadeWeights<V>(wSecond), first, second, n, out);
}

template <typename V>
void saturatingAddVector(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
  if (n < V::kBytes) return V::tail().saturatingAdd(a, b, n, out);
  forVectors<V>(n, out, [=](size_t at) { return V::addSat8(V::load(a + at), V::load(b + at)); });
}

// (src × v) >> 8 as the high half of (src << 8) × v, which needs no shift afterwards.
template <typename V>
typename V::Vec scaled(typename V::Vec src, typename V::Vec weight) {
  return V::pack(V::mulHigh16(V::shiftedLo(src), weight), V::mulHigh16(V::shiftedHi(src), weight));
}

template <typename V>
void darkenVector(const uint8_t* src, int v, size_t n, uint8_t* out) {
  v = clampWeight(v);
  if (n < V::kBytes) return V::tail().darken(src, v, n, out);
  const auto weight = V::splat16(static_cast<int16_t>(v));
  forVectors<V>(n, out, [=](size_t at) { return scaled<V>(V::load(src + at), weight); });
}

template <typename V>
void scaledAddVector(const uint8_t* src, const uint8_t* add, int v, size_t n, uint8_t* out) {
  v = clampWeight(v);
  if (n < V::kBytes) return V::tail().scaledAdd(src, add, v, n, out);
  const auto weight = V::splat16(static_cast<int16_t>(v));
  forVectors<V>(n, out,
                [&](size_t at) { return V::addSat8(scaled<V>(V::load(src + at), weight), V::load(add + at)); });
}

template <typename V>
constexpr BlendKernels vectorKernels(const char* name) {
  return {name,
          maskedCompositeVector<V>,
          maskedCompositeRowsVector<V>,
          crossFadeVector<V>,
          crossFadeRowsVector<V>,
          saturatingAddVector<V>,
          darkenVector<V>,
          scaledAddVector<V>};
}

}  // namespace
}  // namespace tavrin::graphics::detail
