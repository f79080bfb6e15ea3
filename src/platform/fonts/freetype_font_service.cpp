#include "platform/fonts/freetype_font_service.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fonts/face_matcher.h"
#include "platform/fonts/utf8.h"
#include "text/lru_cache.h"

namespace tavrin::platform {
namespace {

// Characters drawn by drawText kept rendered: a text window's worth of pages in every size and look.
constexpr size_t kDrawnGlyphCapacity = 4096;

// Ems outside this range are clamped: smaller shows nothing legible, larger only wastes memory.
constexpr int kMinPixelHeight = 1;
constexpr int kMaxPixelHeight = 512;

// Character codes of a code page to Unicode, each converted once on first use. 0: no character.
class CodeMap {
 public:
  explicit CodeMap(text::CodePage codePage) : codePage_(codePage) {}

  char32_t unicode(uint32_t code) {
    if (code == 0 || code > 0xFFFF) return 0;
    if (table_.empty()) table_.assign(0x10000, kUnknown);
    char32_t& slot = table_[code];
    if (slot == kUnknown) slot = convertOne(code);
    return slot;
  }

 private:
  static constexpr char32_t kUnknown = 0xFFFFFFFF;

  char32_t convertOne(uint32_t code) const {
    std::string bytes;
    if (code > 0xFF) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    const auto converted = text::convert(bytes, codePage_, text::CodePage::Utf8);
    if (!converted || converted->empty()) return 0;
    size_t i = 0;
    const char32_t cp = utf8::next(*converted, i);
    return i == converted->size() ? cp : 0;  // one character in, exactly one out
  }

  text::CodePage codePage_;
  std::vector<char32_t> table_;
};

bool isLeadByte(text::CodePage codePage, unsigned char byte) {
  if (codePage == text::CodePage::Gbk) return byte >= 0x81 && byte <= 0xFE;
  return text::isShiftJisLeadByte(byte);
}

// Calls f(code) for each character of `s`: one byte, or lead × 256 + trail. A lone lead byte at the end
// is dropped.
template <typename F>
void forEachCode(std::string_view s, text::CodePage codePage, F&& f) {
  for (size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (!isLeadByte(codePage, lead)) {
      f(uint32_t{lead});
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return;
    f(uint32_t{lead} << 8 | static_cast<unsigned char>(s[i + 1]));
    i += 2;
  }
}

// The aliased look takes the face's hand-tuned bitmaps where it has them for the size; the smooth one
// and the coverage bitmaps take outlines only, since embedded bitmaps have two levels, not sixty-five.
FT_Int32 loadFlags(TextSmoothing smoothing) {
  return smoothing == TextSmoothing::Smooth ? FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
}

int roundedPixels(FT_Pos value26dot6) { return static_cast<int>((value26dot6 + 32) >> 6); }

uint8_t blendChannel(uint8_t d, uint8_t c, int alpha) { return static_cast<uint8_t>((d * (255 - alpha) + c * alpha + 127) / 255); }

void putPixel(graphics::Surface& s, int x, int y, TextColour c, int alpha) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height || alpha <= 0) return;
  uint8_t* p = s.row(y) + x * 3;
  if (alpha >= 255) {
    p[0] = c.blue, p[1] = c.green, p[2] = c.red;
    return;
  }
  p[0] = blendChannel(p[0], c.blue, alpha);
  p[1] = blendChannel(p[1], c.green, alpha);
  p[2] = blendChannel(p[2], c.red, alpha);
}

// Coverage of bitmap pixel (x, y), 0..255, for the one-bit and grey layouts FreeType renders.
int coverageAt(const FT_Bitmap& b, int x, int y) {
  const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
  if (b.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.num_grays < 2) return 0;
  return row[x] * 255 / (b.num_grays - 1);
}

// Ascent and descent as the classic text metrics give them: the OS/2 table's Windows extents scaled to
// the em, else the face's own extents at this size.
FontMetrics measure(FT_Face face, int pixelHeight) {
  FontMetrics m;
  m.pixelHeight = pixelHeight;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && face->units_per_EM > 0 && os2->usWinAscent > 0) {
    const double scale = static_cast<double>(pixelHeight) / face->units_per_EM;
    m.ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
    m.descent = static_cast<int>(std::lround(os2->usWinDescent * scale));
  } else {
    m.ascent = roundedPixels(face->size->metrics.ascender);
    m.descent = roundedPixels(-face->size->metrics.descender);
  }
  return m;
}

