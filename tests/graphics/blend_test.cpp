/*
 * Checks that each available vector path of the blend kernels gives, byte for byte, what the
 * reference path gives. It also checks that the clipped blit, the sprites, the whole-surface
 * blends and the tile cross-fade built on the kernels follow formulas written out in the tests.
 * allPaths gathers every kernel table that blendKernels returns as non-null, the reference among
 * them. kRoutines gives the five per-byte routines one shared signature, so a single loop can
 * drive them with inputs x, y, z and weight w. Each test compares a path either against
 * reference() on the same input or against values worked out in the test itself, such as
 * expectedBlit.
 */
#include "graphics/blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/picture_builder.h"

namespace tavrin::graphics {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes the low 8 bits of successive rng() draws, so a test's data is fixed by the seed it gives
// its generator.
Bytes randomBytes(size_t n, std::mt19937& rng) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// Asks for each path in the order Reference, Sse2, Avx2 and skips any for which blendKernels
// returns null, so the reference is also compared with itself.
std::vector<const BlendKernels*> allPaths() {
  std::vector<const BlendKernels*> paths;
  for (BlendPath p : {BlendPath::Reference, BlendPath::Sse2, BlendPath::Avx2}) {
    if (const BlendKernels* k = blendKernels(p)) paths.push_back(k);
  }
  return paths;
}

// Dereferences without a check; the first test asserts that this pointer is non-null.
const BlendKernels& reference() { return *blendKernels(BlendPath::Reference); }

// One kernel call over inputs x, y, z (as many as the routine takes) with weight w, into a fresh output
// or in place over x.
using Call = void (*)(const BlendKernels&, const uint8_t* x, const uint8_t* y, const uint8_t* z, int w, size_t n,
                      uint8_t* out);
// Pairs the name used in failure messages with an adapter that ignores whichever inputs and weight
// its routine does not take.
struct Routine {
  const char* name;
  Call call;
};
// Case::routine in FormulasAtTheirEdges indexes this table: 0 masked composite, 1 cross-fade, 2
// saturating add, 3 darken, 4 scaled add.
const Routine kRoutines[] = {
    {"masked composite", [](const BlendKernels& k, const uint8_t* x, const uint8_t* y, const uint8_t* z, int, size_t n,
                            uint8_t* out) { k.maskedComposite(x, y, z, n, out); }},
    {"cross-fade", [](const BlendKernels& k, const uint8_t* x, const uint8_t* y, const uint8_t*, int w, size_t n,
                      uint8_t* out) { k.crossFade(x, y, w, n, out); }},
    {"saturating add", [](const BlendKernels& k, const uint8_t* x, const uint8_t* y, const uint8_t*, int, size_t n,
                          uint8_t* out) { k.saturatingAdd(x, y, n, out); }},
    {"darken", [](const BlendKernels& k, const uint8_t* x, const uint8_t*, const uint8_t*, int w, size_t n,
                  uint8_t* out) { k.darken(x, w, n, out); }},
    {"scaled add", [](const BlendKernels& k, const uint8_t* x, const uint8_t* y, const uint8_t*, int w, size_t n,
                      uint8_t* out) { k.scaledAdd(x, y, w, n, out); }},
};

TEST(BlendKernels, VectorPathsGiveTheReferenceBytesForEveryLengthAndOffset) {
  ASSERT_NE(blendKernels(BlendPath::Reference), nullptr);
  std::mt19937 rng(7);
  const int weights[] = {0, 1, 127, 128, 129, 255, 256, -5, 300};  // out-of-range weights clamp alike
  for (const BlendKernels* k : allPaths()) {
    for (const Routine& r : kRoutines) {
      // Every remainder of the 16- and 32-byte steps, at every alignment of the first byte, with bytes
      // beyond the end that must stay untouched.
      for (size_t n = 0; n <= 100; ++n) {
        // Offsets 0 to 3 move the first byte of every buffer, so no path may rely on its pointers
        // being aligned.
        for (size_t offset = 0; offset < 4; ++offset) {
          // Eight spare bytes cover the largest offset, 3, and still leave at least 5 bytes past
          // the end of each range.
          const Bytes x = randomBytes(n + 8, rng), y = randomBytes(n + 8, rng), z = randomBytes(n + 8, rng);
          // Cycling the nine weights by n + offset gives each weight many lengths and offsets; for
          // example, n = 10 at offset 2 takes weights[12 % 9] = weights[3] = 128.
          const int w = weights[(n + offset) % std::size(weights)];
          // want and got start as the same random bytes, so comparing the whole vectors also
          // checks that the path leaves the bytes before offset and after the range as the
          // reference leaves them.
          Bytes want = randomBytes(n + 8, rng), got = want;
          r.call(reference(), &x[offset], &y[offset], &z[offset], w, n, &want[offset]);
          r.call(*k, &x[offset], &y[offset], &z[offset], w, n, &got[offset]);
          ASSERT_EQ(got, want) << r.name << " on " << k->name << ", n = " << n << ", offset " << offset;
          Bytes inPlace = x;  // the output may be the first input itself
          r.call(*k, inPlace.data() + offset, &y[offset], &z[offset], w, n, inPlace.data() + offset);
          // Only the n written bytes are compared, since inPlace began as x rather than as want's
          // random margin.
          ASSERT_TRUE(std::equal(inPlace.begin() + offset, inPlace.begin() + offset + n, want.begin() + offset))
              << r.name << " in place on " << k->name << ", n = " << n;
        }
      }
      const size_t frame = 2400 * 600 + 5;  // a whole screen and an odd tail, with a random weight
      const Bytes x = randomBytes(frame, rng), y = randomBytes(frame, rng), z = randomBytes(frame, rng);
      // rng() % 257 gives a weight from 0 to 256 inclusive, the range whose two ends
      // FormulasAtTheirEdges checks.
      const int w = static_cast<int>(rng() % 257);
      Bytes want(frame), got(frame);
      r.call(reference(), x.data(), y.data(), z.data(), w, frame, want.data());
      r.call(*k, x.data(), y.data(), z.data(), w, frame, got.data());
      ASSERT_EQ(got, want) << r.name << " on " << k->name << " over a frame";
    }
  }
}

// Every byte pair under every weight, and every (background, picture, mask) triple: the vector paths
// work the sums in other forms than the formulas, so no value may come out differently.
TEST(BlendKernels, EveryByteCombinationGivesTheReferenceByte) {
  // Index i puts its low byte in x and its high byte in y, so the 65536 positions hold each (x, y)
  // pair exactly once.
  Bytes x(65536), y(65536);
  for (size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<uint8_t>(i);
    y[i] = static_cast<uint8_t>(i >> 8);
  }
  for (const BlendKernels* k : allPaths()) {
    Bytes want(x.size()), got(x.size());
    // Weights 0 to 256 inclusive, so there are 257 passes over all pairs.
    for (int w = 0; w <= 256; ++w) {
      reference().crossFade(x.data(), y.data(), w, x.size(), want.data());
      k->crossFade(x.data(), y.data(), w, x.size(), got.data());
      ASSERT_EQ(got, want) << "cross-fade on " << k->name << ", weight " << w;
    }
    // One uniform mask per pass, over all 256 values, combined with the pair table covers all 256
    // × 65536 triples.
    for (int m = 0; m < 256; ++m) {
      const Bytes mask(x.size(), static_cast<uint8_t>(m));
      reference().maskedComposite(x.data(), y.data(), mask.data(), x.size(), want.data());
      k->maskedComposite(x.data(), y.data(), mask.data(), x.size(), got.data());
      ASSERT_EQ(got, want) << "masked composite on " << k->name << ", mask " << m;
    }
  }
}

TEST(BlendKernels, AreaFormsGiveTheRowKernelsBytesOnEveryRow) {
  std::mt19937 rng(11);
  // A stride of 97 exceeds the widest n, 90, so rows never overlap and each row has bytes past n
  // that the row forms must leave as they were.
  constexpr size_t kRows = 5, kStride = 97;
  const Bytes x = randomBytes(kRows * kStride, rng), y = randomBytes(kRows * kStride, rng);
  const Bytes z = randomBytes(kRows * kStride, rng);
  for (const BlendKernels* k : allPaths()) {
    // Below one SSE2 vector, between the two widths, and wider; the mask's stride 0 repeats its first row.
    for (size_t n : {size_t{7}, size_t{16}, size_t{23}, size_t{32}, size_t{45}, size_t{90}}) {
      // All four outputs start as the same random bytes, so the unwritten gaps between rows are
      // compared too.
      Bytes want = randomBytes(kRows * kStride, rng), got = want, fadeWant = want, fadeGot = want;
      for (size_t r = 0; r < kRows; ++r) {
        // The reference always reads z's first row, which is what a mask stride of 0 asks of
        // maskedCompositeRows.
        reference().maskedComposite(&x[r * kStride], &y[r * kStride], z.data(), n, &want[r * kStride]);
        reference().crossFade(&x[r * kStride], &y[r * kStride], 99, n, &fadeWant[r * kStride]);
      }
      k->maskedCompositeRows({x.data(), kStride}, {y.data(), kStride}, {z.data(), 0}, n, kRows, {got.data(), kStride});
      k->crossFadeRows({x.data(), kStride}, {y.data(), kStride}, 99, n, kRows, {fadeGot.data(), kStride});
      EXPECT_EQ(got, want) << k->name << ", n = " << n;
      EXPECT_EQ(fadeGot, fadeWant) << k->name << ", n = " << n;
    }
  }
}

TEST(BlendKernels, FormulasAtTheirEdges) {
  struct Case {
    const char* what;
    int routine;  // index into kRoutines
    uint8_t x, y, z;
    int w;
    uint8_t out;
  };
  // Masked composite is (bg × (255 − m) + p × m) >> 8: m = 128 with bg 0 and p 255 gives 32640 >>
  // 8 = 127. Scaled add is ((x × w) >> 8) + y: 100 at 64 gives 25, plus 10 is 35. Darken of 201 at
  // 128 is 25728 >> 8 = 100.
  const Case cases[] = {
      {"m = 0 keeps (bg × 255) >> 8: 255 becomes 254", 0, 255, 9, 0, 0, 254},
      {"m = 0: 1 becomes 0", 0, 1, 9, 0, 0, 0},
      {"m = 255 gives (p × 255) >> 8, one level below p", 0, 9, 255, 255, 0, 254},
      {"m = 255 of p = 1", 0, 9, 1, 255, 0, 0},
      {"m = 128 mixes", 0, 0, 255, 128, 0, 127},
      {"a = 128 of 0 and 255 gives 127", 1, 0, 255, 0, 128, 127},
      {"a = 0 gives the first", 1, 200, 7, 0, 0, 200},
      {"a = 256 gives the second", 1, 200, 7, 0, 256, 7},
      {"saturating add stops at 255", 2, 200, 100, 0, 0, 255},
      {"saturating add below 255", 2, 100, 54, 0, 0, 154},
      {"darken by 256 keeps the byte", 3, 255, 0, 0, 256, 255},
      {"darken by 128 halves, rounding down", 3, 255, 0, 0, 128, 127},
      {"darken by 16 × 8", 3, 201, 0, 0, 128, 100},
      {"scaled add saturates", 4, 255, 10, 0, 256, 255},
      {"scaled add scales then adds", 4, 100, 10, 0, 64, 35},
  };
  for (const BlendKernels* k : allPaths()) {
    for (const Case& c : cases) {
      const size_t n = 37;  // vector steps and a tail, so every path's main loop and tail see the case
      const Bytes x(n, c.x), y(n, c.y), z(n, c.z);
      Bytes out(n);
      // With uniform inputs every output byte must equal c.out, whichever part of a path computed
      // it.
      kRoutines[c.routine].call(*k, x.data(), y.data(), z.data(), c.w, n, out.data());
      EXPECT_EQ(out, Bytes(n, c.out)) << c.what << " on " << k->name;
    }
  }
}

TEST(BlendKernels, SetWeightsFormKeepsItsPair) {
  // Weight 64 goes to the second input and 192 to the first: (8 × 64 + 200 × 192) >> 8 = 38912 >>
  // 8 = 152.
  const CrossFadeWeights weights = setCrossFadeWeights(64);
  const Bytes first(40, 200), second(40, 8);
  Bytes out(40);
  crossFadeRow(first.data(), second.data(), weights, out.size(), out.data());
  EXPECT_EQ(out, Bytes(40, (8 * 64 + 200 * 192) >> 8));
  // Weights outside the range are clamped to 0 and 256.
  EXPECT_EQ(setCrossFadeWeights(400).a, 256);
  EXPECT_EQ(setCrossFadeWeights(-1).a, 0);
}

// Gives a w × h surface with all three bytes of every pixel set to value.
Surface filled(int w, int h, uint8_t value) {
  Surface s(w, h);
  s.fill(value, value, value);
  return s;
}

// The clipped blit worked out pixel by pixel: which picture pixel lands where, and which bytes of each
// clipped row take the masked composite and which the single-byte rule.
Surface expectedBlit(const Surface& dest, const Surface& picture, const Surface& mask, int x, int y) {
  // Starts from a copy, so bytes outside the clipped rectangle keep dest's values.
  Surface out = dest;
  // sx and sy skip the picture columns left of the destination and the rows above it, and px and
  // py are where drawing starts; x = −100 gives sx = 100 and px = 0.
  const int sx = std::max(0, -x), sy = std::max(0, -y);
  const int px = std::max(0, x), py = std::max(0, y);
  // Takes the smaller of the picture's remainder and the destination's room, and a result of zero
  // or less leaves the loops empty. The mask is read at picture coordinates, so it needs the
  // picture's size here.
  const int w = std::min(picture.width - sx, dest.width - px), h = std::min(picture.height - sy, dest.height - py);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w * 3; ++i) {
      const int bg = dest.row(py + j)[px * 3 + i];
      const int p = picture.row(sy + j)[sx * 3 + i], m = mask.row(sy + j)[sx * 3 + i];
      // Only whole groups of 8 pixels (24 bytes) take the composite. With w = 105, 13 groups cover
      // 104 pixels, and pixel 104's three bytes take min(255, max(0, bg − m) + p).
      const bool grouped = i < (w / 8) * 24;
      out.row(py + j)[px * 3 + i] = static_cast<uint8_t>(
          grouped ? (bg * (255 - m) + p * m) >> 8 : std::min(255, std::max(0, bg - m) + p));
    }
  }
  return out;
}

