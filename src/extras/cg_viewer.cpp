/*
 * Reads one viewer page into a ViewerState and answers everything asked of it: hit tests, clicks,
 * fade ticks and drawing. readViewerPage builds one ViewerSet per set, giving each item a locked,
 * partly or fully seen state from the flags and counting a gallery's seen and total CG names.
 * viewerClick acts on the value held in hoverItem and returns what the game must do. drawViewerSet
 * repaints the surfaces and clears the fade counters that viewerTick then steps down.
 */
#include "extras/cg_viewer.h"

#include <algorithm>

#include "graphics/blend.h"
#include "script/command_table.h"

namespace tavrin::extras {
namespace {

using graphics::Surface;

ViewRect rectOf(std::string_view value) {
  const std::vector<std::string_view> f = text::viewFields(value);
  return {text::viewNumber(f, 0), text::viewNumber(f, 1), text::viewNumber(f, 2), text::viewNumber(f, 3)};
}

// "M0"–"M4", "P0"–"P9": the digit, or −1.
int buttonDigit(std::string_view key, char letter, int count) {
  // Only two characters, `letter` then a digit below `count`, match: with count 5, "M3" gives 3
  // and "M7" gives −1.
  if (key.size() != 2 || key[0] != letter || key[1] < '0' || key[1] >= '0' + count) return -1;
  return key[1] - '0';
}

// All page buttons are reset to the never-matching rectangle first, so any M key the script lacks
// leaves that button inert.
void readPageButtons(ViewerState& state, text::ViewScriptReader& reader) {
  state.pageButtons.fill(ViewRect{});
  if (!reader.seekPage(text::kViewButtonsPage)) return;
  for (const text::ViewEntry& e : reader.readBlock()) {
    const int d = buttonDigit(e.key, 'M', text::kViewPageButtons);
    if (d >= 0) state.pageButtons[static_cast<size_t>(d)] = rectOf(e.value);
  }
}

void readHeader(ViewerState& state, const std::vector<text::ViewEntry>& header, ViewerSet& first) {
  std::array<std::pair<int, int>, text::kViewItems + 1> positions;
  positions.fill({-1, -1});
  std::vector<bool> placed(text::kViewItems + 1, false);
  for (const text::ViewEntry& e : header) {
    const std::vector<std::string_view> f = text::viewFields(e.value);
    if (e.key == "TYPE") state.pageType = script::parseDecimal(e.value);
    else if (e.key == "GRA") first = {std::string(f[0]), f.size() > 1 ? std::string(f[1]) : "", f.size() > 2 ? std::string(f[2]) : "", {}, {}};
    else if (e.key == "PLATE") state.plateName = std::string(f[0]);
    else if (e.key == "SET") state.setCount = script::parseDecimal(e.value);
    else if (e.key == "THM_SIZE") state.thumbW = text::viewNumber(f, 0), state.thumbH = text::viewNumber(f, 1);
    else if (e.key == "NEXT") state.next = rectOf(e.value);
    else if (e.key == "PREV") state.prev = rectOf(e.value);
    else if (e.key == "EXIT") state.exit = rectOf(e.value);
    else if (const int d = buttonDigit(e.key, 'P', text::kViewSetButtons); d >= 0) state.setButtons[static_cast<size_t>(d)] = rectOf(e.value);
    else if (const int i = text::viewItemNumber(e.key); i > 0) positions[static_cast<size_t>(i)] = {text::viewNumber(f, 0), text::viewNumber(f, 1)}, placed[static_cast<size_t>(i)] = true;
  }
  // Rectangles are built only after every key is read, so THM_SIZE applies wherever it appears:
  // item 3 at 100,50 with THM_SIZE 80,60 gives {100, 50, 180, 110}. Unplaced items keep the −1
  // rectangle.
  for (int i = 1; i <= text::kViewItems; ++i) {
    const auto [x, y] = positions[static_cast<size_t>(i)];
    if (placed[static_cast<size_t>(i)]) state.items[static_cast<size_t>(i)] = {x, y, x + state.thumbW, y + state.thumbH};
  }
}

// Each item key stores its value and state; on a gallery every CG name listed adds to total, and
// to seen when its flag is set, so the counts cover all sets.
void readSet(ViewerState& state, const std::vector<text::ViewEntry>& block, ViewerSet& set, const ViewerFlags& flags) {
  for (const text::ViewEntry& e : block) {
    const std::vector<std::string_view> f = text::viewFields(e.value);
    if (e.key == "GRA") {
      set.normal = std::string(f[0]);
      set.lit = f.size() > 1 ? std::string(f[1]) : "";
      set.thumbnails = f.size() > 2 ? std::string(f[2]) : "";
    } else if (const int i = text::viewItemNumber(e.key); i > 0) {
      set.values[static_cast<size_t>(i)] = std::string(e.value);
      set.states[static_cast<size_t>(i)] = itemState(state.pageType, e.value, flags);
      if (state.pageType != text::kViewGallery) continue;
      for (std::string_view name : text::itemCgNames(e.value)) {
        ++state.total;
        if (flags.global.cgSeen.get(text::cgListIndex(flags.cgList, name))) ++state.seen;
      }
    }
  }
  // On the music player every slot becomes selectable, whether it is listed or not; slot 0 is no
  // item.
  if (state.pageType == text::kViewMusicPlayer) set.states.fill(kItemPartlySeen), set.states[0] = kItemAbsent;
}

}  // namespace

// Gallery items are locked when none of their CG names is seen (also when they list none) and
// fully seen when all are. Scene replay items follow the E flag numbered by their first field.
// Items on other pages are partly seen.
int itemState(int pageType, std::string_view value, const ViewerFlags& flags) {
  switch (pageType) {
    case text::kViewGallery: {
      const std::vector<std::string_view> names = text::itemCgNames(value);
      const auto seen = std::count_if(names.begin(), names.end(), [&](std::string_view n) {
        return flags.global.cgSeen.get(text::cgListIndex(flags.cgList, n));
      });
      if (seen == 0) return kItemLocked;
      return seen == static_cast<std::ptrdiff_t>(names.size()) ? kItemFullySeen : kItemPartlySeen;
    }
    case text::kViewSceneReplay:
      return flags.global.e.get(text::viewNumber(text::viewFields(value), 0)) ? kItemFullySeen : kItemLocked;
    default: return kItemPartlySeen;
  }
}

// The page buttons are kept across the reset, so a failed seek changes only them. setCount clamps
// to at least 1, so a page without SET still has one set; set 0 starts with the header's pictures,
// which its own GRA replaces.
bool readViewerPage(ViewerState& state, std::string_view data, std::string_view page, const ViewerFlags& flags) {
  text::ViewScriptReader reader(data);
  readPageButtons(state, reader);
  if (!reader.seekPage(page)) return false;
  const std::array<ViewRect, text::kViewPageButtons> pageButtons = state.pageButtons;
  state = ViewerState{};
  state.pageButtons = pageButtons;
  state.open = true;
  state.page = std::string(page);
  ViewerSet first;
  readHeader(state, reader.readBlock(), first);
  state.setCount = std::clamp(state.setCount, 1, text::kMaxViewSets);
  state.sets.assign(static_cast<size_t>(state.setCount), ViewerSet{});
  state.sets[0] = first;
  for (ViewerSet& set : state.sets) readSet(state, reader.readBlock(text::kMaxSetEntries), set, flags);
  return true;
}

// Truncates: 2 seen of 3 gives 66; never above 100.
int completionPercent(const ViewerState& state) {
  if (state.total <= 0) return -1;
  return state.seen >= state.total ? 100 : state.seen * 100 / state.total;
}

// Items above locked win, then set buttons, then page buttons, then exit over previous over next,
// because later matches overwrite result while the button loops return at once.
int viewerHitTest(const ViewerState& state, int x, int y) {
  const ViewerSet& set = state.sets[static_cast<size_t>(state.currentSet)];
  for (int i = 1; i <= text::kViewItems; ++i) {
    if (set.states[static_cast<size_t>(i)] > kItemLocked && state.items[static_cast<size_t>(i)].contains(x, y)) return i;
  }
  int result = 0;
  if (state.next.contains(x, y)) result = kViewerNext;
  if (state.prev.contains(x, y)) result = kViewerPrev;
  if (state.exit.contains(x, y)) result = kViewerExit;
  for (int d = 0; d < text::kViewSetButtons; ++d) {
    if (state.setButtons[static_cast<size_t>(d)].contains(x, y)) return kViewerSetButton + d;
  }
  for (int d = 0; d < text::kViewPageButtons; ++d) {
    if (state.pageButtons[static_cast<size_t>(d)].contains(x, y)) return kViewerPageButton + d;
  }
  return result;
}

bool hoverLights(const ViewerState& state, int hover) {
  if (hover >= 1 && hover <= text::kViewItems) return true;
  if (hover == kViewerNext || hover == kViewerPrev) return state.setCount > 1;
  return hover == kViewerExit;
}

ViewRect fadeRect(const ViewerState& state, int index) {
  if (index >= 1 && index <= text::kViewItems) return state.items[static_cast<size_t>(index)];
  if (index == kViewerNext) return state.next;
  if (index == kViewerPrev) return state.prev;
  if (index == kViewerExit) return state.exit;
  return {};
}

// Example: names A, B, C with only A seen and cgIndex 1: B and C are tried, cgIndex 3 wraps to 0,
// A is returned, and cgIndex is left at 1 for the next click. With nothing seen, the loop ends
// after names.size() + 1 tries and returns an empty string.
std::string nextSeenCg(ViewerState& state, const ViewerFlags& flags) {
  const ViewerSet& set = state.sets[static_cast<size_t>(state.currentSet)];
  const std::vector<std::string_view> names = text::itemCgNames(set.values[static_cast<size_t>(state.viewedItem)]);
  // One pass over every name from cgIndex on, wrapping once: an item without a seen name ends the search.
  for (size_t tried = 0; tried <= names.size(); ++tried) {
    if (state.cgIndex < 0 || static_cast<size_t>(state.cgIndex) >= names.size()) state.cgIndex = 0;
    if (names.empty()) break;
    const std::string_view name = names[static_cast<size_t>(state.cgIndex)];
    ++state.cgIndex;
    if (flags.global.cgSeen.get(text::cgListIndex(flags.cgList, name))) return std::string(name);
  }
  return {};
}

namespace {

// Next replays the remembered item only when nothing plays and something has played; previous
// stops, and exit stops and leaves.
ViewerAction playerClick(ViewerState& state, int hover) {
  if (hover >= 1 && hover <= text::kViewItems) {
    state.playing = state.lastPlayed = hover;
    return {ViewerAction::PlayerPlay, hover, {}};
  }
  switch (hover) {
    case kViewerNext:
      if (state.playing != 0 || state.lastPlayed == 0) return {};
      state.playing = state.lastPlayed;
      return {ViewerAction::PlayerPlay, state.lastPlayed, {}};
    case kViewerPrev: state.playing = 0; return {ViewerAction::PlayerStop, 0, {}};
    case kViewerExit: state.playing = 0; return {ViewerAction::PlayerExit, 0, {}};
    default: return {};
  }
}

ViewerAction browseClick(ViewerState& state, int hover, const ViewerFlags& flags) {
  switch (hover) {
    case kViewerNext: state.currentSet = (state.currentSet + 1) % state.setCount; return {ViewerAction::Redraw, 0, {}};
    case kViewerPrev:
      // With 3 sets, previous from set 0 gives (0 + 3 − 1) % 3 = 2.
      state.currentSet = (state.currentSet + state.setCount - 1) % state.setCount;
      return {ViewerAction::Redraw, 0, {}};
    case kViewerExit: return {ViewerAction::Exit, 0, {}};
    default: break;
  }
  // Only gallery items open a CG; an item with no seen name returns None, and viewing stays off.
  if (hover < 1 || hover > text::kViewItems || state.pageType != text::kViewGallery) return {};
  state.viewedItem = hover;
  state.cgIndex = 0;
  std::string cg = nextSeenCg(state, flags);
  if (cg.empty()) return {};
  state.viewing = true;
  return {ViewerAction::ShowCg, hover, std::move(cg)};
}

}  // namespace

// Order matters: the right button only ends viewing. Other buttons reach the page and set buttons
// first, then the music and scene replay pages, and only then the shown CG or browsing.
ViewerAction viewerClick(ViewerState& state, platform::MouseButton button, const ViewerFlags& flags) {
  const int hover = state.hoverItem;
  const bool item = hover >= 1 && hover <= text::kViewItems;
  if (button == platform::MouseButton::Right) {
    if (!state.viewing) return {};
    state.viewing = false;
    return {ViewerAction::Redraw, 0, {}};
  }
  if (hover >= kViewerPageButton && hover < kViewerPageButton + text::kViewPageButtons) {
    return {ViewerAction::OpenPage, hover - kViewerPageButton, {}};
  }
  if (hover >= kViewerSetButton && hover < kViewerSetButton + text::kViewSetButtons) {
    state.currentSet = std::min(hover - kViewerSetButton, state.setCount - 1);
    return {ViewerAction::Redraw, 0, {}};
  }
  if (state.pageType == text::kViewMusicRoom && item) {
    state.playing = hover;
    return {ViewerAction::RoomPlay, hover, {}};
  }
  if (state.pageType == text::kViewMusicPlayer) return playerClick(state, hover);
  if (state.pageType == text::kViewSceneReplay && item) {
    const ViewerSet& set = state.sets[static_cast<size_t>(state.currentSet)];
    const std::vector<std::string_view> f = text::viewFields(set.values[static_cast<size_t>(hover)]);
    // The text is the value's second field, empty when absent.
    return {ViewerAction::SceneReplay, hover, f.size() > 1 ? std::string(f[1]) : std::string()};
  }
  if (state.viewing) {
    if (button == platform::MouseButton::Middle) {
      state.viewing = false;
      return {ViewerAction::Redraw, 0, {}};
    }
    // While a CG is shown, the left button steps to the item's next seen CG; other buttons do
    // nothing.
    if (button != platform::MouseButton::Left) return {};
    std::string cg = nextSeenCg(state, flags);
    return cg.empty() ? ViewerAction{} : ViewerAction{ViewerAction::ShowCg, state.viewedItem, std::move(cg)};
  }
  return browseClick(state, hover, flags);
}

void copyViewRect(Surface& to, const Surface& from, const ViewRect& r) {
  // Empty or inverted rectangles, the −1 default included, copy nothing.
  if (r.x2 <= r.x1 || r.y2 <= r.y1) return;
  graphics::copyRect(to, r.x1, r.y1, from, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
}

namespace {

void loadInto(Surface& screen, Surface& loaded, std::string_view name, const resources::ArchiveSet& archives,
              graphics::PictureBuffers& buffers) {
  // The screen is blacked first, so a missing name or failed load leaves it black; the picture
  // lands at the top-left, clipped.
  screen.fill(0, 0, 0);
  if (!name.empty() && graphics::loadGraphic(archives, name, loaded, buffers)) graphics::copySurface(screen, loaded);
}

void drawPercent(const ViewerState& state, const Surface& digits, Surface& normal) {
  const int percent = completionPercent(state);
  // The strip must hold ten digits in its top row and their masks in the row below.
  if (percent < 0 || digits.width < 10 * kDigitWidth || digits.height < 2 * kDigitHeight) return;
  // Example: 45 gives {0, 4, 5}; hundreds is skipped because 45 < 100, and tens and ones come from
  // x 128 and 160 of the strip.
  const int places[3] = {percent / 100, percent / 10 % 10, percent % 10};
  for (int p = 0; p < 3; ++p) {
    if (p < 2 && percent < (p == 0 ? 100 : 10)) continue;  // no leading zeros
    const int sx = places[p] * kDigitWidth;
    graphics::blendMaskedBlock(normal, kPercentDigitX[static_cast<size_t>(p)], kPercentDigitY, digits, sx, 0, digits,
                               sx, kDigitHeight, kDigitWidth, kDigitHeight);
  }
}

}  // namespace

void drawViewerSet(ViewerState& state, const ViewerPictures& pictures, ViewerSurfaces surfaces,
                   const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers) {
  state.fade.fill(0);
  const ViewerSet& set = state.sets[static_cast<size_t>(state.currentSet)];
  Surface loaded;
  loadInto(surfaces.normal, loaded, set.normal, archives, buffers);
  loadInto(surfaces.lit, loaded, set.lit, archives, buffers);
  // An empty thumbnail surface makes fully seen items copy nothing, since copyRect clips to the
  // source.
  if (set.thumbnails.empty() || !graphics::loadGraphic(archives, set.thumbnails, surfaces.thumbnails, buffers)) {
    surfaces.thumbnails = Surface();
  }
  for (int i = 1; i <= text::kViewItems; ++i) {
    const ViewRect& r = state.items[static_cast<size_t>(i)];
    const int s = set.states[static_cast<size_t>(i)];
    // Locked items with a position get the plate at their top-left corner; fully seen ones get the
    // same rectangle of the thumbnails.
    if (s == kItemLocked && r.x1 >= 0) graphics::copyRect(surfaces.normal, r.x1, r.y1, pictures.plate, 0, 0, pictures.plate.width, pictures.plate.height);
    if (s == kItemFullySeen) copyViewRect(surfaces.normal, surfaces.thumbnails, r);
  }
  if (state.pageType == text::kViewGallery) drawPercent(state, pictures.digits, surfaces.normal);
  graphics::copySurface(surfaces.back, surfaces.normal);
}

bool viewerTick(ViewerState& state, ViewerSurfaces surfaces) {
  ++state.tickCount;
  // While the music player plays, every kPlayerPulseTicks ticks the next button gets one fade and
  // the playing item two fades' length.
  if (state.pageType == text::kViewMusicPlayer && state.tickCount % kPlayerPulseTicks == 0 && state.playing != 0) {
    state.fade[kViewerNext] = kViewerFadeTicks;
    state.fade[static_cast<size_t>(state.playing)] = 2 * kViewerFadeTicks;
  }
  bool drawn = false;
  // The smallest of the three surfaces bounds every row access.
  const int width = std::min({surfaces.normal.width, surfaces.lit.width, surfaces.back.width});
  const int height = std::min({surfaces.normal.height, surfaces.lit.height, surfaces.back.height});
  for (int index = 1; index <= kViewerExit; ++index) {
    int& counter = state.fade[static_cast<size_t>(index)];
    // The hovered rectangle neither steps nor redraws while the pointer is on it.
    if (counter <= 0 || index == state.hoverItem) continue;
    --counter;
    const ViewRect r = fadeRect(state, index);
    const int x0 = std::max(r.x1, 0), y0 = std::max(r.y1, 0), y1 = std::min(r.y2, height);
    // A rectangle 50 wide becomes 56, whole blocks of eight, and is then cut at the surface edge.
    const int w = std::min((r.x2 - r.x1 + 7) / 8 * 8, width - x0);  // whole blocks of eight pixels
    if (w <= 0 || y1 <= y0 || r.x2 <= r.x1) continue;
    // The weight is 8 per remaining step, so the final step uses 0.
    const graphics::CrossFadeWeights weights = graphics::setCrossFadeWeights(counter * 8);
    const size_t offset = static_cast<size_t>(x0) * 3, bytes = static_cast<size_t>(w) * 3;
    for (int y = y0; y < y1; ++y) {
      graphics::crossFadeRow(surfaces.normal.row(y) + offset, surfaces.lit.row(y) + offset, weights, bytes,
                             surfaces.back.row(y) + offset);
    }
    drawn = true;
  }
  return drawn;
}

}  // namespace tavrin::extras
