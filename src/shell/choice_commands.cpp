// select, clickmap and switch: the choice display on the screen surfaces and the window, hover and
// click, and the decision record. The lists, areas and decisions themselves are built by text/choices.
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
constexpr std::string_view kChosenSound = "SSE01";
constexpr int kListTextY = 8;
constexpr int kListColour = 0;
constexpr int kListHighlightColour = 2;
constexpr int kBlinks = 4;
constexpr int kReplayBlinks = 14;  // the automatic navigation lets the player see what it chose
constexpr uint32_t kBlinkPeriodMs = 100;
constexpr int kNovelFontHeight = 24;
constexpr platform::TextColour kBlack{0, 0, 0};
constexpr platform::TextColour kWhite{255, 255, 255};
constexpr platform::TextColour kSilver{192, 192, 192};
// Without the plate picture the list is still laid out (and can be chosen) at this width.
constexpr int kFallbackPlateWidth = 480;

bool isListKind(int kind) { return kind == text::kChoiceList || kind == text::kChoiceNovelList; }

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
  std::vector<text::MapArea> areas;
  if (script::loadScriptBytes(env.game.script, env.archives, kMapScript, script::LoadMode::Data) ==
      script::LoadResult::Loaded) {
    const std::string_view data(reinterpret_cast<const char*>(env.game.script.dataBuffer.data()),
                                static_cast<size_t>(env.game.script.dataSize));
    areas = text::parseMapSection(data, name);
  }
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

void Engine::hoverAt(int x, int y) {
  ChoiceState& c = play.choice;
  if (c.kind == text::kChoiceTree && !shell.effectBusy) treeMenu.hover(x, y);
  if (shell.effectBusy || !(isListKind(c.kind) || c.kind == text::kChoiceMap)) return;
  const int entry = text::entryAt(c, x, y);
  if (entry == c.hovered) return;
  const int previous = c.hovered;
  c.hovered = entry;
  showHover(previous);
}

void Engine::showHover(int previous) {
  const int kind = play.choice.kind;
  if (kind == text::kChoiceList) redrawListBands(previous);
  if (kind == text::kChoiceNovelList) drawNovelList();
  if (kind == text::kChoiceMap) showMapHover(previous);
}

// Every entry's 50-row band from the highlight copy (the hovered one) or the back surface.
void Engine::redrawListBands(int previous) {
  const ChoiceState& c = play.choice;
  for (int i = 1; i <= c.count; ++i) {
    if (previous > 0 && i != previous && i != c.hovered) continue;  // unchanged since the last redraw
    const graphics::Surface& source = i == c.hovered ? surfaces.spareSurface : surfaces.backSurface;
    const int top = c.entry(i).rect.top;
    graphics::copyRect(host.windowContents(), c.listLeft, top, source, c.listLeft, top, c.plateWidth,
                       text::kChoicePitch);
  }
  host.present();
}

// Every entry's text with the plain text output, the hovered one in white; kept on the back surface too.
void Engine::drawNovelList() {
  const ChoiceState& c = play.choice;
  platform::FontService& fonts = host.fonts();
  const platform::FontId font = fonts.openFont(glyphs.settings.fontName, kNovelFontHeight, false);
  for (graphics::Surface* target : {&surfaces.backSurface, &host.windowContents()}) {
    for (int i = 1; i <= c.count; ++i) {
      const text::ChoiceEntry& e = c.entry(i);
      fonts.drawText(*target, e.rect.left + 2, e.rect.top + 2, e.text, text::CodePage::ShiftJis, font, kBlack);
      fonts.drawText(*target, e.rect.left, e.rect.top, e.text, text::CodePage::ShiftJis, font,
                     i == c.hovered ? kWhite : kSilver);
    }
  }
  host.present();
}

// Takes the previous area's picture back from the back surface and shows the new one's.
void Engine::showMapHover(int previous) {
  const ChoiceState& c = play.choice;
  graphics::Surface& window = host.windowContents();
  if (previous > 0) {
    const text::ChoiceEntry& e = c.entry(previous);
    const text::AreaStyle style = text::areaStyle(e);
    const text::ChoiceRect r = style == text::AreaStyle::Highlight ? e.rect : e.label;
    if (style != text::AreaStyle::Nothing) {
      graphics::copyRect(window, r.left, r.top, surfaces.backSurface, r.left, r.top, r.width(), r.height());
    }
  }
  if (c.hovered > 0) {
    const text::ChoiceEntry& e = c.entry(c.hovered);
    const text::AreaStyle style = text::areaStyle(e);
    if (style == text::AreaStyle::Highlight) {
      const text::ChoiceRect& r = e.rect;
      graphics::copyRect(window, r.left, r.top, surfaces.workSurface, r.left, r.top, r.width(), r.height());
    } else if (style == text::AreaStyle::Label) {
      const text::ChoiceRect& r = e.label;
      graphics::Surface& label = choiceSurfaces.label;
      label.setSizeForOverwrite(r.width(), r.height());
      label.fill(0, 0, 0);
      graphics::copyRect(label, 0, 0, window, r.left, r.top, r.width(), r.height());
      text::shadeLabel(label);
      platform::FontService& fonts = host.fonts();
      const platform::FontId font = fonts.openFont(glyphs.settings.fontName, text::kLabelFontHeight, false);
      fonts.drawText(label, text::kLabelTextX, text::kLabelTextY, e.text, text::CodePage::ShiftJis, font, kWhite);
      graphics::copySurface(window, label, r.left, r.top);
    }
  }
  host.present();
}