TEST(ClippedMaskedBlit, MatchesTheRowRuleAtEveryPlacement) {
  const Surface picture = fixtures::noisePicture(45, 30, 1), mask = fixtures::noisePicture(45, 30, 2);
  const Surface dest = fixtures::noisePicture(100, 60, 3);
  const struct {
    int x, y;
  } placements[] = {{0, 0}, {10, 5}, {-3, 0}, {-20, -7}, {70, 40}, {99, 59}, {55, 0}, {-44, 0}, {0, -29}};
  for (const auto& at : placements) {
    for (const BlendKernels* k : allPaths()) {
      Surface got = dest;
      // Every path, not only the active one, must reproduce the split between grouped and
      // single-byte pixels.
      clippedMaskedBlit(got, picture, mask, at.x, at.y, *k);
      EXPECT_EQ(got.pixels, expectedBlit(dest, picture, mask, at.x, at.y).pixels)
          << "at " << at.x << ", " << at.y << " on " << k->name;
    }
  }
}

TEST(ClippedMaskedBlit, SideCharacterAtMinus100StartsFromItsColumn101) {
  // 205 columns, each holding its index: 105 remain on screen, the last one past 13 groups of 8 pixels.
  Surface picture(205, 4), mask = filled(205, 4, 255);
  // With a full mask the composite gives (c × 255) >> 8 for column c; column 100 becomes 25500 >>
  // 8 = 99.
  for (int x = 0; x < 205; ++x) picture.row(0)[x * 3] = static_cast<uint8_t>(x);
  Surface screen = filled(kScreenWidth, kScreenHeight, 0);
  clippedMaskedBlit(screen, picture, mask, -100, 0);
  EXPECT_EQ(screen.row(0)[0], (100 * 255) >> 8);        // column 100, by the masked composite
  EXPECT_EQ(screen.row(0)[3 * 103], (203 * 255) >> 8);  // the last pixel of the grouped part
  EXPECT_EQ(screen.row(0)[3 * 104], 204);               // the single-byte rule: max(0, 0 − 255) + 204
  EXPECT_EQ(screen.row(0)[3 * 105], 0);                 // past the picture
}

