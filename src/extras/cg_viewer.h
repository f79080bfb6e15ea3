#pragma once
// The viewer's pages (CG gallery, scene replay list, music room, music player) as read from the data
// script "view": the page state, the pointer's hit test and hover, the fading of lit items, the clicks
// (what they ask of the game is returned as an action) and the drawing into the screen surfaces.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/surface.h"
#include "graphics/picture_loader.h"
#include "platform/host.h"
#include "resources/archive.h"
#include "persist/global_state.h"
#include "text/view_script.h"

namespace tavrin::extras {

// Hover values beyond the items 1–30.
inline constexpr int kViewerNext = 31, kViewerPrev = 32, kViewerExit = 33;
inline constexpr int kViewerSetButton = 40, kViewerPageButton = 50;
inline constexpr int kViewerFadeTicks = 16;
inline constexpr int kPlayerPulseTicks = 32;  // the music player's pulse on its play button and playing item
// The gallery's completion percentage: "sys_vwnum" holds ten 32 × 24 digits side by side, masks below.
inline constexpr std::string_view kViewerDigits = "sys_vwnum";
inline constexpr int kDigitWidth = 32, kDigitHeight = 24;
inline constexpr std::array<int, 3> kPercentDigitX = {52, 87, 122};
inline constexpr int kPercentDigitY = 339;

enum ViewerItemState : int { kItemAbsent = 0, kItemLocked = 1, kItemPartlySeen = 2, kItemFullySeen = 3 };

// x1 ≤ x < x2, y1 ≤ y < y2; all −1 when the page has no such button, so that it never matches.
struct ViewRect {
  int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  bool contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};

struct ViewerSet {
  std::string normal, lit, thumbnails;                 // the set's three pictures
  std::array<std::string, text::kViewItems + 1> values;  // item i's value (1–30)
  std::array<int, text::kViewItems + 1> states{};        // ViewerItemState of item i
};

struct ViewerState {
  bool open = false;
  std::string page;  // the page name as asked ("VIEW_1")
  int pageType = text::kViewGallery;
  int setCount = 0;
  int currentSet = 0;
  int thumbW = 0, thumbH = 0;
  std::array<ViewRect, text::kViewItems + 1> items;  // item i's rectangle; −1 when the page has no position
  std::vector<ViewerSet> sets;
  ViewRect next, prev, exit;
  std::array<ViewRect, text::kViewSetButtons> setButtons;
  std::array<ViewRect, text::kViewPageButtons> pageButtons;
  std::string plateName;
  int hoverItem = 0;
  std::array<int, kViewerExit + 1> fade{};  // items 1–30 and the next, previous and exit buttons
  bool viewing = false;
  int viewedItem = 0;
  int cgIndex = 0;
  std::string shownCg;
  int playing = 0, lastPlayed = 0;
  int seen = 0, total = 0;  // the gallery's CG names seen and in all
  uint32_t tickCount = 0;
};

// What the item states are computed from.
struct ViewerFlags {
  const persist::GlobalState& global;  // the CG-seen and E flags
  const std::vector<std::string>& cgList;
};

// Reads ":VIEW_0" (the page buttons) and the page's section. False, with only the page buttons read, when
// the page does not exist.
bool readViewerPage(ViewerState& state, std::string_view data, std::string_view page, const ViewerFlags& flags);
// The state of item `i` of `set` (the gallery's totals are counted over all sets by readViewerPage).
int itemState(int pageType, std::string_view value, const ViewerFlags& flags);
// The percentage the gallery shows: seen × 100 / total, 100 when all are seen; −1 with nothing listed.
int completionPercent(const ViewerState& state);

// The hover value at (x, y) in the hit-test order of the pointer (not while a CG is shown).
int viewerHitTest(const ViewerState& state, int x, int y);
// Whether hovering `hover` lights its rectangle.
bool hoverLights(const ViewerState& state, int hover);
// The rectangle of an item (1–30) or of the next, previous or exit button.
ViewRect fadeRect(const ViewerState& state, int index);

// The next seen CG of the item being viewed, from `cgIndex` on and wrapping; "" when it has none (the
// search stops after one round).
std::string nextSeenCg(ViewerState& state, const ViewerFlags& flags);

// What a click asks of the game.
struct ViewerAction {
  enum Kind {
    None,
    Redraw,        // draw the set again (a new set, the end of viewing)
    OpenPage,      // number: the page button's digit
    RoomPlay,      // number: the music room's item; its thumbnail over the background, then the music
    PlayerPlay,    // number: the music to start
    PlayerStop,
    PlayerExit,    // music stopped, pictures released, screen mode 0; S000 and the replay flag stay
    SceneReplay,   // text: the item's "script[:label]"
    ShowCg,        // text: the CG to show full screen
    Exit,          // music stopped, pictures released, screen mode 0, replay flag off, S000 = 1
  } kind = None;
  int number = 0;
  std::string text;
};

ViewerAction viewerClick(ViewerState& state, platform::MouseButton button, const ViewerFlags& flags);

// The surfaces a set is drawn into.
struct ViewerSurfaces {
  graphics::Surface& normal;      // the scene surface
  graphics::Surface& lit;         // the background surface
  graphics::Surface& thumbnails;  // the centre-character surface
  graphics::Surface& back;
};

struct ViewerPictures {
  graphics::Surface plate;
  graphics::Surface digits;
  graphics::Surface cg;  // the CG shown full screen
};

// Loads the set's pictures and draws it: the plate over locked items, the thumbnail over fully seen ones,
// the gallery's percentage; the normal picture becomes the back surface. Fade counters are cleared.
void drawViewerSet(ViewerState& state, const ViewerPictures& pictures, ViewerSurfaces surfaces,
                   const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers);
// Copies rectangle `r` of `from` onto `to` (clipped).
void copyViewRect(graphics::Surface& to, const graphics::Surface& from, const ViewRect& r);
// One idle tick: the pulse of the music player, then every counter above 0 away from the pointer steps
// down and its rectangle fades from the lit to the normal picture on the back surface. Returns whether
// anything was drawn.
bool viewerTick(ViewerState& state, ViewerSurfaces surfaces);

}  // namespace tavrin::extras
