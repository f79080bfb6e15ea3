// Feeds arbitrary bytes to the reader of the data script "view": the CG list, then every page VIEW_0 …
// VIEW_9 as the viewer opens it, with every other CG seen, its items hovered and clicked (a gallery
// item's CG cycle must end even when the item has no seen name).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extras/cg_viewer.h"
#include "text/view_script.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> cgList = text::buildCgList(bytes);
  if (cgList.size() > text::kMaxCgListNames) __builtin_trap();
  static persist::GlobalState global;
  global.cgSeen.clearAll();
  for (size_t i = 0; i < cgList.size(); i += 2) global.cgSeen.set(static_cast<int>(i));
  const extras::ViewerFlags flags{global, cgList};
  int sum = 0;
  for (int page = 0; page < 10; ++page) {
    extras::ViewerState state;
    if (!extras::readViewerPage(state, bytes, "VIEW_" + std::to_string(page), flags)) continue;
    if (state.setCount < 1 || static_cast<int>(state.sets.size()) != state.setCount) __builtin_trap();
    for (int item = 0; item <= text::kViewItems + 25; ++item) {
      const extras::ViewRect r = extras::fadeRect(state, item);
      state.hoverItem = extras::viewerHitTest(state, r.x1, r.y1);
      for (auto button : {platform::MouseButton::Left, platform::MouseButton::Left, platform::MouseButton::Middle}) {
        const extras::ViewerAction action = extras::viewerClick(state, button, flags);
        sum += action.kind;
        if (state.currentSet < 0 || state.currentSet >= state.setCount) __builtin_trap();
      }
    }
    for (const extras::ViewerSet& set : state.sets) {
      for (int s : set.states) {
        if (s < extras::kItemAbsent || s > extras::kItemFullySeen) __builtin_trap();
      }
    }
  }
  return sum < 0 ? 1 : 0;
}