TEST(ClippedMaskedBlit, OffTheScreenDrawsNothing) {
  const Surface picture = filled(20, 20, 200), mask = filled(20, 20, 255);
  // The last two placements sit at the int limits, where adding the 20-pixel width to x would
  // overflow an int; like those just past each edge, they must leave every byte as it was.
  for (auto [x, y] : {std::pair{100, 0}, {0, 61}, {-20, 0}, {0, -20}, {-2147483647, 0}, {2147483647, 0}}) {
    Surface screen = filled(100, 60, 9);
    clippedMaskedBlit(screen, picture, mask, x, y);
    EXPECT_EQ(screen.pixels, filled(100, 60, 9).pixels) << x << ", " << y;
  }
}

TEST(ClippedMaskedBlit, MaskOfAnotherSizeLimitsTheArea) {
  // The 8 × 4 mask covers only the top-left quarter of the 16 × 8 picture, and only that quarter
  // may be drawn.
  const Surface picture = filled(16, 8, 100), mask = filled(8, 4, 255);
  Surface screen = filled(40, 20, 0);
  clippedMaskedBlit(screen, picture, mask, 0, 0);
  // (100 × 255) >> 8 = 99 at the last masked pixel, column 7 of row 3.
  EXPECT_EQ(screen.row(3)[7 * 3], (100 * 255) >> 8);
  EXPECT_EQ(screen.row(3)[8 * 3], 0);
  EXPECT_EQ(screen.row(4)[0], 0);
}

