/*
 * Checks `Surface`, whose pixels are three bytes each in blue, green, red order, addressed row by
 * row through `row(y)`. The tests cover resizing, filling, clipped rectangle copies (including
 * copies within one surface) and the screen-sized surfaces that a `SurfaceSet` starts with. Each
 * expected pixel is computed independently and compared one by one against noise pictures, so a
 * misplaced byte shows up.
 */
#include "base/surface.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/surface_set.h"
#include "support/picture_builder.h"

namespace tavrin::graphics {
namespace {

// The pixel at (x, y) as blue, green, red.
std::array<uint8_t, 3> at(const Surface& s, int x, int y) {
  // No bounds check, so callers keep x and y inside the surface, as every loop here does.
  const uint8_t* p = s.row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

TEST(Surface, ResizeKeepsTheSharedPartAndBlackensTheRest) {
  const Surface original = fixtures::noisePicture(5, 4);
  // The cases grow and shrink each side in turn, and {0, 3} leaves a surface with no pixels.
  for (auto [w, h] : {std::pair{5, 7}, {5, 2}, {8, 4}, {3, 6}, {0, 3}}) {
    Surface s = original;
    s.resize(w, h);
    ASSERT_EQ(s.pixels.size(), static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Only pixels inside the original 5x4 keep their value; everything else must read black.
        const bool old = x < 5 && y < 4;
        EXPECT_EQ(at(s, x, y), old ? at(original, x, y) : (std::array<uint8_t, 3>{0, 0, 0})) << w << "x" << h;
      }
    }
  }
}

// New pixels are black even where their memory held a picture before: a surface made where a white one
// was freed, and rows regained by growing back within the buffer's capacity.
TEST(Surface, NewPixelsAreBlackWhateverTheMemoryHeld) {
  // Each white surface is freed at the end of its round, so the fresh surface may well reuse that
  // memory and must still be all zero.
  for (int round = 0; round < 3; ++round) {
    Surface white(800, 600);
    white.fill(255, 255, 255);
  }
  const Surface fresh(800, 600);
  EXPECT_EQ(std::count(fresh.pixels.begin(), fresh.pixels.end(), 0), static_cast<std::ptrdiff_t>(fresh.pixels.size()));
  Surface s(4, 6);
  s.fill(255, 255, 255);
  // Shrinking to one row and growing back within capacity must not bring back the white rows 1 to
  // 5.
  s.resize(4, 1);
  s.resize(4, 6);
  for (int y = 1; y < 6; ++y) EXPECT_EQ(at(s, 3, y), (std::array<uint8_t, 3>{0, 0, 0})) << y;
}

TEST(Surface, FillSetsEveryPixel) {
  for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {7, 5}, {800, 600}, {0, 4}}) {
    for (auto colour : {std::array<uint8_t, 3>{1, 2, 3}, {9, 9, 9}, {0, 0, 0}, {255, 0, 255}}) {
      Surface s = fixtures::noisePicture(w, h);
      s.fill(colour[0], colour[1], colour[2]);
      ASSERT_EQ(s.pixels.size(), Surface::byteSize(w, h));
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) ASSERT_EQ(at(s, x, y), colour) << w << "x" << h << " at " << x << "," << y;
      }
    }
  }
}

TEST(Surface, CopiesClipToBothSurfaces) {
  const Surface source = fixtures::noisePicture(10, 8);
  const struct {
    int dx, dy, sx, sy, w, h;
  } cases[] = {{0, 0, 0, 0, 10, 8}, {-3, 2, 0, 0, 10, 8}, {15, 10, 0, 0, 10, 8}, {4, -5, 2, 1, 6, 6},
               {0, 0, -4, -2, 10, 10}, {18, 0, 0, 0, 10, 8}, {0, 0, 0, 0, -1, 5}, {-2147483647, 0, 5, 0, 2147483647, 1}};
  for (const auto& c : cases) {
    Surface dest(20, 12);
    copyRect(dest, c.dx, c.dy, source, c.sx, c.sy, c.w, c.h);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 20; ++x) {
        const int64_t srcX = int64_t{x} - c.dx + c.sx, srcY = int64_t{y} - c.dy + c.sy;
        // A pixel is copied only if it lies in the destination rectangle and its matching source
        // pixel lies inside the 10x8 source.
        const bool copied = x >= c.dx && y >= c.dy && x < int64_t{c.dx} + c.w && y < int64_t{c.dy} + c.h &&
                            srcX >= 0 && srcY >= 0 && srcX < 10 && srcY < 8;
        ASSERT_EQ(at(dest, x, y), copied ? at(source, static_cast<int>(srcX), static_cast<int>(srcY))
                                         : (std::array<uint8_t, 3>{0, 0, 0}))
            << "case " << &c - cases << " at " << x << ", " << y;
      }
    }
  }
}

TEST(Surface, CopyWithinOneSurfaceActsAsThroughATemporary) {
  const Surface original = fixtures::noisePicture(6, 6);
  for (int shift : {1, -1}) {
    Surface s = original;
    // Shifting a surface onto itself by one row must behave as if the source were read whole
    // first. With shift 1, row 3 ends up with original row 2, and row 0, which nothing copies
    // onto, keeps its own.
    copyRect(s, 0, shift, s, 0, 0, 6, 6);
    for (int y = 0; y < 6; ++y) {
      const int from = y - shift;
      EXPECT_EQ(at(s, 2, y), from >= 0 && from < 6 ? at(original, 2, from) : at(original, 2, y)) << shift << " " << y;
    }
  }
}

TEST(SurfaceSet, ScreenSurfacesAreScreenSized) {
  const SurfaceSet set;
  // All six working surfaces start at the screen's size, while the centre-character and parts
  // surfaces start empty.
  for (const Surface* s : {&set.backgroundSurface, &set.sceneSurface, &set.backSurface, &set.previousSurface,
                           &set.workSurface, &set.spareSurface}) {
    EXPECT_EQ(s->width, kScreenWidth);
    EXPECT_EQ(s->height, kScreenHeight);
    EXPECT_EQ(s->pixels.size(), size_t{kScreenWidth} * kScreenHeight * 3);
  }
  EXPECT_TRUE(set.centreCharSurface.empty());
  EXPECT_TRUE(set.partsSurface.empty());
}

}  // namespace
}  // namespace tavrin::graphics
