#include "text/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/fake_font_service.h"

namespace tavrin::text {
namespace {

using fixtures::FakeFontService;
using fixtures::FakeGlyph;

constexpr uint32_t kHiraganaA = 0x82A0;  // あ
constexpr uint32_t kKanji = 0x8A9F;      // not among the pre-rendered characters

std::vector<uint8_t> bytesOf(uint32_t code) {
  if (code > 0xFF) return {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
  return {static_cast<uint8_t>(code)};
}

// 48 × 24 with a distinct blue byte in every pixel and other bytes in green and red.
graphics::Surface gaijiPicture() {
  graphics::Surface s(48, 24);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      p[0] = static_cast<uint8_t>(1 + (x * 5 + y * 11) % 250);
      p[1] = 7;
      p[2] = 9;
    }
  }
  return s;
}

class GlyphsTest : public testing::Test {
 protected:
  void init(int fontAa = 0) {
    GlyphSettings settings;
    settings.fontAa = fontAa;
    initGlyphs(r, fonts, settings, gaijiPicture());
  }
  void prepare(uint32_t code) {
    const std::vector<uint8_t> b = bytesOf(code);
    prepareChar(r, b);
  }
  const GlyphCell& cached(uint32_t code) {
    const int i = r.cache.find(code);
    EXPECT_GE(i, 0) << std::hex << code;
    return r.cache.cells[i < 0 ? 0 : i];
  }

  FakeFontService fonts;
  GlyphRenderer r;
};

TEST(GlyphCodes, LeadBytesJoinTheNextByte) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t code;
  } cases[] = {
      {{'1'}, 0x31},          {{'A', 0x82}, 0x41},    {{0x82, 0xA0}, 0x82A0}, {{0xE0, 0x40}, 0xE040},
      {{0xA1, 0x82}, 0xA1},  // half-width katakana is a single byte
      {{0x82}, 0x82},         // a lead byte with nothing after it
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(charCode(c.bytes), c.code) << std::hex << c.code;
}

TEST(GlyphCodes, LevelMapping) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 93}, {2, 96}, {54, 252}, {55, 255}, {64, 255}};
  for (auto [t, level] : cases) EXPECT_EQ(glyphLevel(t), level) << t;
}

TEST_F(GlyphsTest, CoverageLevelsArePlacedFromTheAscentAndMapped) {
  // Two pixels, levels 54 and 55, origin (3, 20) under an ascent of 22: row 22 − 20 + 2, columns 3 and 4.
  fonts.glyphs[kKanji] = FakeGlyph{2, 1, 3, 20, 25, {54, 55}};
  init();
  prepare(kKanji);
  const GlyphCell& cell = cached(kKanji);
  EXPECT_EQ(cell.at(4, 3), 252);
  EXPECT_EQ(cell.at(4, 4), 255);
  int lit = 0;
  for (uint8_t b : cell.bytes) lit += b != 0;
  EXPECT_EQ(lit, 2);
  EXPECT_EQ(r.glyphMask[4 * kMaskRowBytes + 9], 252);
  EXPECT_EQ(r.glyphMask[4 * kMaskRowBytes + 11], 252);
}

TEST_F(GlyphsTest, PixelsOutsideTheCellAreDropped) {
  FakeGlyph big{40, 40, -2, 30, 25, std::vector<uint8_t>(1600, 64)};  // refused: 1600 bytes
  FakeGlyph wide{30, 8, 10, 30, 25, std::vector<uint8_t>(240, 64)};   // 32 × 8 = 256 bytes, reaches past both edges
  fonts.glyphs[kKanji] = big;
  fonts.glyphs[kKanji + 1] = wide;
  init();
  prepare(kKanji);
  EXPECT_EQ(r.cache.find(kKanji), -1);
  prepare(kKanji + 1);
  const GlyphCell& cell = cached(kKanji + 1);
  // Rows from 22 − 30 + 2 = −6: only the last two land, on cell rows 0 and 1; columns stop at 31.
  EXPECT_EQ(cell.at(0, 10), 255);
  EXPECT_EQ(cell.at(1, 31), 255);
  EXPECT_EQ(cell.at(2, 10), 0);
  EXPECT_EQ(cell.at(1, 9), 0);
}

