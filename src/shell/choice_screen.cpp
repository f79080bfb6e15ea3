#include "shell/choice_screen.h"

#include "audio/sound_system.h"
#include "graphics/surface_set.h"
#include "platform/font_service.h"
#include "script/system_variables.h"
#include "shell/engine_screens.h"
#include "shell/engine_state.h"
#include "shell/tree_menu.h"
#include "text/glyphs.h"

namespace tavrin::shell {
namespace {

using platform::MouseButton;
using text::ChoiceState;

constexpr std::string_view kChosenSound = "SSE01";
constexpr int kBlinks = 4;
constexpr int kReplayBlinks = 14;  // the automatic navigation lets the player see what it chose
constexpr uint32_t kBlinkPeriodMs = 100;
constexpr int kNovelFontHeight = 24;
constexpr platform::TextColour kBlack{0, 0, 0};
constexpr platform::TextColour kWhite{255, 255, 255};
constexpr platform::TextColour kSilver{192, 192, 192};

bool isListKind(int kind) { return kind == text::kChoiceList || kind == text::kChoiceNovelList; }

}  // namespace

int choiceTargetIndex(const ChoiceList& list, bool up) {
  const int c = list.hovered, n = list.count;
  if (up) return (c < 2 || c > n) ? 0 : c - 2;
  return (c < 1 || c >= n) ? n - 1 : c;
}

bool ChoiceScreen::shown() const { return env_.play.choice.kind != text::kChoiceNone; }

// The gauge and the novel strip as on the game screen; a left click chooses (not right after another
// click), a right click hides the text window — on a click map or the selection tree it does nothing:
// nothing says what a cancel would do or where the script would go, so the choice keeps waiting.
void ChoiceScreen::mouseDown(MouseButton button, int x, int y) {
  if (env_.services.windowLayoutClick(x, y)) return;
  if (button == MouseButton::Left && env_.shell.clickDebounce == 0) {
    click();
  } else if (button == MouseButton::Right) {
    const int kind = env_.play.choice.kind;
    if (kind != text::kChoiceMap && kind != text::kChoiceTree) env_.services.toggleWindowHidden();
    return;
  }
  env_.shell.clickDebounce = kClickDebounceTicks;
}

// A list in the window layout lights the quick buttons too.
void ChoiceScreen::mouseMove(int x, int y) {
  if (env_.play.choice.kind == text::kChoiceList) env_.services.quickButtonHover(x, y);
  hover(x, y);
}

void ChoiceScreen::hover(int x, int y) {
  ChoiceState& c = env_.play.choice;
  const bool busy = env_.shell.effectBusy;
  if (c.kind == text::kChoiceTree && !busy) env_.treeMenu.hover(x, y);
  if (busy || !(isListKind(c.kind) || c.kind == text::kChoiceMap)) return;
  const int entry = text::entryAt(c, x, y);
  if (entry == c.hovered) return;
  const int previous = c.hovered;
  c.hovered = entry;
  showHover(previous);
}

void ChoiceScreen::showHover(int previous) {
  const int kind = env_.play.choice.kind;
  if (kind == text::kChoiceList) redrawListBands(previous);
  if (kind == text::kChoiceNovelList) drawNovelList();
  if (kind == text::kChoiceMap) showMapHover(previous);
}

// Every entry's 50-row band from the highlight copy (the hovered one) or the back surface.
void ChoiceScreen::redrawListBands(int previous) {
  const ChoiceState& c = env_.play.choice;
  graphics::SurfaceSet& surfaces = env_.surfaces;
  for (int i = 1; i <= c.count; ++i) {
    if (previous > 0 && i != previous && i != c.hovered) continue;  // unchanged since the last redraw
    const graphics::Surface& source = i == c.hovered ? surfaces.spareSurface : surfaces.backSurface;
    const int top = c.entry(i).rect.top;
    graphics::copyRect(env_.host.windowContents(), c.listLeft, top, source, c.listLeft, top, c.plateWidth,
                       text::kChoicePitch);
  }
  env_.host.present();
}

// Every entry's text with the plain text output, the hovered one in white; kept on the back surface too.
void ChoiceScreen::drawNovelList() {
  const ChoiceState& c = env_.play.choice;
  platform::FontService& fonts = env_.host.fonts();
  const platform::FontId font = fonts.openFont(env_.glyphs.settings.fontName, kNovelFontHeight, false);
  for (graphics::Surface* target : {&env_.surfaces.backSurface, &env_.host.windowContents()}) {
    for (int i = 1; i <= c.count; ++i) {
      const text::ChoiceEntry& e = c.entry(i);
      fonts.drawText(*target, e.rect.left + 2, e.rect.top + 2, e.text, text::CodePage::ShiftJis, font, kBlack);
      fonts.drawText(*target, e.rect.left, e.rect.top, e.text, text::CodePage::ShiftJis, font,
                     i == c.hovered ? kWhite : kSilver);
    }
  }
  env_.host.present();
}

// Takes the previous area's picture back from the back surface and shows the new one's.
void ChoiceScreen::showMapHover(int previous) {
  const ChoiceState& c = env_.play.choice;
  graphics::SurfaceSet& surfaces = env_.surfaces;
  graphics::Surface& window = env_.host.windowContents();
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
      graphics::Surface& label = env_.choiceSurfaces.label;
      label.setSizeForOverwrite(r.width(), r.height());
      label.fill(0, 0, 0);
      graphics::copyRect(label, 0, 0, window, r.left, r.top, r.width(), r.height());
      text::shadeLabel(label);
      platform::FontService& fonts = env_.host.fonts();
      const platform::FontId font = fonts.openFont(env_.glyphs.settings.fontName, text::kLabelFontHeight, false);
      fonts.drawText(label, text::kLabelTextX, text::kLabelTextY, e.text, text::CodePage::ShiftJis, font, kWhite);
      graphics::copySurface(window, label, r.left, r.top);
    }
  }
  env_.host.present();
}

