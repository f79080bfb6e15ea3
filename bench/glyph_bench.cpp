// Glyph rendering with the installed fonts: a cold rebuild of the glyph cache (every pre-rendered
// character rasterised again), typing one full text-window page (4 rows × 26 full-width characters)
// with a warm cache by either method, and the glyph blend's row kernel on each path.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fonts/freetype_font_service.h"
#include "base/encoding.h"
#include "text/glyphs.h"
#include "text/message_reader.h"

namespace tavrin {
namespace {

constexpr int kPageRows = 4;
constexpr int kPageColumns = 26;

// 104 full-width characters of ordinary prose: kana, kanji and punctuation.
const char* const kPageText =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
    "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで聞くと"
    "それは書生という人間中で一番獰悪な種族であったそうだ。";

graphics::Surface gaijiPicture() {
  graphics::Surface s(48, 24);
  s.fill(200, 200, 200);
  return s;
}

struct Fixture {
  std::unique_ptr<platform::FontService> fonts = platform::createFontService();
  text::GlyphRenderer renderer;
  std::string page = *text::utf8ToSjis(kPageText);
  graphics::Surface back{graphics::kScreenWidth, graphics::kScreenHeight};
  graphics::Surface window{graphics::kScreenWidth, graphics::kScreenHeight};

  explicit Fixture(int fontAa) {
    text::GlyphSettings settings;
    settings.fontAa = fontAa;
    text::initGlyphs(renderer, *fonts, settings, gaijiPicture());
    back.fill(90, 60, 40);
  }

  // Types the page at the text window's positions; returns the characters drawn.
  int typePage() {
    const auto* bytes = reinterpret_cast<const uint8_t*>(page.data());
    int drawn = 0;
    for (size_t i = 0; i + 1 < page.size() && drawn < kPageRows * kPageColumns; i += 2, ++drawn) {
      const int row = drawn / kPageColumns, column = drawn % kPageColumns;
      text::setTextColour(renderer, 0);
      text::prepareChar(renderer, std::span<const uint8_t>(bytes + i, 2));
      text::drawCharToScreen(renderer, back, window, 44 + 24 * column, 422 + 14 + 38 * row);
    }
    return drawn;
  }
};

void BM_RebuildGlyphCacheCold(benchmark::State& state) {
  Fixture f(0);
  for (auto _ : state) text::rebuildGlyphCache(f.renderer);
  state.counters["glyphs"] = f.renderer.cache.count;
  state.SetItemsProcessed(state.iterations() * f.renderer.cache.count);
}
BENCHMARK(BM_RebuildGlyphCacheCold)->Unit(benchmark::kMillisecond);

void typePageBenchmark(benchmark::State& state, int fontAa) {
  Fixture f(fontAa);
  f.typePage();  // the kanji join the cache here, so every timed character is a hit
  const int cached = f.renderer.cache.count;
  int drawn = 0;
  for (auto _ : state) drawn = f.typePage();
  if (f.renderer.cache.count != cached) state.SkipWithError("the cache was not warm");
  state.counters["chars"] = drawn;
  state.SetItemsProcessed(state.iterations() * drawn);
}

void BM_TypeWindowPageWarmAntiAliased(benchmark::State& state) { typePageBenchmark(state, 0); }
BENCHMARK(BM_TypeWindowPageWarmAntiAliased)->Unit(benchmark::kMicrosecond);

void BM_TypeWindowPagePlain(benchmark::State& state) { typePageBenchmark(state, 1); }
BENCHMARK(BM_TypeWindowPagePlain)->Unit(benchmark::kMicrosecond);

// The same page through the message reader and the text window: four lines of 「 and 25 characters, each
// a full row, placed, logged and drawn over the panel, with typing off (each line at once).
class SilentActions final : public text::MessageActions {
 public:
  void graphicTag(std::string_view) override {}
  void clearPictureTag(std::string_view) override {}
  void voiceTag(std::string_view) override {}
  int32_t evaluateTag(std::string_view) override { return 0; }
  void refresh() override {}
  void lineTyped(std::string_view, bool) override {}
};

void typeThroughReader(benchmark::State& state, int fontAa) {
  Fixture f(fontAa);
  text::TextState textState;
  textState.windowVisible = true;
  text::TextWindowPictures pictures;
  graphics::SurfaceSet surfaces;
  script::ScriptState script;
  text::MessageLog log;
  std::array<std::string, script::kStringSlots> strings;
  SilentActions actions;
  text::TextWindowContext window{textState, pictures, f.renderer, surfaces, f.window, false, 8, 0};
  text::MessageReader reader{window, script, log, strings, false, false, false, 0, actions};
  std::vector<std::string> lines;
  for (int row = 0; row < kPageRows; ++row) {
    std::string line = "\x81\x75";  // 「
    line.append(f.page, static_cast<size_t>(row) * 50, 50);
    lines.push_back(line);
  }
  auto typeAll = [&] {
    textState.page.clear();
    for (const std::string& line : lines) {
      std::copy(line.begin(), line.end(), script.lineBuffer.begin());
      script.lineBuffer[line.size()] = '\0';
      script.linePos = 0;
      script.needLine = false;
      text::readMessageLine(reader);
    }
  };
  typeAll();
  const int cached = f.renderer.cache.count;
  for (auto _ : state) typeAll();
  if (f.renderer.cache.count != cached) state.SkipWithError("the cache was not warm");
  if (textState.page.pageCharCount != kPageRows * kPageColumns) state.SkipWithError("not one full page");
  state.SetItemsProcessed(state.iterations() * kPageRows * kPageColumns);
}

void BM_TypeTextWindowPageWarm(benchmark::State& state) { typeThroughReader(state, 0); }
BENCHMARK(BM_TypeTextWindowPageWarm)->Unit(benchmark::kMicrosecond);

void BM_TypeTextWindowPagePlain(benchmark::State& state) { typeThroughReader(state, 1); }
BENCHMARK(BM_TypeTextWindowPagePlain)->Unit(benchmark::kMicrosecond);

// One 96-byte cell row, the unit of every glyph and shadow draw.
void BM_GlyphBlendRow(benchmark::State& state) {
  const auto path = static_cast<graphics::BlendPath>(state.range(0));
  const text::GlyphBlendRow kernel = text::glyphBlendRow(path);
  if (!kernel) {
    state.SkipWithError("path not available here");
    return;
  }
  std::vector<uint8_t> dest(96), colour(96, 200), mask(96);
  for (size_t i = 0; i < 96; ++i) dest[i] = static_cast<uint8_t>(i * 7), mask[i] = static_cast<uint8_t>(i * 13);
  for (auto _ : state) {
    kernel(dest.data(), colour.data(), mask.data(), dest.size(), dest.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 96);
  state.SetLabel(path == graphics::BlendPath::Reference ? "reference" : path == graphics::BlendPath::Sse2 ? "sse2" : "avx2");
}
BENCHMARK(BM_GlyphBlendRow)->DenseRange(0, 2);

}  // namespace
}  // namespace tavrin
