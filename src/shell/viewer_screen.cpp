/*
 * Runs the CG viewer screen on the engine. open reads a page of the view script into the extras
 * state, loads its plate and digit pictures, sets S000 to 2 and enters kScreenCgViewer. Mouse
 * input goes through extras' hit test and click logic, whose ViewerAction results act() turns into
 * redraws, page changes, music, CG display, scene replays or leaving. Drawing goes to the back
 * surface, and present() copies it to the window before showing it. tick() fades lit items back
 * while no CG is being viewed.
 */
#include "shell/viewer_screen.h"

#include "base/encoding.h"
#include "graphics/blend.h"
#include "script/system_variables.h"
#include "shell/engine.h"

namespace tavrin::shell {

using extras::ViewerAction;

void ViewerScreen::loadCgList() { cgList = text::buildCgList(engine_.loadDataScript(text::kViewScript)); }

extras::ViewerFlags ViewerScreen::flags() const { return {engine_.global, cgList}; }

extras::ViewerSurfaces ViewerScreen::viewerSurfaces() {
  graphics::SurfaceSet& s = engine_.surfaces;
  return {s.sceneSurface, s.backgroundSurface, s.centreCharSurface, s.backSurface};
}

void ViewerScreen::open(std::string_view page) {
  Engine& e = engine_;
  const std::string_view data = e.loadDataScript(text::kViewScript);
  // A page that cannot be read leaves the viewer as it was, with its pictures kept.
  if (!extras::readViewerPage(state, data, page, flags())) return;
  // Old pictures go first, so a page without a plate does not keep the previous page's plate.
  releasePictures();
  if (!state.plateName.empty()) graphics::loadGraphic(e.archives, state.plateName, pictures_.plate, e.pictureBuffers);
  graphics::loadGraphic(e.archives, extras::kViewerDigits, pictures_.digits, e.pictureBuffers);
  e.game.vars.s(script::kSysMenuState) = 2;
  e.applyMenuState();
  e.shell.screenMode = kScreenCgViewer;
  redraw();
}

void ViewerScreen::redraw() {
  // Redrawing leaves any full-screen CG: viewing is cleared and the shown name emptied.
  state.viewing = false;
  state.shownCg.clear();
  extras::drawViewerSet(state, pictures_, viewerSurfaces(), engine_.archives, engine_.pictureBuffers);
  present();
}

void ViewerScreen::present() {
  graphics::copySurface(engine_.host.windowContents(), engine_.surfaces.backSurface);
  engine_.host.present();
}

uint32_t ViewerScreen::tick() {
  // No fading happens while the viewer is closed, while a CG is shown or while a modal is open;
  // the result is 0 in every case.
  if (!state.open || state.viewing || engine_.shell.modalOpen) return 0;
  if (extras::viewerTick(state, viewerSurfaces())) present();
  return 0;
}

void ViewerScreen::dump(base::JsonWriter& json) const {
  json.key("cgList").beginArray();
  for (const std::string& name : cgList) json.value(text::sjisToUtf8(name));
  json.endArray();
  // listed guards the sets index: a closed viewer, or a negative currentSet that converts to a
  // huge size_t, writes 0 for every item.
  const bool listed = state.open && static_cast<size_t>(state.currentSet) < state.sets.size();
  json.key("viewer").beginObject();
  json.key("open").value(state.open && engine_.shell.screenMode == kScreenCgViewer);
  json.key("page").value(state.open ? state.page : std::string());
  json.key("type").value(static_cast<int64_t>(state.pageType));
  json.key("set").value(static_cast<int64_t>(state.currentSet));
  json.key("setCount").value(static_cast<int64_t>(state.open ? state.setCount : 0));
  json.key("hover").value(static_cast<int64_t>(state.hoverItem));
  json.key("viewing").value(state.viewing);
  json.key("shownCg").value(text::sjisToUtf8(state.shownCg));
  json.key("items").beginArray();
  // Items are numbered 1 to kViewItems, so index 0 of states is not dumped.
  for (int i = 1; i <= text::kViewItems; ++i) {
    const int s = listed ? state.sets[static_cast<size_t>(state.currentSet)].states[static_cast<size_t>(i)] : 0;
    json.value(static_cast<int64_t>(s));
  }
  json.endArray();
  json.key("playing").value(static_cast<int64_t>(state.playing));
  json.key("seen").value(static_cast<int64_t>(state.seen));
  json.key("total").value(static_cast<int64_t>(state.total));
  json.endObject();
}

void ViewerScreen::mouseMove(int x, int y) {
  if (!state.open || state.viewing) return;
  const int hover = extras::viewerHitTest(state, x, y);
  // Only when hoverLights reports a change is the item's fade rectangle copied from the background
  // surface into the back surface and the window, with its fade counter restarted at
  // kViewerFadeTicks.
  if (extras::hoverLights(state, hover)) {
    const extras::ViewRect r = extras::fadeRect(state, hover);
    extras::copyViewRect(engine_.surfaces.backSurface, engine_.surfaces.backgroundSurface, r);
    extras::copyViewRect(engine_.host.windowContents(), engine_.surfaces.backgroundSurface, r);
    state.fade[static_cast<size_t>(hover)] = extras::kViewerFadeTicks;
    engine_.host.present();
  }
  // The hover index is stored on every move, even when nothing lit up.
  state.hoverItem = hover;
}

void ViewerScreen::mouseDown(platform::MouseButton button, int x, int y) {
  if (state.open) act(extras::viewerClick(state, button, flags()));
}

void ViewerScreen::act(const ViewerAction& action) {
  Engine& e = engine_;
  switch (action.kind) {
    case ViewerAction::None: break;
    case ViewerAction::Redraw: redraw(); break;
    // The page name is VIEW_ followed by the number; number 3 opens "VIEW_3".
    case ViewerAction::OpenPage: open("VIEW_" + std::to_string(action.number)); break;
    case ViewerAction::RoomPlay:
      // The scene is laid over the back surface, the item's rectangle from the centre character
      // surface is laid on top and shown, and then the music starts.
      graphics::copySurface(e.surfaces.backSurface, e.surfaces.sceneSurface);
      extras::copyViewRect(e.surfaces.backSurface, e.surfaces.centreCharSurface,
                           state.items[static_cast<size_t>(action.number)]);
      present();
      playMusic(action.number);
      break;
    case ViewerAction::PlayerPlay: playMusic(action.number); break;
    case ViewerAction::PlayerStop: playMusic(0); break;
    case ViewerAction::PlayerExit: leave(true); break;
    case ViewerAction::Exit: leave(false); break;
    case ViewerAction::ShowCg: showCg(action.text); break;
    case ViewerAction::SceneReplay: {
      // The target reads SCRIPT:LABEL; without a colon the whole text is the script and the label
      // is empty.
      const std::string_view target = action.text;
      const size_t colon = target.find(':');
      const std::string_view label = colon == std::string_view::npos ? std::string_view{} : target.substr(colon + 1);
      e.sceneReplay.startSceneReplay(ReplayOrigin::Viewer, target.substr(0, colon), label);
      break;
    }
  }
}

// Number 0 stops the music, which PlayerStop and leave rely on.
void ViewerScreen::playMusic(int number) { engine_.music.setMusic(engine_.musicNumbers(), number); }

// A CG full screen: loaded straight over the back surface and shown.
void ViewerScreen::showCg(const std::string& name) {
  Engine& e = engine_;
  // If the CG fails to load, the back surface is left as it was, but the name is still recorded
  // and the window presented.
  if (graphics::loadGraphic(e.archives, name, pictures_.cg, e.pictureBuffers)) {
    e.surfaces.backSurface.fill(0, 0, 0);
    graphics::copySurface(e.surfaces.backSurface, pictures_.cg);
  }
  state.shownCg = name;
  present();
}

// Exit (33): the music stops and the pictures go; leaving the viewer also ends a replay flag and gives the
// menu bar back (S000 = 1), which the music player's exit leaves as they are.
void ViewerScreen::leave(bool player) {
  Engine& e = engine_;
  playMusic(0);
  releasePictures();
  state.open = false;
  e.shell.screenMode = kScreenGame;
  if (player) return;
  e.sceneReplay.abandon();
  e.game.vars.s(script::kSysMenuState) = 1;
  e.applyMenuState();
}

void ViewerScreen::takeDown() {
  // Does nothing unless the viewer's mode is current; unlike leave, it keeps the music, the replay
  // and the menu state.
  if (engine_.shell.screenMode != kScreenCgViewer) return;
  releasePictures();
  state.open = false;
  engine_.shell.screenMode = kScreenGame;
}

void ViewerScreen::releasePictures() { pictures_ = extras::ViewerPictures{}; }

}  // namespace tavrin::shell