// A sheet whose picture bytes are all p and whose mask bytes are all m, side by side or stacked.
Surface sheet(int w, int h, bool stacked, uint8_t p, uint8_t m) {
  // Side by side doubles the width and stacked doubles the height; the mask half lies to the right
  // or below.
  Surface s(stacked ? w : 2 * w, stacked ? 2 * h : h);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const bool isMask = stacked ? y >= h : x >= w;
      std::fill_n(s.row(y) + x * 3, 3, isMask ? m : p);
    }
  }
  return s;
}

TEST(Sprites, DrawWhenTheyFitAndRefuseOtherwise) {
  using Draw = void (*)(Surface&, const Surface&, int, int, const BlendKernels&);
  // A 10 × 6 sprite on the 30 × 20 destination fits only for 0 ≤ x ≤ 20 and 0 ≤ y ≤ 14, and one
  // that is partly outside is refused whole rather than clipped.
  const struct {
    const char* what;
    bool stacked;
    int x, y;
    bool drawn;
  } cases[] = {
      {"side by side inside", false, 3, 2, true},   {"side by side touching the corner", false, 20, 14, true},
      {"side by side one past the right", false, 21, 0, false}, {"side by side one past the bottom", false, 0, 15, false},
      {"side by side at negative x", false, -1, 0, false},      {"stacked inside", true, 3, 2, true},
      {"stacked touching the corner", true, 20, 14, true},      {"stacked one past the right", true, 21, 0, false},
      {"stacked one past the bottom", true, 0, 15, false},       {"stacked at negative y", true, 0, -1, false},
  };
  for (const auto& c : cases) {
    const Draw draw = c.stacked ? drawStackedSprite : drawSideBySideSprite;
    Surface dest = filled(30, 20, 40);
    draw(dest, sheet(10, 6, c.stacked, 200, 128), c.x, c.y, activeBlendKernels());
    int changed = 0;
    for (uint8_t b : dest.pixels) changed += b != 40;
    // A drawn sprite changes all 10 × 6 pixels, which is 180 bytes, because each becomes (40 × 127
    // + 200 × 128) >> 8 = 119 and never stays at the background 40.
    EXPECT_EQ(changed, c.drawn ? 10 * 6 * 3 : 0) << c.what;
    if (c.drawn) {
      EXPECT_EQ(dest.row(c.y)[c.x * 3], (40 * 127 + 200 * 128) >> 8) << c.what;
    }
  }
}