class FreeTypeFontService final : public FontService {
 public:
  FreeTypeFontService() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }

  ~FreeTypeFontService() override {
    for (Face& f : faces_) FT_Done_Face(f.face);  // also releases the sizes made on it
    if (library_) FT_Done_FreeType(library_);
  }

  FontId openFont(std::string_view faceName, int pixelHeight, bool bold) override;
  std::vector<std::string> installedFamilies() override { return matcher_.families(); }
  std::string familyName(FontId font) const override { return valid(font) ? fonts_[font].family : std::string(); }
  FontMetrics metrics(FontId font) override { return valid(font) ? fonts_[font].metrics : FontMetrics{}; }
  bool glyphOutline(FontId font, uint32_t code, GlyphOutline& out) override;
  void drawText(graphics::Surface& surface, int x, int y, std::string_view text, text::CodePage codePage, FontId font,
                TextColour colour, TextSmoothing smoothing) override;
  int textWidth(FontId font, std::string_view text, text::CodePage codePage, TextSmoothing smoothing) override;

 private:
  struct Face {
    std::string path;
    int index = 0;
    FT_Face face = nullptr;
  };
  struct Font {
    std::string key;  // faceKey of the request, or the file of a fallback face
    int pixelHeight = 0;
    bool bold = false;
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    bool embolden = false;
    std::string family;
    FontMetrics metrics;
  };
  // A glyph by its index in a font: the font asked for, or the fallback face that has the character.
  struct GlyphRef {
    FontId font = kNoFont;
    FT_UInt index = 0;
  };
  // One character as drawText renders it: its coverage (0..255) placed from the pen and the baseline.
  struct DrawnGlyph {
    bool rendered = false;  // false: FreeType failed, nothing is drawn and the pen stays
    int left = 0, top = 0;  // the bitmap's corner: right of the pen, above the baseline
    int width = 0, rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
  };

  bool valid(FontId font) const { return font >= 0 && static_cast<size_t>(font) < fonts_.size(); }
  FontId findFont(std::string_view key, int pixelHeight, bool bold) const;
  FontId createFont(std::string key, const FaceMatch& match, int pixelHeight, bool bold);
  FT_Face faceFor(const FaceMatch& match);
  CodeMap& codeMap(text::CodePage codePage) { return codePage == text::CodePage::Gbk ? gbk_ : sjis_; }
  GlyphRef resolve(FontId font, char32_t unicode);
  const DrawnGlyph& drawnGlyph(FontId font, uint32_t code, text::CodePage codePage, TextSmoothing smoothing);
  // Loads the glyph, thickened for synthetic bold and rendered; nullptr on a FreeType failure.
  FT_GlyphSlot loadGlyph(GlyphRef glyph, FT_Int32 flags, const FT_Render_Mode* render);

  FT_Library library_ = nullptr;
  FaceMatcher matcher_;
  std::vector<Face> faces_;
  std::vector<Font> fonts_;
  // The face that has a character missing from the face asked for, by character × 2 + bold.
  std::unordered_map<uint64_t, std::optional<FaceMatch>> fallbacks_;
  std::vector<uint8_t> levels_;
  // By font, code page, smoothing and character code.
  text::LruCache<uint64_t, DrawnGlyph> drawn_{kDrawnGlyphCapacity};
  CodeMap sjis_{text::CodePage::ShiftJis};
  CodeMap gbk_{text::CodePage::Gbk};
};

FT_Face FreeTypeFontService::faceFor(const FaceMatch& match) {
  for (const Face& f : faces_) {
    if (f.path == match.path && f.index == match.index) return f.face;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library_, match.path.c_str(), match.index, &face) != 0) return nullptr;
  faces_.push_back({match.path, match.index, face});
  return face;
}

