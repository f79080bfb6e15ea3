// select, clickmap and switch: the list drawn on the screen surfaces and the window, the click map's
// labels laid out, the switch decided. The lists, areas and decisions themselves are built by
// text/choices; the choice display (choice_screen) takes the hover and the click.
#include <algorithm>

#include "platform/font_service.h"
#include "script/script_store.h"
#include "script/system_variables.h"
#include "shell/commands.h"
#include "shell/engine.h"
#include "base/encoding.h"
#include "text/glyph_blend.h"

namespace tavrin::shell {
namespace {
using text::ChoiceState;

constexpr std::string_view kMapScript = "map";
constexpr std::string_view kListShownSound = "SSE02";
constexpr int kListTextY = 8;
constexpr int kListColour = 0;
constexpr int kListHighlightColour = 2;
// Without the plate picture the list is still laid out (and can be chosen) at this width.
constexpr int kFallbackPlateWidth = 480;

// Draws `text` byte by byte from x + 12 per byte; a two-byte character takes its first byte's place.
void drawListText(text::GlyphRenderer& glyphs, graphics::Surface& dest, std::string_view s, int x, int y) {
  for (size_t k = 0; k < s.size(); ++k) {
    const size_t n = text::isShiftJisLeadByte(static_cast<unsigned char>(s[k])) && k + 1 < s.size() ? 2 : 1;
    text::prepareChar(glyphs, std::span(reinterpret_cast<const uint8_t*>(s.data() + k), n));
    text::drawPreparedChar(glyphs, dest, x + text::kHalfWidthPixels * static_cast<int>(k + 1), y);
    k += n - 1;
  }
}

// The plates and texts of the window layout, on the back surface (colour 0) and its highlight copy
// (colour 2).
void drawWindowList(const ChoiceState& c, const graphics::Surface& plate, text::GlyphRenderer& glyphs,
                    graphics::Surface& back, graphics::Surface& highlight) {
  for (int i = 1; i <= c.count; ++i) {
    const text::ChoiceEntry& e = c.entry(i);
    const int x = c.listLeft + (c.plateWidth - text::kHalfWidthPixels * static_cast<int>(e.text.size())) / 2 -
                  text::kHalfWidthPixels;
    const int y = e.rect.top + kListTextY;
    text::blendColourOverMask(back, c.listLeft, e.rect.top, plate, 0, plate.width, text::kPlateHeight);
    text::blendColourOverMask(highlight, c.listLeft, e.rect.top, plate, 0, plate.width, text::kPlateHeight);
    text::setTextColour(glyphs, kListColour);
    drawListText(glyphs, back, e.text, x, y);
    text::setTextColour(glyphs, kListHighlightColour);
    drawListText(glyphs, highlight, e.text, x, y);
  }
}

text::ConditionTest choiceConditions(CommandEnv& env) {
  return [&env](std::string_view condition) { return script::test(condition, env.services.expressionContext()); };
}

}  // namespace

// Builds the list, draws it (window layout) or lets the hover draw it (novel layout), and waits.
StepResult commandSelect(CommandEnv& env, std::string_view line) {
  env.services.stopSkipAndAuto(false);
  ChoiceState& c = env.play.choice;
  text::buildChoiceList(c, env.game.script, env.game.script.readPos, choiceConditions(env), env.game.vars.strings);
  env.choiceSurfaces.savedScreen = env.surfaces.backSurface;
  if (env.novelMode()) {
    env.game.text.page.cursorRow = text::layoutNovelList(c, env.game.text.page.cursorRow);
  } else {
    const graphics::Surface& plate = env.choiceSurfaces.plate;
    text::layoutWindowList(c, plate.empty() ? kFallbackPlateWidth : plate.width);
    env.surfaces.spareSurface = env.surfaces.backSurface;
    drawWindowList(c, plate, env.glyphs, env.surfaces.backSurface, env.surfaces.spareSurface);
    graphics::copySurface(env.host.windowContents(), env.surfaces.backSurface);
    env.host.present();
  }
  c.hovered = -1;
  env.services.hoverAt(env.shell.pointerX, env.shell.pointerY);
  env.sound.playVoice(kListShownSound, env.shell.skipLevel != 0);
  return StepResult::EndStep;
}

StepResult commandClickmap(CommandEnv& env, std::string_view line) {
  const std::string_view name = script::commandArgument(line, script::kCmdClickmap);
  const std::vector<text::MapArea> areas = text::parseMapSection(env.services.loadDataScript(kMapScript), name);
  ChoiceState& c = env.play.choice;
  text::buildClickMap(c, areas, env.game.script, env.game.script.readPos, choiceConditions(env), env.game.vars.strings);
  platform::FontService& fonts = env.host.fonts();
  const platform::FontId font = fonts.openFont(env.glyphs.settings.fontName, text::kLabelFontHeight, false);
  for (int i = 1; i <= c.count; ++i) {
    text::ChoiceEntry& e = c.entry(i);
    e.label = text::labelRect(e.rect, fonts.textWidth(font, e.text, text::CodePage::ShiftJis));
  }
  c.hovered = 0;
  env.services.hoverAt(env.shell.pointerX, env.shell.pointerY);
  return StepResult::EndStep;
}

StepResult commandSwitch(CommandEnv& env, std::string_view line) {
  const std::string_view name = script::commandArgument(line, script::kCmdSwitch);
  env.game.script.readPos = text::decideSwitch(env.game.script, env.game.script.readPos, name, choiceConditions(env));
  env.game.script.needLine = true;
  return StepResult::EndStep;
}

}  // namespace tavrin::shell