void ChoiceScreen::click() {
  ChoiceState& c = env_.play.choice;
  if (env_.shell.effectBusy || (c.hovered <= 0 && c.kind != text::kChoiceTree)) return;
  const int index = c.hovered;
  env_.sound.playVoice(kChosenSound, env_.shell.skipLevel != 0);
  if (c.kind == text::kChoiceTree) {
    env_.treeMenu.click();
    return;
  }
  graphics::SurfaceSet& surfaces = env_.surfaces;
  graphics::Surface& window = env_.host.windowContents();
  if (c.kind == text::kChoiceList) {
    blinkChosenBand(index);
    surfaces.backSurface = env_.choiceSurfaces.savedScreen;
    graphics::copySurface(window, surfaces.backSurface);
    env_.host.present();
    if (env_.game.text.windowVisible) env_.services.clearPage();
  } else if (c.kind == text::kChoiceNovelList) {
    env_.services.clearPage();
  } else if (c.kind == text::kChoiceMap) {
    const text::ChoiceRect& r = c.entry(index).rect;
    if (env_.game.vars.s(script::kSysPartsLoaded) != 0) {
      for (graphics::Surface* target : {&window, &surfaces.backSurface}) {
        graphics::copyRect(*target, r.left, r.top, surfaces.workSurface, r.left, r.top, r.width(), r.height());
      }
    } else {
      env_.services.buildBackSurface();
      graphics::copySurface(window, surfaces.backSurface);
    }
    env_.host.present();
  }
  finish(index);
}

// Alternates the chosen band between normal and highlighted every 100 ms, handling input meanwhile
// as the other timed display loops do (a click only asks the effect to end, which a blink ignores).
void ChoiceScreen::blinkChosenBand(int index) {
  const ChoiceState& c = env_.play.choice;
  platform::Host& host = env_.host;
  const int blinks = env_.game.vars.s(script::kSysDecisionMode) == text::kDecisionsReplaying ? kReplayBlinks : kBlinks;
  const int top = c.entry(index).rect.top;
  env_.shell.effectBusy = true;
  const uint32_t start = host.ticks();
  for (int k = 0; k < blinks && !env_.services.closed(); ++k) {
    const graphics::Surface& source = k % 2 == 0 ? env_.surfaces.backSurface : env_.surfaces.spareSurface;
    graphics::copyRect(host.windowContents(), c.listLeft, top, source, c.listLeft, top, c.plateWidth,
                       text::kChoicePitch);
    host.present();
    while (!env_.services.closed() && !host.stopRequested() &&
           host.ticks() - start < kBlinkPeriodMs * static_cast<uint32_t>(k + 1)) {
      host.pumpEvents();
      host.sleep(1);
    }
  }
  env_.shell.effectBusy = false;
  env_.services.askDeferredClose();
}

void ChoiceScreen::finish(int index) {
  ChoiceState& c = env_.play.choice;
  GameState& game = env_.game;
  game.script.readPos = c.entry(index).target;
  game.script.needLine = true;
  game.vars.s(script::kSysPartsLoaded) = 0;
  c.kind = text::kChoiceNone;
  c.hovered = 0;
  if (game.vars.s(script::kSysDecisionMode) == text::kDecisionsRecording) {
    text::recordDecision(game.decisions, game.vars.s(script::kSysDecisionCount), index);
  }
}

// While decisions are replayed, a shown list or map takes the next recorded one by itself; the replay
// ends after the last one, or at one that does not fit this list, and recording goes on from there.
void ChoiceScreen::timer() {
  ChoiceState& c = env_.play.choice;
  script::VariableTable& v = env_.game.vars;
  if (env_.shell.effectBusy || v.s(script::kSysDecisionMode) != text::kDecisionsReplaying) return;
  if (!(isListKind(c.kind) || c.kind == text::kChoiceMap)) return;
  const int index =
      text::nextReplayedDecision(env_.game.decisions, v.s(script::kSysDecisionCount), v.s(script::kSysDecisionReplay));
  const bool fits = index >= 1 && index <= c.count && c.entry(index).enabled;
  if (fits) {
    const int previous = c.hovered;
    c.hovered = index;
    showHover(previous);
    click();
  }
  if (!fits || v.s(script::kSysDecisionReplay) >= v.s(script::kSysDecisionCount)) {
    v.s(script::kSysDecisionMode) = text::kDecisionsRecording;
    v.s(script::kSysDecisionCount) = v.s(script::kSysDecisionReplay);
  }
}

void ChoiceScreen::movePointer(bool up) {
  const ChoiceList l = list();
  if (l.count <= 0) return;
  const int i = choiceTargetIndex(l, up);
  env_.host.warpPointer(env_.shell.pointerOrigin, l.listLeft + l.plateWidth - 7, l.listTop + 31 + text::kChoicePitch * i);
}

ChoiceList ChoiceScreen::list() const {
  const ChoiceState& c = env_.play.choice;
  return {c.kind, c.count, c.hovered, c.listLeft, c.listTop, c.plateWidth};
}

}  // namespace tavrin::shell
