#include "text/glyphs.h"

#include <algorithm>
#include <cstring>

#include "base/encoding.h"

namespace tavrin::text {
namespace {

// Coverage bitmaps of this size or more are refused, like those that fail: the character draws blank.
constexpr size_t kMaxGlyphBitmapBytes = kGlyphCellBytes;

struct CodeRange {
  uint32_t first, last;  // inclusive
};

// Rendered into the cache at every rebuild, in this order: hiragana, katakana, full-width digits.
constexpr CodeRange kPrerenderedRanges[] = {{0x829F, 0x82F1}, {0x8340, 0x8396}, {0x824F, 0x8258}};
// Then the usual punctuation: ideographic space, 「 」 （ ） … 。 、 ・ ！ ？ 日 『 』.
constexpr uint32_t kPrerenderedPunctuation[] = {0x8140, 0x8175, 0x8176, 0x8169, 0x816A, 0x8163, 0x8142,
                                                0x8141, 0x8145, 0x8149, 0x8148, 0x93FA, 0x8177, 0x8178};

bool isImageGlyph(uint32_t code) { return code == kImageGlyphCodes[0] || code == kImageGlyphCodes[1]; }

// Cell k of `sys_gaiji`: the blue bytes of its 24 × 24 square at x = 24·k, placed at (2, 2) of the cell.
GlyphCell imageGlyphCell(const graphics::Surface& image, int k) {
  GlyphCell cell;
  const int rows = std::min(kImageGlyphSize, image.height);
  const int cols = std::clamp(image.width - kImageGlyphSize * k, 0, kImageGlyphSize);
  for (int r = 0; r < rows; ++r) {
    const uint8_t* src = image.row(r) + static_cast<size_t>(kImageGlyphSize * k) * 3;
    for (int c = 0; c < cols; ++c) cell.at(r + 2, c + 2) = src[c * 3];
  }
  return cell;
}

// The font's coverage bitmap as a cell: level rows laid from row ascent − originY + 2 and column
// originX, pixels outside the cell dropped. False when the character draws blank.
bool rasterise(GlyphRenderer& r, uint32_t code, GlyphCell& cell) {
  platform::GlyphOutline g;
  if (!r.fonts || !r.fonts->glyphOutline(r.font, code, g)) return false;
  const size_t size = g.byteSize();
  if (size == 0 || size >= kMaxGlyphBitmapBytes || g.levels.size() < size || g.pitch < g.blackBoxX) return false;
  cell.bytes.fill(0);
  const int yoff = g.ascent - g.originY + 2;
  for (int row = 0; row < g.blackBoxY; ++row) {
    const int y = row + yoff;
    if (y < 0 || y >= kGlyphCellHeight) continue;
    const uint8_t* levels = g.levels.data() + static_cast<size_t>(row) * g.pitch;
    for (int c = 0; c < g.blackBoxX; ++c) {
      const int x = g.originX + c;
      if (x >= 0 && x < kGlyphCellWidth) cell.at(y, x) = glyphLevel(levels[c]);
    }
  }
  return true;
}

// The cached cell of `code`, or a freshly rendered one (cached while there is room, else kept in the
// overflow cache); nullptr: blank.
const GlyphCell* findOrRender(GlyphRenderer& r, uint32_t code) {
  const int index = r.cache.find(code);
  if (index >= 0) return &r.cache.cells[index];
  if (const OverflowGlyph* kept = r.overflow.find(code)) return kept->blank ? nullptr : &kept->cell;
  if (!rasterise(r, code, r.work)) {
    r.overflow.insert(code, {true, {}});
    return nullptr;
  }
  if (r.cache.append(code, r.work)) return &r.work;
  return &r.overflow.insert(code, {false, r.work}).cell;
}

void spreadIntoMask(const GlyphCell& cell, GlyphMask& mask) {
  for (size_t i = 0; i < kGlyphCellBytes; ++i) std::memset(mask.data() + i * 3, cell.bytes[i], 3);
}

// Each shadow pixel is the mean, rounded down, of the four neighbours of the cell pixel one row up,
// so the shadow is a blurred copy moved down one row (the draw moves it right one column).
void buildShadowMask(const GlyphCell& cell, GlyphMask& shadow) {
  for (int i = 1; i <= kGlyphCellHeight - 2; ++i) {
    for (int j = 1; j <= kGlyphCellWidth - 2; ++j) {
      const int sum = cell.at(i - 1, j) + cell.at(i, j - 1) + cell.at(i, j + 1) + cell.at(i + 1, j);
      std::memset(shadow.data() + static_cast<size_t>(i + 1) * kMaskRowBytes + j * 3, sum >> 2, 3);
    }
  }
}

void renderIntoMasks(GlyphRenderer& r, uint32_t code) {
  r.glyphMask.fill(0);
  r.shadowMask.fill(0);
  const GlyphCell* cell = findOrRender(r, code);
  if (!cell) return;
  spreadIntoMask(*cell, r.glyphMask);
  buildShadowMask(*cell, r.shadowMask);
}

// Blends the 35 mask rows onto `surface` with the cell's top-left corner at (x, y), towards the colour
// row `plate`, over the part of the cell that lies on the surface.
void blendCell(GlyphRenderer& r, graphics::Surface& surface, int x, int y, const GlyphMask& mask,
               const std::array<uint8_t, kMaskRowBytes>& plate) {
  const int left = std::max(x, 0), right = std::min(x + kGlyphCellWidth, surface.width);
  if (left >= right) return;
  const size_t skip = static_cast<size_t>(left - x) * 3, n = static_cast<size_t>(right - left) * 3;
  for (int i = std::max(0, -y); i < kGlyphCellHeight && y + i < surface.height; ++i) {
    uint8_t* dest = surface.row(y + i) + static_cast<size_t>(left) * 3;
    r.blendRow(dest, plate.data() + skip, mask.data() + static_cast<size_t>(i) * kMaskRowBytes + skip, n, dest);
  }
}

void copyCell(graphics::Surface& window, const graphics::Surface& back, int x, int y) {
  const int left = std::max(x, 0);
  const int right = std::min({x + kGlyphCellWidth, back.width, window.width});
  const int bottom = std::min({y + kGlyphCellHeight, back.height, window.height});
  if (left >= right) return;
  for (int row = std::max(y, 0); row < bottom; ++row) {
    std::memcpy(window.row(row) + left * 3, back.row(row) + left * 3, static_cast<size_t>(right - left) * 3);
  }
}

void openFonts(GlyphRenderer& r) {
  if (!r.fonts) return;
  r.font = r.fonts->openFont(r.settings.fontName, platform::pointsToPixels(r.settings.fontSize), r.settings.bold);
  r.plainFont = r.fonts->openFont(r.settings.fontName, platform::pointsToPixels(r.plainSize), r.settings.bold);
}

void cacheCode(GlyphRenderer& r, uint32_t code) {
  if (rasterise(r, code, r.work)) r.cache.append(code, r.work);
}

}  // namespace

int GlyphCache::find(uint32_t code) const {
  const auto end = codes.begin() + count;
  const auto it = std::find(codes.begin(), end, code);
  return it == end ? -1 : static_cast<int>(it - codes.begin());
}

bool GlyphCache::append(uint32_t code, const GlyphCell& cell) {
  if (count >= kGlyphCacheCapacity) return false;
  codes[count] = code;
  cells.resize(static_cast<size_t>(count));
  cells.push_back(cell);
  ++count;
  return true;
}

void GlyphCache::clear() {
  count = 0;
  cells.clear();
}

uint32_t charCode(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 0;
  if (bytes.size() >= 2 && isShiftJisLeadByte(bytes[0])) return uint32_t{bytes[0]} << 8 | bytes[1];
  return bytes[0];
}

void initGlyphs(GlyphRenderer& r, platform::FontService& fonts, const GlyphSettings& settings,
                const graphics::Surface& sysGaiji) {
  r.fonts = &fonts;
  r.settings = settings;
  r.gaijiImage = sysGaiji;
  r.blackPlate.fill(0);
  rebuildGlyphCache(r);
  // Two selections, so that the colour plate is filled whatever colour it started with.
  setTextColour(r, 1);
  setTextColour(r, 0);
}

void rebuildGlyphCache(GlyphRenderer& r) {
  openFonts(r);
  r.cache.clear();
  r.overflow.clear();
  for (int k = 0; k < 2; ++k) r.cache.append(kImageGlyphCodes[k], imageGlyphCell(r.gaijiImage, k));
  for (const CodeRange& range : kPrerenderedRanges) {
    for (uint32_t code = range.first; code <= range.last; ++code) cacheCode(r, code);
  }
  for (uint32_t code : kPrerenderedPunctuation) cacheCode(r, code);
}

void applyGlyphSettings(GlyphRenderer& r, const GlyphSettings& settings) {
  r.settings = settings;
  rebuildGlyphCache(r);
  r.plainFont = platform::kNoFont;
  setPlainTextSize(r, r.plainSize);
}

void setPlainTextSize(GlyphRenderer& r, int points) {
  if (points == r.plainSize && r.plainFont != platform::kNoFont) return;
  r.plainSize = points;
  if (r.fonts) r.plainFont = r.fonts->openFont(r.settings.fontName, platform::pointsToPixels(points), r.settings.bold);
}

void setTextColour(GlyphRenderer& r, int index) {
  const platform::TextColour c = kTextColours[static_cast<unsigned>(index) & 7];
  r.colour = c;
  if (r.plateColour && r.plateColour->red == c.red && r.plateColour->green == c.green &&
      r.plateColour->blue == c.blue) {
    return;
  }
  for (size_t i = 0; i < kMaskRowBytes; i += 3) {
    r.colourPlate[i] = c.blue;
    r.colourPlate[i + 1] = c.green;
    r.colourPlate[i + 2] = c.red;
  }
  r.plateColour = c;
}

void prepareChar(GlyphRenderer& r, std::span<const uint8_t> bytes) {
  r.code = charCode(bytes);
  r.isGaiji = isImageGlyph(r.code);
  if (r.settings.fontAa == 0 || r.isGaiji) {
    renderIntoMasks(r, r.code);
    return;
  }
  const size_t length = r.code > 0xFF ? 2 : bytes.empty() ? 0 : 1;
  r.plainBytes.fill(0);
  std::copy_n(bytes.begin(), length, r.plainBytes.begin());
}

// The plain method: the platform's text output, black at (+2, +2) and then the colour. Today's desktops
// draw ordinary text with grey-level edges, so the font service's smooth output is used.
void drawPlainChar(GlyphRenderer& r, graphics::Surface& surface, int x, int y) {
  if (!r.fonts) return;
  const std::string_view text(r.plainBytes.data());
  const auto smooth = platform::TextSmoothing::Smooth;
  r.fonts->drawText(surface, x + 2, y + 2, text, CodePage::ShiftJis, r.plainFont, {0, 0, 0}, smooth);
  r.fonts->drawText(surface, x, y, text, CodePage::ShiftJis, r.plainFont, r.colour, smooth);
}

void drawPreparedChar(GlyphRenderer& r, graphics::Surface& surface, int x, int y) {
  if (r.settings.fontAa != 0 && !r.isGaiji) return drawPlainChar(r, surface, x, y);
  blendCell(r, surface, x + 1, y, r.shadowMask, r.blackPlate);
  blendCell(r, surface, x, y, r.glyphMask, r.colourPlate);
}

void drawCharToScreen(GlyphRenderer& r, graphics::Surface& back, graphics::Surface& window, int x, int y) {
  drawPreparedChar(r, back, x, y);
  copyCell(window, back, x, y);
}

}  // namespace tavrin::text
