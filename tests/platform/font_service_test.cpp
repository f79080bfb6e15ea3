#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/fonts/face_matcher.h"
#include "platform/fonts/freetype_font_service.h"

namespace tavrin::platform {
namespace {

constexpr uint32_t kHiraganaA = 0x82A0;  // あ

class FontServiceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { service = createFontService().release(); }
  static void TearDownTestSuite() { delete service; }
  static FontService* service;
};
FontService* FontServiceTest::service = nullptr;

TEST(FontUnits, PointsAreMeasuredAt96Dpi) {
  const std::pair<int, int> cases[] = {{19, 25}, {18, 24}, {10, 13}, {22, 29}, {30, 40}, {28, 37}};
  for (auto [points, pixels] : cases) EXPECT_EQ(pointsToPixels(points), pixels) << points;
}

TEST(FontUnits, FaceKeysFoldWidthCaseAndSpaces) {
  const std::pair<std::string, std::string> cases[] = {
      {"ＭＳ ゴシック", "msゴシック"}, {"ＭＳ Ｐゴシック", "mspゴシック"}, {"MS PGothic", "mspgothic"},
      {"FixedSys", "fixedsys"},       {"IPA　明朝", "ipa明朝"}};
  for (const auto& [name, key] : cases) EXPECT_EQ(faceKey(name), key) << name;
}

TEST_F(FontServiceTest, DesignFaceNamesFindJapaneseFaces) {
  const std::pair<std::string, std::string> cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},
      {"FixedSys", "IPAGothic"},     {"IPAMincho", "IPAMincho"},       {"No Such Face 123", ""},
      {"", ""},
  };
  for (const auto& [name, family] : cases) {
    const FontId font = service->openFont(name, 25, false);
    ASSERT_NE(font, kNoFont) << name;
    if (!family.empty()) {
      EXPECT_EQ(service->familyName(font), family) << name;
    }
    GlyphOutline g;
    EXPECT_TRUE(service->glyphOutline(font, kHiraganaA, g)) << name << " → " << service->familyName(font);
    EXPECT_TRUE(service->glyphOutline(font, 0x93FA, g)) << name;  // 日
  }
}

TEST_F(FontServiceTest, HiraganaAtSize19HasAPlausibleBox) {
  const FontId font = service->openFont("ＭＳ ゴシック", pointsToPixels(19), false);
  const FontMetrics m = service->metrics(font);
  EXPECT_EQ(m.pixelHeight, 25);
  EXPECT_GE(m.ascent, 19);
  EXPECT_LE(m.ascent + m.descent, 32);
  GlyphOutline g;
  ASSERT_TRUE(service->glyphOutline(font, kHiraganaA, g));
  EXPECT_EQ(g.ascent, m.ascent);
  EXPECT_GE(g.blackBoxX, 16);
  EXPECT_LE(g.blackBoxX, 25);
  EXPECT_GE(g.blackBoxY, 16);
  EXPECT_LE(g.blackBoxY, 25);
  EXPECT_GE(g.originX, 0);
  EXPECT_LE(g.originX + g.blackBoxX, 25);
  EXPECT_LE(g.originY, m.ascent);                      // below the top of the cell
  EXPECT_GE(g.originY - g.blackBoxY, -m.descent);      // above its bottom
  EXPECT_EQ(g.advance, 25);                            // full width in a fixed-pitch face
  EXPECT_EQ(g.pitch % 4, 0);
  ASSERT_EQ(g.levels.size(), g.byteSize());
  EXPECT_LT(g.byteSize(), 1120u);
  EXPECT_EQ(*std::max_element(g.levels.begin(), g.levels.end()), 64);
  for (int y = 0; y < g.blackBoxY; ++y) {
    for (int x = g.blackBoxX; x < g.pitch; ++x) ASSERT_EQ(g.levels[y * g.pitch + x], 0);
  }
}

TEST_F(FontServiceTest, BlankMissingAndInvalidCodes) {
  const FontId font = service->openFont("ＭＳ ゴシック", 25, false);
  GlyphOutline g;
  ASSERT_TRUE(service->glyphOutline(font, 0x8140, g));  // the ideographic space: a glyph with no pixels
  EXPECT_EQ(g.byteSize(), 0u);
  EXPECT_FALSE(service->glyphOutline(font, 0x837F, g));  // not a Shift-JIS character
  EXPECT_FALSE(service->glyphOutline(font, 0xFFFF, g));
  EXPECT_FALSE(service->glyphOutline(font, 0x12345, g));
  EXPECT_FALSE(service->glyphOutline(kNoFont, kHiraganaA, g));
  EXPECT_TRUE(service->glyphOutline(font, '7', g));  // single bytes are characters too
  EXPECT_GT(g.byteSize(), 0u);
}