FontId FreeTypeFontService::findFont(std::string_view key, int pixelHeight, bool bold) const {
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const Font& f = fonts_[i];
    if (f.key == key && f.pixelHeight == pixelHeight && f.bold == bold) return static_cast<FontId>(i);
  }
  return kNoFont;
}

FontId FreeTypeFontService::createFont(std::string key, const FaceMatch& match, int pixelHeight, bool bold) {
  Font font{std::move(key), pixelHeight, bold, faceFor(match), nullptr, match.embolden, match.family, {}};
  if (!font.face || FT_New_Size(font.face, &font.size) != 0) return kNoFont;
  FT_Activate_Size(font.size);
  if (FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) return kNoFont;
  font.metrics = measure(font.face, pixelHeight);
  fonts_.push_back(std::move(font));
  return static_cast<FontId>(fonts_.size() - 1);
}

FontId FreeTypeFontService::openFont(std::string_view faceName, int pixelHeight, bool bold) {
  if (!library_) return kNoFont;
  pixelHeight = std::clamp(pixelHeight, kMinPixelHeight, kMaxPixelHeight);
  std::string key = faceKey(faceName);
  if (const FontId known = findFont(key, pixelHeight, bold); known != kNoFont) return known;
  const auto match = matcher_.match(faceName, bold);
  return match ? createFont(std::move(key), *match, pixelHeight, bold) : kNoFont;
}

FreeTypeFontService::GlyphRef FreeTypeFontService::resolve(FontId id, char32_t unicode) {
  const FT_UInt index = unicode ? FT_Get_Char_Index(fonts_[id].face, unicode) : 0;
  if (index != 0 || unicode == 0) return {id, index};
  const int pixelHeight = fonts_[id].pixelHeight;
  const bool bold = fonts_[id].bold;
  const uint64_t slot = uint64_t{unicode} * 2 + (bold ? 1 : 0);
  auto it = fallbacks_.find(slot);
  if (it == fallbacks_.end()) it = fallbacks_.emplace(slot, matcher_.matchCharacter(unicode, bold)).first;
  if (!it->second) return {id, 0};
  // A control byte keeps fallback keys apart from every face name.
  std::string key = "\x01" + it->second->path + "#" + std::to_string(it->second->index);
  FontId fallback = findFont(key, pixelHeight, bold);
  if (fallback == kNoFont) fallback = createFont(std::move(key), *it->second, pixelHeight, bold);
  if (fallback == kNoFont) return {id, 0};
  const FT_UInt fallbackIndex = FT_Get_Char_Index(fonts_[fallback].face, unicode);
  return fallbackIndex ? GlyphRef{fallback, fallbackIndex} : GlyphRef{id, 0};
}

FT_GlyphSlot FreeTypeFontService::loadGlyph(GlyphRef glyph, FT_Int32 flags, const FT_Render_Mode* render) {
  const Font& font = fonts_[glyph.font];
  FT_Activate_Size(font.size);
  if (FT_Load_Glyph(font.face, glyph.index, flags) != 0) return nullptr;
  FT_GlyphSlot slot = font.face->glyph;
  if (font.embolden) FT_GlyphSlot_Embolden(slot);
  if (render && slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, *render) != 0) return nullptr;
  return slot;
}

