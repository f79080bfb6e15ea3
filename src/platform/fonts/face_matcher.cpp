#include "platform/fonts/face_matcher.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdint>

#include "platform/fonts/utf8.h"

namespace tavrin::platform {
namespace {

// The classic system faces have no namesakes on this platform; these families look and measure alike
// (fixed-pitch gothic, proportional gothic, mincho). A generic family closes each list.
struct FaceAlias {
  std::string_view key;  // as faceKey gives it
  std::array<std::string_view, 3> families;
};

constexpr FaceAlias kAliases[] = {
    {"msゴシック", {"IPAGothic", "monospace", {}}},
    {"msgothic", {"IPAGothic", "monospace", {}}},
    {"mspゴシック", {"IPAPGothic", "IPAGothic", "sans-serif"}},
    {"mspgothic", {"IPAPGothic", "IPAGothic", "sans-serif"}},
    {"msuigothic", {"IPAPGothic", "IPAGothic", "sans-serif"}},
    {"ms明朝", {"IPAMincho", "serif", {}}},
    {"msmincho", {"IPAMincho", "serif", {}}},
    {"msp明朝", {"IPAPMincho", "IPAMincho", "serif"}},
    {"mspmincho", {"IPAPMincho", "IPAMincho", "serif"}},
    {"fixedsys", {"IPAGothic", "monospace", {}}},
};

constexpr std::string_view kGenericFamilies[] = {"sans-serif", "serif", "monospace"};

// Hiragana a, katakana a and the kanji for "day": a face with all three can set Japanese text.
constexpr FcChar32 kJapaneseProbe[] = {0x3042, 0x30A2, 0x65E5};

bool isGeneric(std::string_view family) {
  for (std::string_view g : kGenericFamilies) {
    if (g == family) return true;
  }
  return false;
}

bool coversJapanese(FcPattern* font) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  for (FcChar32 c : kJapaneseProbe) {
    if (!FcCharSetHasChar(charset, c)) return false;
  }
  return true;
}

bool hasCharacter(FcPattern* font, char32_t unicode) {
  FcCharSet* charset = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch && FcCharSetHasChar(charset, unicode);
}

bool isOutline(FcPattern* font) {
  FcBool outline = FcFalse;
  return FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

bool hasFamily(FcPattern* font, std::string_view key) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (faceKey(reinterpret_cast<const char*>(name)) == key) return true;
  }
  return false;
}

std::optional<FaceMatch> describe(FcPattern* font, bool bold) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FaceMatch m;
  m.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(font, FC_INDEX, 0, &m.index);
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch) m.family = reinterpret_cast<const char*>(family);
  // The configuration marks a face for synthetic bold when bold was asked for and it has no bold of its own.
  FcBool embolden = FcFalse;
  m.embolden = bold && FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
  m.japanese = coversJapanese(font);
  return m;
}

// A pattern asking for `family` (any family when empty) in Japanese at the weight asked for.
FcPattern* request(FcConfig* config, std::string_view family, bool bold, FcCharSet* charset = nullptr) {
  FcPattern* p = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family).c_str()));
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  if (charset) FcPatternAddCharSet(p, FC_CHARSET, charset);
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  return p;
}

}  // namespace

std::string faceKey(std::string_view utf8Name) {
  std::string key;
  for (size_t i = 0; i < utf8Name.size();) {
    char32_t cp = utf8::next(utf8Name, i);
    if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFF01 - 0x21;  // full-width Latin to ASCII
    if (cp == ' ' || cp == 0x3000 || cp == '\t') continue;
    if (cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
    utf8::append(key, cp);
  }
  return key;
}

struct FaceMatcher::Impl {
  FcConfig* config = FcInitLoadConfigAndFonts();

  ~Impl() {
    if (config) FcConfigDestroy(config);
  }

  // The best installed face of `family` that can show Japanese; a generic family takes any such face.
  std::optional<FaceMatch> tryFamily(std::string_view family, bool bold) {
    FcPattern* p = request(config, family, bold);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, p, &result);
    FcPatternDestroy(p);
    if (!font) return std::nullopt;
    std::optional<FaceMatch> m;
    const bool named = isGeneric(family) || hasFamily(font, faceKey(family));
    if (named && isOutline(font) && coversJapanese(font)) m = describe(font, bold);
    FcPatternDestroy(font);
    return m;
  }

  // Every outline face in fontconfig's order of preference for Japanese text (with `unicode` when it is
  // not 0); the first Japanese one, else the first of all. With `unicode`, only faces that have it.
  std::optional<FaceMatch> anyFace(bool bold, char32_t unicode = 0) {
    FcCharSet* charset = unicode ? FcCharSetCreate() : nullptr;
    if (charset) FcCharSetAddChar(charset, unicode);
    FcPattern* p = request(config, {}, bold, charset);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(config, p, FcFalse, nullptr, &result);
    std::optional<FaceMatch> japanese, first;
    for (int i = 0; set && i < set->nfont && !japanese; ++i) {
      FcPattern* font = FcFontRenderPrepare(config, p, set->fonts[i]);
      if (font && isOutline(font) && (!unicode || hasCharacter(font, unicode))) {
        if (coversJapanese(font)) japanese = describe(font, bold);
        else if (!first) first = describe(font, bold);
      }
      if (font) FcPatternDestroy(font);
    }
    if (set) FcFontSetDestroy(set);
    FcPatternDestroy(p);
    if (charset) FcCharSetDestroy(charset);
    return japanese ? japanese : first;
  }
};

FaceMatcher::FaceMatcher() : impl_(std::make_unique<Impl>()) {}
FaceMatcher::~FaceMatcher() = default;

std::optional<FaceMatch> FaceMatcher::match(std::string_view faceName, bool bold) {
  if (!impl_->config) return std::nullopt;
  const std::string key = faceKey(faceName);
  for (const FaceAlias& alias : kAliases) {
    if (alias.key != key) continue;
    for (std::string_view family : alias.families) {
      if (family.empty()) continue;
      if (auto m = impl_->tryFamily(family, bold)) return m;
    }
  }
  if (!key.empty()) {
    if (auto m = impl_->tryFamily(faceName, bold)) return m;
  }
  return impl_->anyFace(bold);
}

std::vector<std::string> FaceMatcher::families() {
  std::vector<std::string> out;
  if (!impl_->config) return out;
  FcPattern* p = FcPatternCreate();
  FcPatternAddBool(p, FC_OUTLINE, FcTrue);
  FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(impl_->config, p, wanted);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      out.emplace_back(reinterpret_cast<const char*>(name));
    }
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(wanted);
  FcPatternDestroy(p);
  return out;
}

std::optional<FaceMatch> FaceMatcher::matchCharacter(char32_t unicode, bool bold) {
  if (!impl_->config || unicode == 0) return std::nullopt;
  return impl_->anyFace(bold, unicode);
}

}  // namespace tavrin::platform
