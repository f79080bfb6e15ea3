// Random message lines through the message reader and the text window: tags without "]", digits
// without end, cut two-byte characters, cursors at the grid's edges, both layouts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/message_reader.h"

namespace {

using namespace tavrin;

// Every code is a 4 × 4 square, so that each character draws (and clips) something.
class SquareFonts final : public platform::FontService {
 public:
  platform::FontId openFont(std::string_view, int, bool) override { return 0; }
  std::vector<std::string> installedFamilies() override { return {"square"}; }
  std::string familyName(platform::FontId) const override { return "square"; }
  platform::FontMetrics metrics(platform::FontId) override { return {25, 22, 3}; }
  // Every code except 0 gets the same 4 × 4 outline with uniform coverage, so code 0 alone takes
  // the glyph-failure path.
  bool glyphOutline(platform::FontId, uint32_t code, platform::GlyphOutline& out) override {
    out = {4, 4, 1, 20, 24, 22, 4, levels_};
    return code != 0;
  }
  void drawText(graphics::Surface& s, int x, int y, std::string_view, text::CodePage, platform::FontId,
                platform::TextColour, platform::TextSmoothing) override {
    // Flips one byte of the pixel only when (x, y) lies on the surface, so positions off the
    // surface are ignored rather than written.
    if (x >= 0 && y >= 0 && x < s.width && y < s.height) s.row(y)[x * 3] ^= 1;
  }
  // A fixed 12 units per byte, so width follows byte count, not characters.
  int textWidth(platform::FontId, std::string_view t, text::CodePage, platform::TextSmoothing) override {
    return static_cast<int>(t.size()) * 12;
  }

 private:
  std::array<uint8_t, 16> levels_ = [] {
    std::array<uint8_t, 16> a{};
    a.fill(64);
    return a;
  }();
};

class NoActions final : public text::MessageActions {
 public:
  void graphicTag(std::string_view) override {}
  void clearPictureTag(std::string_view) override {}
  void voiceTag(std::string_view) override {}
  // Expressions shorter than three bytes yield negative values, so tags see values of both signs.
  int32_t evaluateTag(std::string_view e) override { return static_cast<int32_t>(e.size()) - 3; }
  void refresh() override {}
  void lineTyped(std::string_view, bool) override {}
};

struct World {
  SquareFonts fonts;
  text::GlyphRenderer glyphs;
  text::TextWindowPictures pictures;
  graphics::SurfaceSet surfaces;
  graphics::Surface screen{800, 600};
  World() { text::initGlyphs(glyphs, fonts, text::GlyphSettings{}, graphics::Surface(48, 24)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once per process; only the per-input state below is fresh for each run.
  static World world;
  // The first four bytes are control bytes; the message line starts at byte 4.
  if (size < 4) return 0;
  text::TextState state;
  state.page.cursorRow = data[0] % 22;
  state.page.cursorCol = data[1] % 104;
  state.windowVisible = data[2] & 1;
  state.largeText = data[2] & 2;
  script::ScriptState script;
  // One byte short of the buffer, leaving room for the terminating NUL written next.
  const size_t length = std::min<size_t>(size - 4, script::kLineBufferSize - 1);
  std::memcpy(script.lineBuffer.data(), data + 4, length);
  script.lineBuffer[length] = '\0';
  script.nameLine = data[3] & 1;
  script.needLine = script.nameLine;
  text::MessageLog log;
  std::array<std::string, script::kStringSlots> strings;
  strings.fill("\x82\xA0\x81\xA5");  // あ▼
  NoActions actions;
  // Bit 2 of data[2] sets a flag and its high nibble a number.
  text::TextWindowContext window{state, world.pictures, world.glyphs, world.surfaces, world.screen,
                                 (data[2] & 4) != 0, data[2] >> 4, 0};
  // Bits 1 to 3 of data[3] set three flags and its high nibble a number.
  text::MessageReader reader{window, script, log, strings, (data[3] & 2) != 0, (data[3] & 4) != 0,
                             (data[3] & 8) != 0, data[3] >> 4, actions};
  // Keeps reading while the reader stops without needing a new line, clearing the click wait and
  // wait ticks so the next call goes on; the cap bounds each input's time.
  for (int calls = 0; calls < 4096; ++calls) {
    const bool stop = text::readMessageLine(reader);
    if (script.needLine || !stop) break;
    script.clickWaitKind = 0;
    state.waitTicks = 0;
  }
  return 0;
}
