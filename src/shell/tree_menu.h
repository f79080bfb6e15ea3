#pragma once
// The selection tree as a choice of kind 6: `seltree n` shows tree n and the interpreter waits until a
// leaf is clicked, which calls the leaf's script like `call`. The drawing and the hover are extras'.
#include "base/json_writer.h"
#include "extras/selection_tree.h"
#include "text/tree_definitions.h"

namespace tavrin::shell {

class Engine;

class TreeMenu {
 public:
  explicit TreeMenu(Engine& engine) : engine_(engine) {}

  // Start-up: the trees of "seltree".
  void loadTrees();
  // showTree: false (nothing shown, no wait) for a tree number outside 0–4 or a tree the game does not define.
  bool show(int tree);
  void hover(int x, int y);
  // A click while the tree waits: a leaf last hovered is called; a branch or nothing does nothing.
  void click();
  // A load cancels the tree.
  void cancel();

  // Its section of the state dump: "tree".
  void dump(base::JsonWriter& json) const;

  text::TreeDefinitions trees;
  extras::TreeState state;

 private:
  extras::TreeCanvas canvas();
  void closeTree();

  Engine& engine_;
  extras::TreeButtons buttons_;
};

}  // namespace tavrin::shell