TEST_F(GlyphsTest, RebuildRendersTheImageGlyphsAndTheCommonSetsInOrder) {
  fonts.missing = {0x82A2};  // a character the font lacks gives no entry
  fonts.blank = {0x8140};    // nor does a blank one
  init();
  std::vector<uint32_t> expected = {0x819F, 0x819E};
  for (auto [first, last] : {std::pair{0x829Fu, 0x82F1u}, {0x8340u, 0x8396u}, {0x824Fu, 0x8258u}}) {
    for (uint32_t c = first; c <= last; ++c) expected.push_back(c);
  }
  for (uint32_t c : {0x8140, 0x8175, 0x8176, 0x8169, 0x816A, 0x8163, 0x8142, 0x8141, 0x8145, 0x8149, 0x8148, 0x93FA,
                     0x8177, 0x8178}) {
    expected.push_back(c);
  }
  std::erase(expected, 0x82A2u);
  std::erase(expected, 0x8140u);
  ASSERT_EQ(r.cache.count, static_cast<int>(expected.size()));
  EXPECT_EQ(std::vector<uint32_t>(r.cache.codes.begin(), r.cache.codes.begin() + r.cache.count), expected);

  const graphics::Surface picture = gaijiPicture();
  for (int k = 0; k < 2; ++k) {
    const GlyphCell& cell = r.cache.cells[k];
    int lit = 0;
    for (uint8_t b : cell.bytes) lit += b != 0;
    EXPECT_EQ(lit, 24 * 24);
    for (int row = 0; row < 24; ++row) {
      for (int col = 0; col < 24; ++col) ASSERT_EQ(cell.at(row + 2, col + 2), picture.row(row)[(24 * k + col) * 3]);
    }
  }
}

TEST_F(GlyphsTest, AShortGaijiPictureIsReadOnlyWhereItHasPixels) {
  graphics::Surface picture(30, 5);
  picture.fill(200, 0, 0);
  initGlyphs(r, fonts, GlyphSettings{}, picture);
  ASSERT_EQ(r.cache.codes[1], 0x819Eu);
  const GlyphCell& second = r.cache.cells[1];
  EXPECT_EQ(second.at(6, 7), 200);  // picture column 29, row 4
  EXPECT_EQ(second.at(6, 8), 0);
  EXPECT_EQ(second.at(7, 7), 0);
  prepare(0x819E);  // from the picture, never from the font
  EXPECT_EQ(fonts.outlineCalls, r.cache.count - 2);
}

TEST_F(GlyphsTest, ChangingTheSizeEmptiesTheCacheAndRendersAtTheNewSize) {
  init();
  prepare(kKanji);
  const int count = r.cache.count;
  const GlyphCell before = cached(kHiraganaA);
  EXPECT_EQ(before.at(4, 11), 255);  // 25-pixel em: a 12-pixel square from (3, 1)

  r.settings.fontSize = 10;
  rebuildGlyphCache(r);
  EXPECT_EQ(fonts.fonts[r.font].pixelHeight, 13);
  EXPECT_EQ(r.cache.count, count - 1);  // the kanji drawn since start is gone
  EXPECT_EQ(r.cache.find(kKanji), -1);
  const GlyphCell& after = cached(kHiraganaA);
  EXPECT_EQ(after.at(3, 6), 93);  // 13-pixel em: a 6-pixel square, here its corner
  EXPECT_EQ(after.at(4, 11), 0);
}

