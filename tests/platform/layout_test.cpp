#include "platform/sdl/layout.h"

#include <gtest/gtest.h>

namespace tavrin::platform {
namespace {

TEST(WindowLayout, ScalesKeepingTheAspectAndCentres) {
  struct Case {
    int width, height;
    ScaleMode mode;
    bool bandAbove;
    float scale, pictureX, pictureY;
  };
  const Case cases[] = {
      {800, 624, ScaleMode::Fit, true, 1, 0, 24},          // the window's own size
      {1000, 624, ScaleMode::Fit, true, 1, 100, 24},       // wider: margins left and right
      {1600, 1248, ScaleMode::Fit, true, 2, 0, 48},        // twice the size, the band twice as high
      {1280, 1024, ScaleMode::Fit, false, 1.6f, 0, 32},    // full screen: no band above the picture
      {1280, 1024, ScaleMode::Integer, false, 1, 240, 212},
      {1700, 1300, ScaleMode::Integer, true, 2, 50, 74},
      {400, 312, ScaleMode::Integer, true, 0.5f, 0, 12},   // below one: fit
  };
  for (const Case& c : cases) {
    const WindowLayout l = computeLayout(c.width, c.height, c.mode, c.bandAbove);
    EXPECT_FLOAT_EQ(l.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(l.picture.x, c.pictureX) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(l.picture.y, c.pictureY) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(l.picture.w, 800 * c.scale);
    EXPECT_FLOAT_EQ(l.bar.y + (c.bandAbove ? l.bar.h : 0), l.picture.y);
  }
}

}  // namespace
}  // namespace tavrin::platform