TEST(WholeSurfaceBlends, MatchTheRowKernelsOverTheSharedArea) {
  const Surface older = fixtures::noisePicture(64, 20, 1), newer = fixtures::noisePicture(64, 20, 2);
  const Surface map = fixtures::noisePicture(64, 20, 3);
  const Surface narrower = fixtures::noisePicture(50, 30, 4);  // rows not packed alike: one call per row
  for (const BlendKernels* k : allPaths()) {
    Surface out = filled(64, 20, 0);
    // out is reused for every blend below and want is recomputed each time, so each check covers
    // the whole 64 × 20 area on its own.
    crossFadeScreens(older, newer, 77, out, *k);
    Bytes want(older.pixels.size());
    reference().crossFade(older.pixels.data(), newer.pixels.data(), 77, want.size(), want.data());
    EXPECT_EQ(out.pixels, want) << k->name;

    maskMapCrossFade(older, newer, map, out, *k);
    reference().maskedComposite(older.pixels.data(), newer.pixels.data(), map.pixels.data(), want.size(), want.data());
    EXPECT_EQ(out.pixels, want) << k->name;

    Surface odd = filled(64, 20, 0);
    // Only the shared 50 × 20 area is darkened, as (v × 100) >> 8; the last 14 columns of odd stay
    // 0 and narrower's last 10 rows are ignored.
    darken(narrower, 100, odd, *k);
    for (int y = 0; y < 20; ++y) {
      for (int i = 0; i < 64 * 3; ++i) {
        const int expect = i < 50 * 3 ? (narrower.row(y)[i] * 100) >> 8 : 0;
        ASSERT_EQ(odd.row(y)[i], expect) << "row " << y << " byte " << i << " on " << k->name;
      }
    }

    Surface sum = map;
    // saturatingAdd works in place, so sum starts as a copy of map and the reference adds older to
    // map.
    saturatingAdd(sum, older, *k);
    reference().saturatingAdd(map.pixels.data(), older.pixels.data(), want.size(), want.data());
    EXPECT_EQ(sum.pixels, want) << k->name;

    scaledAdd(older, newer, 200, out, *k);
    reference().scaledAdd(older.pixels.data(), newer.pixels.data(), 200, want.size(), want.data());
    EXPECT_EQ(out.pixels, want) << k->name;
  }
}