void Engine::clickChoice() {
  ChoiceState& c = play.choice;
  if (shell.effectBusy || (c.hovered <= 0 && c.kind != text::kChoiceTree)) return;
  const int index = c.hovered;
  sound.playVoice(kChosenSound, shell.skipLevel != 0);
  if (c.kind == text::kChoiceTree) {
    treeMenu.click();
    return;
  }
  if (c.kind == text::kChoiceList) {
    blinkChosenBand(index);
    surfaces.backSurface = choiceSurfaces.savedScreen;
    graphics::copySurface(host.windowContents(), surfaces.backSurface);
    host.present();
    if (game.text.windowVisible) clearPage();
  } else if (c.kind == text::kChoiceNovelList) {
    clearPage();
  } else if (c.kind == text::kChoiceMap) {
    const text::ChoiceRect& r = c.entry(index).rect;
    if (game.vars.s(script::kSysPartsLoaded) != 0) {
      for (graphics::Surface* target : {&host.windowContents(), &surfaces.backSurface}) {
        graphics::copyRect(*target, r.left, r.top, surfaces.workSurface, r.left, r.top, r.width(), r.height());
      }
    } else {
      buildBackSurface();
      graphics::copySurface(host.windowContents(), surfaces.backSurface);
    }
    host.present();
  }
  finishChoice(index);
}

// Alternates the chosen band between normal and highlighted every 100 ms, handling input meanwhile
// as the other timed display loops do (a click only asks the effect to end, which a blink ignores).
void Engine::blinkChosenBand(int index) {
  const ChoiceState& c = play.choice;
  const int blinks = game.vars.s(script::kSysDecisionMode) == text::kDecisionsReplaying ? kReplayBlinks : kBlinks;
  const int top = c.entry(index).rect.top;
  shell.effectBusy = true;
  const uint32_t start = host.ticks();
  for (int k = 0; k < blinks && !closed_; ++k) {
    const graphics::Surface& source = k % 2 == 0 ? surfaces.backSurface : surfaces.spareSurface;
    graphics::copyRect(host.windowContents(), c.listLeft, top, source, c.listLeft, top, c.plateWidth,
                       text::kChoicePitch);
    host.present();
    while (!closed_ && !host.stopRequested() && host.ticks() - start < kBlinkPeriodMs * static_cast<uint32_t>(k + 1)) {
      host.pumpEvents();
      host.sleep(1);
    }
  }
  shell.effectBusy = false;
  askDeferredClose();
}

void Engine::finishChoice(int index) {
  ChoiceState& c = play.choice;
  game.script.readPos = c.entry(index).target;
  game.script.needLine = true;
  game.vars.s(script::kSysPartsLoaded) = 0;
  c.kind = text::kChoiceNone;
  c.hovered = 0;
  if (game.vars.s(script::kSysDecisionMode) == text::kDecisionsRecording) text::recordDecision(game.decisions, game.vars.s(script::kSysDecisionCount), index);
}

// While decisions are replayed, a shown list or map takes the next recorded one by itself; the replay
// ends after the last one, or at one that does not fit this list, and recording goes on from there.
void Engine::choiceTimerStep() {
  ChoiceState& c = play.choice;
  script::VariableTable& v = game.vars;
  if (shell.effectBusy || v.s(script::kSysDecisionMode) != text::kDecisionsReplaying) return;
  if (!(isListKind(c.kind) || c.kind == text::kChoiceMap)) return;
  const int index = text::nextReplayedDecision(game.decisions, v.s(script::kSysDecisionCount), v.s(script::kSysDecisionReplay));
  const bool fits = index >= 1 && index <= c.count && c.entry(index).enabled;
  if (fits) {
    const int previous = c.hovered;
    c.hovered = index;
    showHover(previous);
    clickChoice();
  }
  if (!fits || v.s(script::kSysDecisionReplay) >= v.s(script::kSysDecisionCount)) {
    v.s(script::kSysDecisionMode) = text::kDecisionsRecording;
    v.s(script::kSysDecisionCount) = v.s(script::kSysDecisionReplay);
  }
}

}  // namespace tavrin::shell
