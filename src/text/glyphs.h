#pragma once
// The glyph renderer: one Shift-JIS character to pixels on a 24-bit surface. The anti-aliased method
// turns the font's coverage bitmap into a 32 × 35 cell (cached), and blends a soft drop shadow and then
// the glyph onto the surface; the plain method draws the character twice with the platform's ordinary
// text output (black, offset by two pixels, then coloured). The two image glyphs 0x819F and 0x819E come
// from the system picture `sys_gaiji` and always take the anti-aliased method.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/surface.h"
#include "platform/font_service.h"
#include "text/glyph_blend.h"
#include "text/lru_cache.h"

namespace tavrin::text {

inline constexpr int kGlyphCellWidth = 32;
inline constexpr int kGlyphCellHeight = 35;
inline constexpr size_t kGlyphCellBytes = kGlyphCellWidth * kGlyphCellHeight;  // 1120
inline constexpr size_t kMaskRowBytes = kGlyphCellWidth * 3;                    // 96
inline constexpr int kGlyphCacheCapacity = 1000;
inline constexpr size_t kOverflowGlyphCapacity = 2048;
// The image glyphs, cut from `sys_gaiji` at x = 0 and x = 24.
inline constexpr std::array<uint32_t, 2> kImageGlyphCodes = {0x819F, 0x819E};
inline constexpr int kImageGlyphSize = 24;

// A coverage bitmap: 0 transparent, 255 full; row r, column c at bytes[r * 32 + c].
struct GlyphCell {
  std::array<uint8_t, kGlyphCellBytes> bytes{};

  uint8_t& at(int row, int col) { return bytes[static_cast<size_t>(row) * kGlyphCellWidth + col]; }
  uint8_t at(int row, int col) const { return bytes[static_cast<size_t>(row) * kGlyphCellWidth + col]; }
};

// Never evicted: once full, further characters are rendered each time they are drawn.
struct GlyphCache {
  std::vector<uint32_t> codes = std::vector<uint32_t>(kGlyphCacheCapacity);
  std::vector<GlyphCell> cells = reservedCells();  // the first `count`; room for the rest is kept untouched
  int count = 0;

  // Index of `code` among the first `count` entries, or -1.
  int find(uint32_t code) const;
  // False, storing nothing, when the cache is full.
  bool append(uint32_t code, const GlyphCell& cell);
  void clear();

 private:
  static std::vector<GlyphCell> reservedCells() {
    std::vector<GlyphCell> cells;
    cells.reserve(kGlyphCacheCapacity);
    return cells;
  }
};

// Behind the cache: characters it has no room for, and characters that draw blank, kept as rendered
// (least recently used forgotten first). Nothing drawn can tell it is there.
struct OverflowGlyph {
  bool blank = false;
  GlyphCell cell;
};

// The settings the renderer reads (the configuration dialog changes them, then rebuilds the cache).
struct GlyphSettings {
  std::string fontName = "ＭＳ ゴシック";  // FontName, UTF-8
  int fontSize = 19;                       // FONTSIZE, points: the anti-aliased glyphs' size
  bool bold = false;                       // FONTBOLD
  int fontAa = 1;                          // FONTAA: 0 the anti-aliased method, anything else the plain one
};

// Text colour table, selected by colour index & 7.
inline constexpr std::array<platform::TextColour, 8> kTextColours = {{
    {255, 255, 255}, {0, 128, 0}, {255, 0, 0}, {128, 0, 128},
    {255, 255, 0}, {0, 0, 255}, {0, 255, 255}, {192, 192, 192},
}};

// A 32 × 35 mask with each byte repeated into blue, green and red: rows of 96 bytes.
using GlyphMask = std::array<uint8_t, kMaskRowBytes * kGlyphCellHeight>;

struct GlyphRenderer {
  platform::FontService* fonts = nullptr;
  GlyphSettings settings;
  graphics::Surface gaijiImage;  // the system picture `sys_gaiji`
  platform::FontId font = platform::kNoFont;       // FONTSIZE, for the coverage cells
  platform::FontId plainFont = platform::kNoFont;  // the size the text window chose, for the plain method
  int plainSize = 18;                              // points
  GlyphCache cache;
  LruCache<uint32_t, OverflowGlyph> overflow{kOverflowGlyphCapacity};
  GlyphCell work;  // a cell rendered on a cache miss

  GlyphMask glyphMask{};
  GlyphMask shadowMask{};
  std::array<uint8_t, kMaskRowBytes> blackPlate{};
  std::array<uint8_t, kMaskRowBytes> colourPlate{};
  // A cell-sized surface for whole-window redraws, which compose one character over the background here.
  graphics::Surface scratchCell{kGlyphCellWidth, kGlyphCellHeight};

  platform::TextColour colour = kTextColours[0];
  std::optional<platform::TextColour> plateColour;  // the colour last used for the colour plate

  // The prepared character.
  uint32_t code = 0;
  bool isGaiji = false;
  std::array<char, 3> plainBytes{};  // one or two bytes, NUL-ended

  GlyphBlendRow blendRow = activeGlyphBlendRow();
};

// code = first × 256 + second when the first byte is a lead byte (and a second follows), else the first
// byte; 0 for no bytes.
uint32_t charCode(std::span<const uint8_t> bytes);
// A coverage level 0..64 as a cell byte: 0 stays 0, otherwise 3·t + 90 limited to 255.
constexpr uint8_t glyphLevel(int t) { return static_cast<uint8_t>(t <= 0 ? 0 : 3 * t + 90 > 255 ? 255 : 3 * t + 90); }

// Once at start-up, after the settings are read and the system pictures loaded: opens the fonts, fills
// the cache and selects colour 0. `sysGaiji` is copied; an empty or short picture gives blank image glyphs.
void initGlyphs(GlyphRenderer& r, platform::FontService& fonts, const GlyphSettings& settings,
                const graphics::Surface& sysGaiji);
// Empties the cache and renders the image glyphs and the common characters (kana, full-width digits,
// usual punctuation) at r.settings' face, size and weight. Call after changing r.settings.
void rebuildGlyphCache(GlyphRenderer& r);
// Takes new settings (the player changed the face, size, weight or method): the cache is rebuilt and the
// plain method's font opened again at its size.
void applyGlyphSettings(GlyphRenderer& r, const GlyphSettings& settings);
// The size (points) of the plain method's text font; the text window chooses it (normal, large, novel).
void setPlainTextSize(GlyphRenderer& r, int points);

// Selects colour index & 7 and refills the colour plate when that colour is new to it.
void setTextColour(GlyphRenderer& r, int index);
// Takes one character (one byte, or two when the first is a lead byte) and renders it into the masks
// (anti-aliased method or image glyph) or keeps its bytes (plain method).
void prepareChar(GlyphRenderer& r, std::span<const uint8_t> bytes);
// Draws the prepared character with its cell's top-left corner at (x, y), clipped to `surface`.
void drawPreparedChar(GlyphRenderer& r, graphics::Surface& surface, int x, int y);
// The plain method's drawing of the prepared character (grey-level edges, black at (+2, +2), then the
// colour): the one place it draws.
void drawPlainChar(GlyphRenderer& r, graphics::Surface& surface, int x, int y);
// drawPreparedChar on the back surface, then the 32 × 35 rectangle at (x, y) copied to the window.
void drawCharToScreen(GlyphRenderer& r, graphics::Surface& back, graphics::Surface& window, int x, int y);

}  // namespace tavrin::text
