/*
 * Drives the town map and the schedule chart as one screen. `enter` builds and draws the map of
 * the in-game date and switches to the map screen mode. A map click either opens the chart or
 * jumps into a location script. Chart clicks redraw, return to the map, or replay a visited day.
 * Everything shown lives in `state`: it is drawn onto the back surface and copied to the window,
 * with the hover, by `present`. `leave` drops the map pictures unless the resident setting keeps
 * them, and `leaveChart` always drops the chart pictures.
 */
#include "shell/map_navigation.h"

#include "extras/extras_dump.h"
#include "extras/schedule_chart.h"
#include "persist/settings_store.h"
#include "script/script_store.h"
#include "script/system_variables.h"
#include "audio/sound_system.h"
#include "graphics/surface_set.h"
#include "shell/engine_state.h"
#include "text/text_dump.h"

namespace tavrin::shell {
namespace {

constexpr std::string_view kDayTableScript = "mapctrl";
constexpr std::string_view kResidentSetting = "OnMemoryMode";

}  // namespace

void MapNavigation::loadDayTable() { dayTable = text::readDayTable(env_.services.loadDataScript(kDayTableScript)); }

void MapNavigation::enter(bool chartButton) {
  MapEnv& e = env_;
  // modalOpen stays set while pictures load and the first frame is drawn, so the engine's mouse
  // handlers drop input meanwhile; the screen mode becomes the map only afterwards.
  e.shell.modalOpen = true;
  extras::openMap(state, dayTable, e.game.vars, chartButton);
  extras::loadMapPictures(state.pictures, e.archives, e.pictureBuffers);
  extras::drawMap(state, e.surfaces.backSurface);
  present(false);
  e.shell.screenMode = kScreenMap;
  e.shell.modalOpen = false;
}

void MapNavigation::leave() {
  // open stays true only while the chart is up; a plain map leave clears it.
  state.open = state.chart;
  state.hover = 0;
  // Pictures are released only when OnMemoryMode reads 0, which is also the fallback passed here.
  if (env_.settings.readInt(persist::kMainSection, kResidentSetting, 0) == 0) {
    extras::releaseMapPictures(state.pictures);
  }
}

void MapNavigation::leaveChart() {
  extras::releaseChartPictures(state.chartPictures);
  state.chart = false;
  state.open = false;
  state.draggingThumb = false;
  state.hover = 0;
}

void MapNavigation::takeDown() {
  // Does nothing outside map mode. The chart is released too when the opener variable is nonzero
  // or the chart flag is still set, and the game screen mode comes back.
  if (env_.shell.screenMode != kScreenMap) return;
  leave();
  if (env_.game.vars.s(extras::kChartOpenerVariable) != 0 || state.chart) leaveChart();
  env_.shell.screenMode = kScreenGame;
}

// The window shows the back surface with the hover drawn over it.
void MapNavigation::present(bool chart) {
  graphics::Surface& window = env_.host.windowContents();
  // The chart and the map each draw their own hover over the same back surface.
  if (chart) extras::drawChartHover(state, env_.surfaces.backSurface, window);
  else extras::drawMapHover(state, env_.surfaces.backSurface, window);
  env_.host.present();
}

void MapNavigation::mouseDown(platform::MouseButton, int x, int y) {
  if (state.chart) chartClick(x, y);
  else mapClick();
}

void MapNavigation::mouseUp(platform::MouseButton, int, int) {
  if (!state.chart) return;
  state.draggingThumb = false;
  showChart();
}

void MapNavigation::mouseMove(int x, int y) {
  if (state.chart) {
    const int before = state.hover;
    // chartHover returning true means the chart body must be redrawn. Otherwise the window is
    // re-presented only when the hover moves onto or off the return button, e.g. from
    // kHoverReturnButton to 0.
    if (extras::chartHover(state, env_.game.vars, x, y)) {
      showChart();
    } else if ((before == extras::kHoverReturnButton) != (state.hover == extras::kHoverReturnButton)) {
      present(true);
    }
    return;
  }
  const int hover = extras::mapHoverAt(state, x, y);
  // The map re-presents only when the location under the pointer changes.
  if (hover == state.hover) return;
  state.hover = hover;
  present(false);
}

void MapNavigation::wheel(int delta) {
  if (!state.chart) return;
  extras::chartWheel(state, delta);
  showChart();
}

void MapNavigation::mapClick() {
  MapEnv& e = env_;
  // Hover 0 means the pointer is over no button or location, so the click is ignored without a
  // sound.
  if (state.hover == 0) return;
  e.sound.playVoice(extras::kMapClickSound, e.shell.skipLevel != 0);
  if (state.hover == extras::kHoverChartButton) {
    leave();
    // The opener is marked as the map before openChart, which keeps that value instead of its
    // from-script default.
    e.game.vars.s(extras::kChartOpenerVariable) = extras::kChartFromMap;
    openChart();
  } else {
    jumpToLocation(state.hover);
  }
}

// A location (1–5): like `call`, refused while every frame of the call stack is in use; then the
// location's script runs from its top with an empty call stack.
void MapNavigation::jumpToLocation(int location) {
  MapEnv& e = env_;
  script::ScriptState& s = e.game.script;
  // When the depth is out of range nothing happens and the map stays open.
  if (s.callDepth < 0 || s.callDepth >= script::kCallStackFrames) return;
  // While decisions are being recorded, the chosen location is stored at the current decision
  // count.
  if (e.game.vars.s(script::kSysDecisionMode) == text::kDecisionsRecording) text::recordDecision(e.game.decisions, e.game.vars.s(script::kSysDecisionCount), location);
  leave();
  e.shell.screenMode = kScreenGame;
  e.game.text.windowVisible = false;
  script::pushCall(s);
  // Hover values are 1-based; the table is 0-based, so hover 3 loads entry 2.
  loadLocationScript(location - 1);
}

void MapNavigation::loadLocationScript(int location) {
  MapEnv& e = env_;
  const std::string_view name = extras::kMapLocationTable[static_cast<size_t>(location)].script;
  // A script that fails to load leaves the current script name, the text state and the call depth
  // as they were.
  if (!e.services.loadScript(name, script::LoadMode::Run)) return;
  e.game.script.currentScriptName = std::string(name);
  e.services.resetTextState();
  e.game.script.callDepth = 0;
}

// Opening the chart: without its backdrop or chart picture there is nothing to show, and the map comes back.
void MapNavigation::openChart() {
  MapEnv& e = env_;
  script::VariableTable& vars = e.game.vars;
  if (!extras::buildChart(state.chartPictures, e.archives, e.pictureBuffers, dayTable, vars)) {
    leaveChart();
    enter(true);
    return;
  }
  // The pale chart picture becomes the backdrop before the body is drawn over it.
  graphics::copySurface(e.surfaces.backSurface, state.chartPictures.pale);
  state.open = state.chart = true;
  state.scroll = 0;
  state.draggingThumb = false;
  state.hover = 0;
  // Only a closed chart is marked as opened from a script, so the map's from-map mark survives.
  if (vars.s(extras::kChartOpenerVariable) == extras::kChartClosed) vars.s(extras::kChartOpenerVariable) = extras::kChartFromScript;
  e.shell.screenMode = kScreenMap;
  showChart();
}

void MapNavigation::showChart() {
  extras::drawChartBody(state, env_.surfaces.backSurface);
  present(true);
}

void MapNavigation::chartClick(int x, int y) {
  const extras::ChartClick click = extras::chartClick(state, env_.game.vars, x, y);
  switch (click.kind) {
    case extras::ChartClick::Kind::None: break;
    case extras::ChartClick::Kind::Redraw: showChart(); break;
    case extras::ChartClick::Kind::EnterCell: enterCell(click.day, click.location); break;
    case extras::ChartClick::Kind::Return:
      leaveChart();
      // The opener is cleared so the map re-entered with its chart button counts as not coming
      // from the chart.
      env_.game.vars.s(extras::kChartOpenerVariable) = extras::kChartClosed;
      enter(true);
      break;
  }
}

// A visited event again: the in-game date becomes its day and the location's script runs from its top.
void MapNavigation::enterCell(int day, int location) {
  MapEnv& e = env_;
  // The chart passes `location` as a 0-based table index, unlike the map's hover, and the date
  // variable takes the day's date.
  e.game.vars.v(extras::kDateVariable) = text::dateOfDayIndex(day);
  e.game.text.windowVisible = false;
  // The script is loaded before the chart pictures are released and before the screen mode becomes
  // the game.
  loadLocationScript(location);
  leaveChart();
  e.shell.screenMode = kScreenGame;
  e.game.vars.s(extras::kChartOpenerVariable) = extras::kChartClosed;
}

void MapNavigation::dump(base::JsonWriter& json) const {
  // The day table section is written before the map section.
  text::dumpDayTable(json, dayTable);
  extras::dumpMap(json, state);
}

}  // namespace tavrin::shell
