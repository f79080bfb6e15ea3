#pragma once
// Fonts as the engine sees them: faces asked for by the names games and players use, glyph coverage
// bitmaps for the anti-aliased glyph renderer, and the platform's ordinary text output. The engine
// includes this header; the implementation behind it (the only code that touches the font libraries)
// lives in platform/fonts/.
//
// Units: a font "size" is in points at 96 dpi, a font "height" is in pixels, and both measure the em.
// Size 19 is a 25-pixel em. Everything here takes heights; callers holding a size convert it with
// pointsToPixels.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/surface.h"
#include "base/encoding.h"

namespace tavrin::platform {

// Points at 96 dpi to pixels, rounded to the nearest pixel (19 → 25, 18 → 24, 10 → 13).
constexpr int pointsToPixels(int points) { return (points * 96 + 36) / 72; }

using FontId = int;
inline constexpr FontId kNoFont = -1;

struct FontMetrics {
  int pixelHeight = 0;  // the em
  int ascent = 0;       // pixels from the top of the character cell to the baseline
  int descent = 0;      // pixels from the baseline to the bottom of the cell
};

// One character's coverage bitmap. Levels run from 0 (empty) to 64 (full). Rows are `pitch` bytes
// apart, the black-box width rounded up to a multiple of four, as the classic 8-bit outline bitmaps lay
// them out; the bytes past the black box are 0.
struct GlyphOutline {
  int blackBoxX = 0;
  int blackBoxY = 0;
  int originX = 0;  // left edge of the black box, from the pen position
  int originY = 0;  // top edge of the black box, above the baseline (up is positive)
  int advance = 0;  // pen movement to the next character
  int ascent = 0;   // the font's ascent
  int pitch = 0;
  std::span<const uint8_t> levels;  // blackBoxY rows of pitch bytes

  // The size of the padded bitmap: 0 for a blank character such as a space.
  size_t byteSize() const { return static_cast<size_t>(pitch) * static_cast<size_t>(blackBoxY); }
};

struct TextColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

enum class TextSmoothing {
  Aliased,  // whole pixels only, the classic look of ordinary window text
  Smooth,   // anti-aliased edges blended over the surface
};

class FontService {
 public:
  virtual ~FontService() = default;

  // A font of the face named `faceName` (UTF-8, for example "ＭＳ ゴシック" or a name the player chose)
  // with an em of `pixelHeight` pixels. An unknown face, or one that cannot show Japanese, falls back to
  // an installed Japanese face. The same request gives the same id; ids stay valid for the service's
  // life. kNoFont only when no font at all is installed.
  virtual FontId openFont(std::string_view faceName, int pixelHeight, bool bold) = 0;
  // Every family name of the installed outline faces (UTF-8), each face under each of its names (a
  // Japanese face is listed under its Japanese name too).
  virtual std::vector<std::string> installedFamilies() = 0;
  // The family the request was matched to (UTF-8), empty for kNoFont.
  virtual std::string familyName(FontId font) const = 0;
  virtual FontMetrics metrics(FontId font) = 0;

  // The coverage bitmap of one character given as its Shift-JIS code: one byte, or lead byte × 256 +
  // trail byte. False when the code is no character or the font has no glyph for it. `out.levels`
  // stays valid until the next call on this service.
  virtual bool glyphOutline(FontId font, uint32_t code, GlyphOutline& out) = 0;

  // Draws `text` (Shift-JIS or GBK bytes) with the top-left corner of its character cells at (x, y),
  // transparent background, clipped to `surface`. A lead byte at the very end is ignored.
  virtual void drawText(graphics::Surface& surface, int x, int y, std::string_view text, text::CodePage codePage,
                        FontId font, TextColour colour, TextSmoothing smoothing = TextSmoothing::Aliased) = 0;
  // The width drawText would advance over `text`.
  virtual int textWidth(FontId font, std::string_view text, text::CodePage codePage,
                        TextSmoothing smoothing = TextSmoothing::Aliased) = 0;
};

}  // namespace tavrin::platform
