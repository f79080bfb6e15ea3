// Filled ellipses and polygons: pixel centres inside the shape, right and bottom edges excluded, clipped.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "graphics/fill.h"

namespace tavrin::graphics {
namespace {

// The surface as rows of '#' (byte 0 set) and '.'.
std::string art(const Surface& s) {
  std::string out;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) out += s.row(y)[3 * x] ? '#' : '.';
    out += '\n';
  }
  return out;
}

int countSet(const Surface& s) {
  int n = 0;
  // Counts a pixel as set by its first byte alone, stepping 3 bytes at a time.
  for (size_t i = 0; i < s.pixels.size(); i += 3) n += s.pixels[i] != 0;
  return n;
}

TEST(Fill, SmallEllipsesExcludeTheirRightAndBottomEdges) {
  Surface s(6, 6);
  // The box (0, 0) to (4, 4) excludes column 4 and row 4, so the ellipse fills a 4 × 4 area whose
  // corner pixels stay clear.
  fillEllipse(s, 0, 0, 4, 4, grey(9));
  EXPECT_EQ(art(s),
            ".##...\n"
            "####..\n"
            "####..\n"
            ".##...\n"
            "......\n"
            "......\n");
  Surface wide(8, 4);
  // Columns 1 to 6 and rows 1 to 2, and the test expects every pixel of that 6 × 2 area set.
  fillEllipse(wide, 1, 1, 7, 3, grey(9));
  EXPECT_EQ(art(wide),
            "........\n"
            ".######.\n"
            ".######.\n"
            "........\n");
}

TEST(Fill, DiscIsSymmetricAboutItsCentreAndClipped) {
  Surface s(800, 600);
  const int r = 137;
  fillEllipse(s, 400 - r, 300 - r, 400 + r, 300 + r, grey(16));
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      ASSERT_EQ(s.row(y)[3 * x], s.row(599 - y)[3 * (799 - x)]) << x << "," << y;
      ASSERT_EQ(s.row(y)[3 * x], s.row(y)[3 * (799 - x)]) << x << "," << y;
    }
  }
  // The tolerance π × r is half a pixel all round a circumference of 2πr.
  EXPECT_NEAR(countSet(s), std::numbers::pi * r * r, 2 * std::numbers::pi * r * 0.5);
  EXPECT_EQ(s.row(300)[3 * 400 + 1], 16);  // all three bytes
  EXPECT_EQ(s.row(300)[3 * (400 + r - 1)], 16);
  // The right edge is exclusive: centre + r − 1 is set and centre + r is left clear.
  EXPECT_EQ(s.row(300)[3 * (400 + r)], 0);
  Surface big(800, 600);
  // Radius 700 reaches past every corner, each of which lies 500 from the centre.
  fillEllipse(big, 400 - 700, 300 - 700, 400 + 700, 300 + 700, grey(1));  // covers the whole surface
  EXPECT_EQ(countSet(big), 800 * 600);
}

TEST(Fill, PolygonCoversPixelCentresInsideByTheEvenOddRule) {
  Surface s(7, 5);
  // Pixel centres sit half a pixel in, so corners at 1 to 5 and 1 to 4 cover columns 1 to 4 and
  // rows 1 to 3.
  const std::vector<Point> rectangle{{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  ASSERT_TRUE(fillPolygon(s, rectangle, grey(1)));
  EXPECT_EQ(art(s),
            ".......\n"
            ".####..\n"
            ".####..\n"
            ".####..\n"
            ".......\n");
  Surface u(7, 5);
  const std::vector<Point> notch{{0, 0}, {2, 0}, {2, 3}, {5, 3}, {5, 0}, {7, 0}, {7, 5}, {0, 5}};
  ASSERT_TRUE(fillPolygon(u, notch, grey(1)));
  EXPECT_EQ(art(u),
            "##...##\n"
            "##...##\n"
            "##...##\n"
            "#######\n"
            "#######\n");
}

TEST(Fill, PolygonsFarOutsideTheSurfaceAreClippedAndBadOnesRefused) {
  Surface s(40, 30);
  // Vertices a million pixels out must be clipped, with every pixel centre of the surface inside.
  const std::vector<Point> huge{{-1'000'000, -1'000'000}, {1'000'000, -1'000'000}, {0, 1'000'000}};
  ASSERT_TRUE(fillPolygon(s, huge, grey(1)));
  EXPECT_EQ(countSet(s), 40 * 30);
  Surface extremes(10, 10);
  const std::vector<Point> edges{{INT_MIN, INT_MIN}, {INT_MAX, 5}, {INT_MIN, INT_MAX}};
  EXPECT_TRUE(fillPolygon(extremes, edges, grey(1)));  // no overflow, whatever it covers
  Surface t(10, 10);
  // Two points are refused, as are more than kMaxPolygonPoints, and a refused call draws nothing.
  EXPECT_FALSE(fillPolygon(t, std::vector<Point>{{0, 0}, {5, 5}}, grey(1)));
  EXPECT_FALSE(fillPolygon(t, std::vector<Point>(kMaxPolygonPoints + 1, Point{1, 1}), grey(1)));
  EXPECT_EQ(countSet(t), 0);
}

TEST(Fill, CoordinatesAreTruncatedTowardZero) {
  struct Case {
    double x, y;
    int tx, ty;
  };
  // Out-of-range values clamp to the int limits and NaN becomes INT_MIN, as the last two cases
  // require.
  for (const Case& c : {Case{-199.7, 3.9, -199, 3}, Case{0.99, -0.99, 0, 0}, Case{1e12, -1e12, INT_MAX, INT_MIN},
                        Case{std::nan(""), 2.5, INT_MIN, 2}}) {
    const Point p = truncated(c.x, c.y);
    EXPECT_EQ(p.x, c.tx) << c.x;
    EXPECT_EQ(p.y, c.ty) << c.y;
  }
}

TEST(Fill, ShapesDrawnBandByBandMatchOneCall) {
  const std::vector<Point> star = {{50, 2}, {58, 30}, {95, 34}, {62, 50}, {75, 90}, {50, 62}, {25, 90}, {38, 50}, {5, 34}, {42, 30}};
  Surface whole(100, 80), banded(100, 80);
  fillEllipse(whole, 10, -5, 90, 70, grey(16));
  fillPolygon(whole, star, grey(200));
  // Bands of 7 rows from −7 through 90 cover the 80-row surface with overhang at both ends.
  for (int top = -7; top < 90; top += 7) {  // bands past both edges draw only what lies inside
    fillEllipse(banded, 10, -5, 90, 70, grey(16), RowBand{top, top + 7});
    fillPolygon(banded, star, grey(200), RowBand{top, top + 7});
  }
  EXPECT_EQ(banded.pixels, whole.pixels);
}

TEST(Fill, ColouredSpansWriteBlueGreenRed) {
  Surface s(4, 1);
  fillSpan(s, 0, 1, 3, {1, 2, 3});
  // The span runs on row 0 from column 1 up to but not including column 3, and the colour bytes
  // land in the order given.
  EXPECT_EQ(s.pixels, (std::vector<uint8_t>{0, 0, 0, 1, 2, 3, 1, 2, 3, 0, 0, 0}));
  fillSpan(s, 5, 0, 4, {9, 9, 9});  // a row outside: nothing
  // A span that starts left of the surface is clipped to start at column 0.
  fillSpan(s, 0, -3, 1, {7, 7, 7});
  EXPECT_EQ(s.pixels[0], 7);
}

}  // namespace
}  // namespace tavrin::graphics