TEST_F(FontServiceTest, SameRequestSameFontAndBoldIsHeavier) {
  const FontId regular = service->openFont("ＭＳ 明朝", 25, false);
  EXPECT_EQ(service->openFont("ＭＳ 明朝", 25, false), regular);
  const FontId bold = service->openFont("ＭＳ 明朝", 25, true);
  EXPECT_NE(bold, regular);
  const auto ink = [&](FontId f) {
    GlyphOutline g;
    EXPECT_TRUE(service->glyphOutline(f, 0x93FA, g));
    int sum = 0;
    for (uint8_t v : g.levels) sum += v;
    return sum;
  };
  EXPECT_GT(ink(bold), ink(regular) * 11 / 10);
}

// Changed pixels of `after` against a background of blue 30, green 20, red 10; their bounding box in `box`.
int changedPixels(const graphics::Surface& after, int box[4]) {
  int n = 0;
  box[0] = box[1] = 1 << 20, box[2] = box[3] = -1;
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      const uint8_t* p = after.row(y) + x * 3;
      if (p[0] == 30 && p[1] == 20 && p[2] == 10) continue;
      ++n;
      box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    }
  }
  return n;
}

TEST_F(FontServiceTest, DrawTextStaysInsideItsCellsWithTransparentBackground) {
  const FontId font = service->openFont("ＭＳ ゴシック", 24, false);
  const std::string text = "\x82\xA0\x82\xA2\x82\xA4";  // あいう
  const int width = service->textWidth(font, text, text::CodePage::ShiftJis);
  EXPECT_EQ(width, 3 * 24);
  EXPECT_EQ(service->textWidth(font, text + "\x82", text::CodePage::ShiftJis), width);  // a lone lead byte
  const FontMetrics m = service->metrics(font);
  for (TextSmoothing smoothing : {TextSmoothing::Aliased, TextSmoothing::Smooth}) {
    graphics::Surface s(120, 50);
    s.fill(30, 20, 10);
    service->drawText(s, 5, 7, text, text::CodePage::ShiftJis, font, {255, 0, 0}, smoothing);
    int box[4];
    EXPECT_GT(changedPixels(s, box), 100);
    EXPECT_GE(box[0], 5);
    EXPECT_LT(box[2], 5 + width);
    EXPECT_GE(box[1], 7);
    EXPECT_LT(box[3], 7 + m.ascent + m.descent);
    bool blended = false;
    for (size_t i = 0; i < s.pixels.size(); i += 3) {
      const bool red = s.pixels[i] == 0 && s.pixels[i + 1] == 0 && s.pixels[i + 2] == 255;
      const bool background = s.pixels[i] == 30 && s.pixels[i + 1] == 20 && s.pixels[i + 2] == 10;
      blended |= !red && !background;
    }
    EXPECT_EQ(blended, smoothing == TextSmoothing::Smooth);
  }
}

// Simplified Chinese is missing from the Japanese faces; another installed face supplies it rather
// than the empty box of a missing character.
TEST_F(FontServiceTest, CharactersTheFaceLacksComeFromAnotherFace) {
  const FontId font = service->openFont("ＭＳ ゴシック", 24, false);
  const auto draw = [&](std::string_view text, text::CodePage codePage) {
    graphics::Surface s(30, 30);
    service->drawText(s, 0, 0, text, codePage, font, {255, 255, 255});
    return s.pixels;
  };
  const auto missing = draw("@", text::CodePage::ShiftJis);  // no character at this code
  const auto ren = draw("ÈÏ", text::CodePage::Gbk);           // 认
  EXPECT_NE(ren, missing);
  EXPECT_NE(ren, graphics::Surface(30, 30).pixels);
  GlyphOutline g;
  EXPECT_FALSE(service->glyphOutline(font, 0x8540, g));
}

TEST_F(FontServiceTest, DrawsGbkTextAndClipsAtTheEdges) {
  const FontId font = service->openFont("ＭＳ ゴシック", 24, false);
  const std::string gbk = "\xC8\xB7\xC8\xCF";  // 确认
  graphics::Surface s(40, 20);
  s.fill(30, 20, 10);
  service->drawText(s, -10, -5, gbk, text::CodePage::Gbk, font, {255, 255, 255});
  service->drawText(s, 30, 12, gbk, text::CodePage::Gbk, font, {255, 255, 255});
  int box[4];
  EXPECT_GT(changedPixels(s, box), 20);
  EXPECT_EQ(service->textWidth(font, gbk, text::CodePage::Gbk), 48);
}

}  // namespace
}  // namespace tavrin::platform