// The cache itself never changes once full; what it has no room for is kept behind it, least recently
// used forgotten first.
TEST_F(GlyphsTest, AFullCacheKeepsNewCharactersInTheOverflowCache) {
  init();
  for (uint32_t code = 0x8A40; r.cache.count < kGlyphCacheCapacity; ++code) prepare(code);
  EXPECT_EQ(r.cache.count, 1000);

  const int calls = fonts.outlineCalls;
  for (int i = 0; i < 3; ++i) {
    prepare(0x9A40);
    EXPECT_EQ(r.glyphMask[5 * kMaskRowBytes + 6], 255);  // drawn all the same
  }
  EXPECT_EQ(fonts.outlineCalls, calls + 1);
  EXPECT_EQ(r.cache.count, 1000);
  EXPECT_EQ(r.cache.find(0x9A40), -1);
  prepare(0x8A40);  // a cached one is not rendered again
  EXPECT_EQ(fonts.outlineCalls, calls + 1);

  // kOverflowGlyphCapacity more characters, with 0x9A40 used again half-way: the first one after it is
  // the least recently used and is rendered anew, 0x9A40 is not.
  // Two-byte codes from 0x9A41 on: trail bytes 0x40–0x7E and 0x80–0xFC, lead bytes up to 0x9F, then 0xE0.
  auto next = [](uint32_t code) {
    ++code;
    if ((code & 0xFF) == 0x7F) ++code;
    if ((code & 0xFF) > 0xFC) code = (code & 0xFF00) + 0x140;
    if ((code >> 8) == 0xA0) code = 0xE040;
    return code;
  };
  uint32_t code = 0x9A41;
  for (size_t i = 0; i < kOverflowGlyphCapacity; ++i, code = next(code)) {
    prepare(code);
    if (i == kOverflowGlyphCapacity / 2) prepare(0x9A40);
  }
  const int afterFill = fonts.outlineCalls;
  prepare(0x9A40);
  EXPECT_EQ(fonts.outlineCalls, afterFill);
  prepare(0x9A41);
  EXPECT_EQ(fonts.outlineCalls, afterFill + 1);
  EXPECT_EQ(r.glyphMask[5 * kMaskRowBytes + 6], 255);
}

TEST_F(GlyphsTest, BlankCharactersLeaveEmptyMasksAndAreNotCached) {
  fonts.blank = {0x8140};
  init();
  prepare(kHiraganaA);
  prepare(0x8140);
  EXPECT_EQ(r.glyphMask, GlyphMask{});
  EXPECT_EQ(r.shadowMask, GlyphMask{});
  EXPECT_EQ(r.cache.find(0x8140), -1);
  const int calls = fonts.outlineCalls;
  prepare(0x8140);  // known to be blank: not rendered again
  EXPECT_EQ(r.glyphMask, GlyphMask{});
  EXPECT_EQ(fonts.outlineCalls, calls);
}

TEST_F(GlyphsTest, SingleByteCharactersUseTheSameCache) {
  init();
  prepare('7');
  EXPECT_EQ(r.code, 0x37u);
  EXPECT_GE(r.cache.find(0x37), 0);
  const int calls = fonts.outlineCalls;
  prepare('7');
  EXPECT_EQ(fonts.outlineCalls, calls);
}

TEST_F(GlyphsTest, ColourIndexIsTakenModuloEight) {
  init();
  const std::pair<int, platform::TextColour> cases[] = {
      {0, {255, 255, 255}}, {9, {0, 128, 0}}, {15, {192, 192, 192}}, {10, {255, 0, 0}}, {5, {0, 0, 255}}};
  for (auto [index, c] : cases) {
    setTextColour(r, index);
    EXPECT_EQ(r.colour.red, c.red) << index;
    EXPECT_EQ(r.colour.green, c.green) << index;
    EXPECT_EQ(r.colour.blue, c.blue) << index;
    for (size_t i = 0; i < kMaskRowBytes; i += 3) {
      ASSERT_EQ(r.colourPlate[i], c.blue);
      ASSERT_EQ(r.colourPlate[i + 1], c.green);
      ASSERT_EQ(r.colourPlate[i + 2], c.red);
    }
  }
}