bool FreeTypeFontService::glyphOutline(FontId id, uint32_t code, GlyphOutline& out) {
  out = {};
  if (!valid(id)) return false;
  // The face's own glyphs only: a character it lacks is drawn blank, as the glyph renderer expects.
  const char32_t unicode = sjis_.unicode(code);
  const FT_UInt index = unicode ? FT_Get_Char_Index(fonts_[id].face, unicode) : 0;
  if (index == 0) return false;
  const FT_Render_Mode mode = FT_RENDER_MODE_NORMAL;
  FT_GlyphSlot slot = loadGlyph({id, index}, loadFlags(TextSmoothing::Smooth), &mode);
  if (!slot) return false;
  const FT_Bitmap& b = slot->bitmap;
  out.blackBoxX = static_cast<int>(b.width);
  out.blackBoxY = static_cast<int>(b.rows);
  out.originX = slot->bitmap_left;
  out.originY = slot->bitmap_top;
  out.advance = roundedPixels(slot->advance.x);
  out.ascent = fonts_[id].metrics.ascent;
  out.pitch = (out.blackBoxX + 3) & ~3;
  if (levels_.size() < out.byteSize()) levels_.resize(out.byteSize());
  std::fill_n(levels_.begin(), out.byteSize(), uint8_t{0});
  for (int y = 0; y < out.blackBoxY; ++y) {
    for (int x = 0; x < out.blackBoxX; ++x) {
      levels_[static_cast<size_t>(y) * out.pitch + x] = static_cast<uint8_t>((coverageAt(b, x, y) * 64 + 127) / 255);
    }
  }
  out.levels = std::span<const uint8_t>(levels_.data(), out.byteSize());
  return true;
}

void FreeTypeFontService::drawText(graphics::Surface& surface, int x, int y, std::string_view text,
                                   text::CodePage codePage, FontId id, TextColour colour, TextSmoothing smoothing) {
  if (!valid(id)) return;
  const int baseline = y + fonts_[id].metrics.ascent;
  int pen = x;
  forEachCode(text, codePage, [&](uint32_t code) {
    const DrawnGlyph& g = drawnGlyph(id, code, codePage, smoothing);
    if (!g.rendered) return;
    const int left = pen + g.left, top = baseline - g.top;
    for (int row = 0; row < g.rows; ++row) {
      const uint8_t* coverage = g.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(g.width);
      for (int col = 0; col < g.width; ++col) putPixel(surface, left + col, top + row, colour, coverage[col]);
    }
    pen += g.advance;
  });
}

// Rendering is the cost of drawing text, and a character is drawn again and again: each is rendered once.
const FreeTypeFontService::DrawnGlyph& FreeTypeFontService::drawnGlyph(FontId id, uint32_t code,
                                                                        text::CodePage codePage,
                                                                        TextSmoothing smoothing) {
  const uint64_t key = uint64_t(static_cast<uint32_t>(id)) << 34 | uint64_t(codePage == text::CodePage::Gbk) << 33 |
                       uint64_t(smoothing == TextSmoothing::Smooth) << 32 | code;
  if (DrawnGlyph* known = drawn_.find(key)) return *known;
  DrawnGlyph g;
  const FT_Render_Mode mode = smoothing == TextSmoothing::Smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
  if (FT_GlyphSlot slot = loadGlyph(resolve(id, codeMap(codePage).unicode(code)), loadFlags(smoothing), &mode)) {
    const FT_Bitmap& b = slot->bitmap;
    g.rendered = true;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(b.width);
    g.rows = static_cast<int>(b.rows);
    g.advance = roundedPixels(slot->advance.x);
    g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
    for (int row = 0; row < g.rows; ++row) {
      for (int col = 0; col < g.width; ++col) {
        g.coverage[static_cast<size_t>(row) * static_cast<size_t>(g.width) + col] =
            static_cast<uint8_t>(coverageAt(b, col, row));
      }
    }
  }
  return drawn_.insert(key, std::move(g));
}

int FreeTypeFontService::textWidth(FontId id, std::string_view text, text::CodePage codePage,
                                   TextSmoothing smoothing) {
  if (!valid(id)) return 0;
  int width = 0;
  forEachCode(text, codePage, [&](uint32_t code) {
    if (FT_GlyphSlot slot = loadGlyph(resolve(id, codeMap(codePage).unicode(code)), loadFlags(smoothing), nullptr)) {
      width += roundedPixels(slot->advance.x);
    }
  });
  return width;
}

}  // namespace

std::unique_ptr<FontService> createFontService() { return std::make_unique<FreeTypeFontService>(); }

}  // namespace tavrin::platform
