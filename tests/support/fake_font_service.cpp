/*
 * Implements a font service for tests that records text calls instead of rendering them. openFont
 * hands out ids as indexes into `fonts` and returns the existing id for a repeated request.
 * familyName, metrics, textWidth and glyphOutline look the id up there and fall back to empty,
 * zero or failure for an unknown id. glyphOutline takes a glyph from `glyphs` or generates one,
 * then copies its rows into the padded buffer it returns.
 */
#include "support/fake_font_service.h"

#include <algorithm>

namespace tavrin::fixtures {

FakeGlyph FakeFontService::generatedGlyph(uint32_t code, int pixelHeight, int ascent) {
  FakeGlyph g;
  // At least 3, so the border leaves an interior. pixelHeight 24 gives side 12, and 4 still gives
  // 3.
  const int side = std::max(3, pixelHeight / 2);
  g.blackBoxX = g.blackBoxY = side;
  g.originX = 1;
  g.originY = ascent - 1;
  g.advance = pixelHeight;
  g.levels.assign(static_cast<size_t>(side) * side, 64);
  for (int i = 0; i < side; ++i) {
    // Top and bottom rows, then left and right columns, are set to level 1, leaving 64 inside.
    g.levels[i] = g.levels[static_cast<size_t>(side - 1) * side + i] = 1;
    g.levels[static_cast<size_t>(i) * side] = g.levels[static_cast<size_t>(i) * side + side - 1] = 1;
  }
  // Index side + 1 is row 1, column 1, the first interior level. Masking with 0x3F keeps six bits
  // of the code.
  g.levels[static_cast<size_t>(side) + 1] = static_cast<uint8_t>(code & 0x3F);
  return g;
}

platform::FontId FakeFontService::openFont(std::string_view faceName, int pixelHeight, bool bold) {
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i].face == faceName && fonts[i].pixelHeight == pixelHeight && fonts[i].bold == bold) {
      return static_cast<platform::FontId>(i);
    }
  }
  fonts.push_back({std::string(faceName), pixelHeight, bold});
  return static_cast<platform::FontId>(fonts.size() - 1);
}

std::string FakeFontService::familyName(platform::FontId font) const {
  return font >= 0 && static_cast<size_t>(font) < fonts.size() ? "Fake " + fonts[font].face : "";
}

platform::FontMetrics FakeFontService::metrics(platform::FontId font) {
  const int height = font >= 0 && static_cast<size_t>(font) < fonts.size() ? fonts[font].pixelHeight : 0;
  // Descent is height minus the service-wide ascent, so an unknown font (height 0) gives −ascent.
  return {height, ascent, height - ascent};
}

bool FakeFontService::glyphOutline(platform::FontId font, uint32_t code, platform::GlyphOutline& out) {
  ++outlineCalls;
  // Cleared first so that every failing return leaves a zeroed outline.
  out = {};
  if (font < 0 || static_cast<size_t>(font) >= fonts.size() || missing.count(code)) return false;
  out.ascent = ascent;
  // A blank glyph succeeds with only the ascent set: zero size and no levels.
  if (blank.count(code)) return true;
  const auto it = glyphs.find(code);
  const FakeGlyph g = it != glyphs.end() ? it->second : generatedGlyph(code, fonts[font].pixelHeight, ascent);
  out.blackBoxX = g.blackBoxX;
  out.blackBoxY = g.blackBoxY;
  out.originX = g.originX;
  out.originY = g.originY;
  out.advance = g.advance;
  // Rows are padded to a multiple of 4 bytes, so width 12 stays 12 and width 13 becomes 16. The
  // padding bytes stay 0.
  out.pitch = (g.blackBoxX + 3) & ~3;
  padded_.assign(out.byteSize(), 0);
  for (int r = 0; r < g.blackBoxY; ++r) {
    std::copy_n(g.levels.begin() + static_cast<ptrdiff_t>(r) * g.blackBoxX, g.blackBoxX,
                padded_.begin() + static_cast<ptrdiff_t>(r) * out.pitch);
  }
  out.levels = padded_;
  return true;
}

void FakeFontService::drawText(graphics::Surface&, int x, int y, std::string_view text, text::CodePage,
                               platform::FontId font, platform::TextColour colour,
                               platform::TextSmoothing smoothing) {
  textCalls.push_back({x, y, std::string(text), font, colour, smoothing});
}

int FakeFontService::textWidth(platform::FontId font, std::string_view text, text::CodePage,
                               platform::TextSmoothing) {
  const int height = font >= 0 && static_cast<size_t>(font) < fonts.size() ? fonts[font].pixelHeight : 0;
  // Half the pixel height per byte, so a two-byte character is as wide as the font is tall.
  return static_cast<int>(text.size()) * height / 2;
}

}  // namespace tavrin::fixtures