// One full pixel at row 2, column 5 of the cell, drawn white at (10, 20) on grey 100.
TEST_F(GlyphsTest, AntiAliasedDrawBlendsShadowThenGlyphByTheFormula) {
  fonts.glyphs[kKanji] = FakeGlyph{1, 1, 5, 22, 25, {64}};
  init();
  graphics::Surface s(64, 64);
  s.fill(100, 100, 100);
  setTextColour(r, 0);
  prepare(kKanji);
  drawPreparedChar(r, s, 10, 20);
  const auto at = [&](int x, int y) { return s.row(y)[x * 3]; };
  EXPECT_EQ(at(15, 22), 254);  // the glyph: ⌊99·0/256⌋ + ⌊255·255/256⌋ over the shadow pass's 99
  // The shadow: a quarter of 255 at the four neighbours, moved down one row and right one column.
  for (auto [x, y] : {std::pair{16, 22}, {15, 23}, {17, 23}, {16, 24}}) EXPECT_EQ(at(x, y), 74) << x << "," << y;
  EXPECT_EQ(at(16, 23), 98);  // the centre is not part of the mean
  EXPECT_EQ(at(30, 40), 98);  // both passes darken an untouched pixel: 100 → 99 → 98
  EXPECT_EQ(at(42, 20), 99);  // the shadow's column 32 lies past the glyph's block
  EXPECT_EQ(at(43, 20), 100);
  EXPECT_EQ(at(10, 55), 100);
}

TEST_F(GlyphsTest, PlainMethodDrawsTwoTextOutputsButImageGlyphsStayAntiAliased) {
  init(1);
  graphics::Surface s(64, 64);
  s.fill(255, 255, 255);
  setTextColour(r, 2);
  prepare(kHiraganaA);
  drawPreparedChar(r, s, 10, 20);
  ASSERT_EQ(fonts.textCalls.size(), 2u);
  const auto& black = fonts.textCalls[0];
  const auto& coloured = fonts.textCalls[1];
  EXPECT_EQ(std::pair(black.x, black.y), std::pair(12, 22));
  EXPECT_EQ(black.text, "\x82\xA0");
  EXPECT_EQ(black.colour.red + black.colour.green + black.colour.blue, 0);
  EXPECT_EQ(std::pair(coloured.x, coloured.y), std::pair(10, 20));
  EXPECT_EQ(coloured.text, "\x82\xA0");
  EXPECT_EQ(coloured.colour.red, 255);
  EXPECT_EQ(coloured.colour.green, 0);
  EXPECT_EQ(fonts.fonts[coloured.font].pixelHeight, 24);  // the text window's normal size, 18 points
  // Grey-level edges, as today's desktops draw ordinary text.
  EXPECT_EQ(black.smoothing, platform::TextSmoothing::Smooth);
  EXPECT_EQ(coloured.smoothing, platform::TextSmoothing::Smooth);
  graphics::Surface untouched(64, 64);
  untouched.fill(255, 255, 255);
  EXPECT_EQ(s.pixels, untouched.pixels);

  prepare(0x819F);
  drawPreparedChar(r, s, 10, 20);
  EXPECT_EQ(fonts.textCalls.size(), 2u);
  // Picture pixel (5, 0) lands on (10 + 2 + 5, 20 + 2). The shadow there is a quarter of the one lit
  // pixel among the four it averages, picture pixel (4, 0).
  const graphics::Surface picture = gaijiPicture();
  const int m = picture.row(0)[5 * 3], shadow = picture.row(0)[4 * 3] >> 2;
  const int under = (255 * (255 - shadow)) >> 8;
  EXPECT_EQ(s.row(22)[17 * 3 + 2], ((under * (255 - m)) >> 8) + ((255 * m) >> 8));  // red channel
  EXPECT_LT(s.row(46)[36 * 3], 253);  // the shadow reaches one past the picture's bottom-right corner
}

