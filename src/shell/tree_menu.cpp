/*
 * Drives the selection tree from the engine. loadTrees reads the tree definitions, and show opens
 * a tree and sets the pending choice kind to tree so the interpreter waits. Hover and click arrive
 * from input, and either click or cancel ends the wait. A fresh TreeCanvas is built for each
 * drawing call from the engine's surfaces, variables and font, for the tree numbered in
 * state.tree.
 */
#include "shell/tree_menu.h"

#include "extras/extras_dump.h"
#include "shell/engine.h"

namespace tavrin::shell {
namespace {

constexpr std::string_view kTreeScript = "seltree";

}  // namespace

void TreeMenu::loadTrees() { trees = text::readTrees(engine_.loadDataScript(kTreeScript)); }

extras::TreeCanvas TreeMenu::canvas() {
  Engine& e = engine_;
  platform::FontService& fonts = e.host.fonts();
  const platform::FontId font =
      fonts.openFont(e.glyphs.settings.fontName, platform::pointsToPixels(extras::kTreeFontSize), false);
  // state.tree indexes trees directly, so canvas() relies on show() having stored a checked number
  // first.
  return {trees[static_cast<size_t>(state.tree)], e.game.vars, buttons_, e.surfaces.sceneSurface,
          e.surfaces.backSurface, e.host.windowContents(), &fonts, font};
}

bool TreeMenu::show(int tree) {
  if (tree < 0 || tree >= text::kTreeCount || trees[static_cast<size_t>(tree)].size() == 0) return false;
  Engine& e = engine_;
  // The button sheet is loaded only while it is still empty, and it is prepared only after a
  // successful load.
  if (buttons_.sheet.empty() && graphics::loadGraphic(e.archives, extras::kTreeButtons, buttons_.sheet, e.pictureBuffers)) {
    extras::prepareTreeButtons(buttons_);
  }
  state.tree = tree;
  extras::TreeCanvas c = canvas();
  extras::openTree(state, c, tree);
  e.host.present();
  e.play.choice.kind = text::kChoiceTree;
  return true;
}

void TreeMenu::hover(int x, int y) {
  if (!state.open) return;
  extras::TreeCanvas c = canvas();
  if (extras::treeHover(state, c, x, y)) engine_.host.present();
}

void TreeMenu::click() {
  if (!state.open || state.hoveredTarget.empty()) return;
  Engine& e = engine_;
  script::ScriptState& s = e.game.script;
  const std::string target = state.hoveredTarget;
  // Like `call`: refused while every frame is in use; the tree closes and the script goes on after it.
  if (script::pushCall(s) && e.loadScript(target, script::LoadMode::Run)) {
    // callDepth rises only when both the push and the load succeed; the stored script name is cut
    // to kScriptNameBytes - 1 bytes.
    s.currentScriptName = target.substr(0, script::kScriptNameBytes - 1);
    e.resetTextState();
    ++s.callDepth;
  }
  closeTree();
  e.host.present();
}

void TreeMenu::closeTree() {
  extras::TreeCanvas c = canvas();
  extras::restoreColumnsRightOf(state, c, -1);
  state.open = false;
  engine_.play.choice.kind = text::kChoiceNone;
}

void TreeMenu::cancel() {
  if (!state.open) return;
  // Unlike closeTree, cancel resets the whole state without redrawing, and clears the choice kind
  // only if it is still the tree's.
  state = extras::TreeState{};
  if (engine_.play.choice.kind == text::kChoiceTree) engine_.play.choice.kind = text::kChoiceNone;
}

void TreeMenu::dump(base::JsonWriter& json) const { extras::dumpTree(json, state); }

}  // namespace tavrin::shell
