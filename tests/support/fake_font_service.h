#pragma once
// A font service with hand-made coverage bitmaps, for tests where exact bytes matter. Every code has a
// glyph unless it is listed as missing or blank; text output is recorded instead of drawn.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/font_service.h"

namespace tavrin::fixtures {

struct FakeGlyph {
  int blackBoxX = 0, blackBoxY = 0;
  int originX = 0, originY = 0;
  int advance = 0;
  std::vector<uint8_t> levels;  // blackBoxY rows of blackBoxX levels, unpadded
};

struct FakeTextCall {
  int x = 0, y = 0;
  std::string text;
  platform::FontId font = platform::kNoFont;
  platform::TextColour colour;
  platform::TextSmoothing smoothing = platform::TextSmoothing::Aliased;
};

class FakeFontService final : public platform::FontService {
 public:
  int ascent = 22;
  std::map<uint32_t, FakeGlyph> glyphs;  // overrides the generated glyph of a code
  std::set<uint32_t> missing;            // the font has no glyph: glyphOutline fails
  std::set<uint32_t> blank;              // a glyph with an empty bitmap (a space)
  int outlineCalls = 0;
  std::vector<FakeTextCall> textCalls;
  struct Request {
    std::string face;
    int pixelHeight = 0;
    bool bold = false;
  };
  std::vector<Request> fonts;  // by FontId

  // The generated glyph of `code` at `pixelHeight`: a pixelHeight/2 × pixelHeight/2 square of level 64
  // with a one-level border whose top-left corner sits at (1, ascent − 1), its code's low byte in the
  // square's first level so that different codes give different cells.
  static FakeGlyph generatedGlyph(uint32_t code, int pixelHeight, int ascent);

  std::vector<std::string> families;  // what installedFamilies reports

  std::vector<std::string> installedFamilies() override { return families; }
  platform::FontId openFont(std::string_view faceName, int pixelHeight, bool bold) override;
  std::string familyName(platform::FontId font) const override;
  platform::FontMetrics metrics(platform::FontId font) override;
  bool glyphOutline(platform::FontId font, uint32_t code, platform::GlyphOutline& out) override;
  void drawText(graphics::Surface& surface, int x, int y, std::string_view text, text::CodePage codePage,
                platform::FontId font, platform::TextColour colour, platform::TextSmoothing smoothing) override;
  int textWidth(platform::FontId font, std::string_view text, text::CodePage codePage,
                platform::TextSmoothing smoothing) override;

 private:
  std::vector<uint8_t> padded_;
};

}  // namespace tavrin::fixtures