TEST_F(GlyphsTest, DrawToScreenCopiesTheCellToTheWindow) {
  init();
  graphics::Surface back(100, 80), window(100, 80);
  back.fill(50, 60, 70);
  prepare(kHiraganaA);
  drawCharToScreen(r, back, window, 20, 30);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) {
      const bool inCell = x >= 20 && x < 52 && y >= 30 && y < 65;
      const uint8_t* w = window.row(y) + x * 3;
      const uint8_t* b = back.row(y) + x * 3;
      ASSERT_EQ(std::vector<uint8_t>(w, w + 3), inCell ? std::vector<uint8_t>(b, b + 3) : std::vector<uint8_t>(3, 0))
          << x << "," << y;
    }
  }
}

TEST(GlyphBlend, EveryPathMatchesTheReferenceForEveryLength) {
  std::mt19937 rng(5);
  std::vector<uint8_t> d(200), k(200), m(200), ref(200), vec(200);
  for (graphics::BlendPath path : {graphics::BlendPath::Sse2, graphics::BlendPath::Avx2}) {
    const GlyphBlendRow kernel = glyphBlendRow(path);
    if (!kernel) continue;
    for (size_t n = 0; n <= 130; ++n) {
      for (auto* v : {&d, &k, &m}) {
        for (uint8_t& b : *v) b = static_cast<uint8_t>(rng());
      }
      m[0] = 0, m[1] = 255, d[2] = 255, k[2] = 255, m[2] = 255;
      glyphBlendRowReference(d.data(), k.data(), m.data(), n, ref.data());
      kernel(d.data(), k.data(), m.data(), n, vec.data());
      ASSERT_EQ(ref, vec) << n;
      std::vector<uint8_t> inPlace = d;
      kernel(inPlace.data(), k.data(), m.data(), n, inPlace.data());
      ASSERT_TRUE(std::equal(ref.begin(), ref.begin() + n, inPlace.begin())) << n;
    }
  }
  EXPECT_NE(activeGlyphBlendRow(), nullptr);
  const uint8_t white = 255, none = 0, full = 255;
  uint8_t out = 0;
  glyphBlendRowReference(&white, &white, &none, 1, &out);
  EXPECT_EQ(out, 254);  // not an exact alpha blend
  glyphBlendRowReference(&none, &white, &full, 1, &out);
  EXPECT_EQ(out, 254);
}

TEST_F(GlyphsTest, BothKernelsDrawTheSameBytesAlsoWhenClipped) {
  init();
  graphics::Surface a(120, 90);
  std::mt19937 rng(9);
  for (uint8_t& b : a.pixels) b = static_cast<uint8_t>(rng());
  graphics::Surface b = a;
  for (auto [x, y] : {std::pair{-7, -3}, {100, 70}, {30, 20}, {-40, 10}, {10, 95}}) {
    prepare(kHiraganaA + static_cast<uint32_t>(x & 3));
    r.blendRow = glyphBlendRowReference;
    drawPreparedChar(r, a, x, y);
    r.blendRow = activeGlyphBlendRow();
    drawPreparedChar(r, b, x, y);
  }
  EXPECT_EQ(a.pixels, b.pixels);
}

}  // namespace
}  // namespace tavrin::text

namespace tavrin::text {
namespace {

// A 4 × 2 block of a colour-over-mask picture at column 3, put partly off the surface's top-left corner.
TEST(GlyphBlend, ColourOverMaskBlocksClipAndTakeTheirOwnColumns) {
  graphics::Surface picture(8, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) std::fill_n(picture.row(y) + x * 3, 3, y < 2 ? 10 * x + y : 128);
  }
  graphics::Surface dest(5, 5);
  dest.fill(100, 100, 100);
  blendColourOverMask(dest, -1, -1, picture, 3, 4, 2);
  auto expect = [](int colour) { return ((100 * 127) >> 8) + ((colour * 128) >> 8); };
  EXPECT_EQ(dest.row(0)[0], expect(10 * 4 + 1));  // picture column 4, row 1
  EXPECT_EQ(dest.row(0)[2 * 3], expect(10 * 6 + 1));
  EXPECT_EQ(dest.row(0)[3 * 3], 100);  // past the block's width
  EXPECT_EQ(dest.row(1)[0], 100);      // past its rows
}

}  // namespace
}  // namespace tavrin::text