TEST(TileCrossFade, WeightsTheOlderPictureAndStaysInItsBlock) {
  const Surface older = filled(kScreenWidth, kScreenHeight, 200), newer = filled(kScreenWidth, kScreenHeight, 0);
  // The last placement lies partly off the screen, so only the visible part of the tile may
  // change.
  for (auto [x, y] : {std::pair{80, 60}, {760, 570}, {-40, -30}}) {
    Surface work = filled(kScreenWidth, kScreenHeight, 9);
    tileCrossFade(older, newer, x, y, 64, work);
    int inside = 0;
    for (int row = 0; row < kScreenHeight; ++row) {
      for (int col = 0; col < kScreenWidth; ++col) {
        const bool in = col >= x && col < x + kTileWidth && row >= y && row < y + kTileHeight;
        inside += in;
        // Weight 64 applies to the older picture, giving (200 × 64) >> 8 = 50 with the newer one
        // at 0; bytes outside the tile keep 9.
        ASSERT_EQ(work.row(row)[col * 3], in ? (200 * 64) >> 8 : 9) << col << ", " << row;
      }
    }
    // Fails if a placement leaves the tile wholly off screen and so tests nothing.
    EXPECT_GT(inside, 0);
  }
}

}  // namespace
}  // namespace tavrin::graphics
