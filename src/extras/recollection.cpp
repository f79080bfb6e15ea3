/*
 * Runs the scene recollection screen: a tabbed list of seen scenes read from a scene list, and a
 * panel of records, each an ordered list of scene line numbers that can be played back.
 * loadRecollectionPictures cuts the list and panel backgrounds out of the full background, and
 * openRecollection resets the selection and draws. Drawing goes to c.back. Hover highlights go to
 * c.window, which is restored from c.back before each one, and s.hoverItem records what is lit.
 * Clicks read positions or the last hover and return a RecollectionAction telling the caller what
 * to do next.
 */
#include "extras/recollection.h"

#include <algorithm>
#include <cstdio>

#include "base/encoding.h"

namespace tavrin::extras {
namespace {

using platform::TextColour;

// White is the under-layer of drawn text, brown is plain text, blue is the hover highlight and red
// marks the selected scene or entry.
constexpr TextColour kWhite{255, 255, 255};
constexpr TextColour kBrown{95, 68, 10};
constexpr TextColour kBlue{0, 0, 255};
constexpr TextColour kRed{255, 0, 0};

// The copies of the background under the list and under the record panel.
constexpr int kListCopyX = 37, kListCopyY = 67, kListCopyWidth = 491, kListCopyHeight = 475;
constexpr int kPanelX = 546, kPanelY = 64, kPanelWidth = 240, kPanelHeight = 446;
// Tabs and sub-pages.
constexpr int kTabSourceX = 60, kTabSourceY = 235, kTabWidth = 76, kTabHeight = 35, kTabPitch = 80, kTabX = 44,
              kTabY = 18;
// The sub-page column sits at the screen's left edge from y 72, one 30 × 47 cell per sub-page.
constexpr int kSubPageWidth = 30, kSubPageHeight = 47, kSubPageY = 72;
// The list: three columns of 160, rows of 12.
constexpr int kColumnPitch = 160, kRowPitch = 12, kListTextX = 44, kListTextY = 78;
constexpr int kListLeft = 43, kListRight = 522, kListTop = 77, kListBottom = 532;
// The record panel (panel coordinates) and its entries on the screen.
constexpr int kRecordButtonSize = 32, kRecordButtonHeight = 28, kSecondRowX = 17;
constexpr int kNameX = 20, kNameY = 64, kEntryX = 10, kEntryY = 90, kEntryPitch = 13;
constexpr int kEntryLeft = 556, kEntryRight = 779, kEntryTop = 154;
// Source rows in the buttons picture for a record button: the current record, a record with
// entries, and the hover highlight; button k takes column 32 × k.
constexpr int kRecordSourceCurrent = 28, kRecordSourceUsed = 0, kRecordSourceLit = 56;

struct ButtonPlace {
  int x, y, w, h, sourceX, sourceY;
};
// Button number n is index n − 1. The pressed picture lies directly below the normal one, h rows
// further down.
constexpr std::array<ButtonPlace, 7> kButtons{{
    {596, 2, 144, 50, 0, 96},
    {696, 522, 86, 54, 252, 96},
    {629, 522, 54, 54, 144, 96},
    {563, 522, 54, 54, 198, 96},
    {430, 546, 72, 30, 245, 264},
    {348, 546, 72, 30, 245, 204},
    {724, 69, 53, 52, 48, 196},
}};

platform::FontId listFont(RecollectionCanvas& c, bool bold) {
  return c.fonts.openFont(kRecollectionFace, kListFontHeight, bold);
}
platform::FontId panelFont(RecollectionCanvas& c) { return c.fonts.openFont(kRecollectionFace, kPanelFontHeight, false); }

// White, and the front colour one pixel up and left.
void drawTwice(RecollectionCanvas& c, graphics::Surface& target, int x, int y, std::string_view sjis,
               platform::FontId font, TextColour front) {
  // The white copy sits one pixel down and right of the coloured one, showing as an edge along its
  // lower right.
  c.fonts.drawText(target, x, y, sjis, text::CodePage::ShiftJis, font, kWhite);
  c.fonts.drawText(target, x - 1, y - 1, sjis, text::CodePage::ShiftJis, font, front);
}

// Three positions per row: p = 7 is column 1, row 2, drawn at x 204, y 102.
int positionX(int p) { return p % 3 * kColumnPitch + kListTextX; }
int positionY(int p) { return p / 3 * kRowPitch + kListTextY; }

int32_t entryAt(const RecollectionState& s, const persist::RecollectionRecords& records, int j) {
  return records.records[static_cast<size_t>(s.record)][static_cast<size_t>(j)];
}

const std::string& sceneText(const RecollectionCanvas& c, int32_t line) {
  static const std::string kNone;
  // A line number outside the list gives a static empty string, so the returned reference stays
  // valid.
  return line >= 0 && static_cast<size_t>(line) < c.scenes.size() ? c.scenes.texts[static_cast<size_t>(line)] : kNone;
}

std::string entryText(const RecollectionCanvas& c, int j, int32_t line) {
  char number[8];
  // The 1-based entry number, two digits wide: j = 4 gives "05:".
  std::snprintf(number, sizeof number, "%02d:", j + 1);
  return number + sceneText(c, line);
}

int findMarker(const text::SceneList& scenes, std::string_view marker) {
  for (size_t i = 0; i < scenes.size(); ++i) {
    // Only the first line that matches under equalsFolded is returned; −1 tells drawSceneList to
    // leave the list empty.
    if (text::equalsFolded(scenes.texts[i], marker)) return static_cast<int>(i);
  }
  return -1;
}

void restoreWindow(RecollectionCanvas& c) { graphics::copySurface(c.window, c.back); }

void drawButtonPicture(RecollectionState& s, RecollectionCanvas& c, int number, bool pressed) {
  const ButtonPlace& b = kButtons[static_cast<size_t>(number - 1)];
  graphics::copyRect(c.window, b.x, b.y, s.pictures.buttons, b.sourceX, b.sourceY + (pressed ? b.h : 0), b.w, b.h);
}

int buttonAt(int x, int y) {
  for (size_t i = 0; i < kButtons.size(); ++i) {
    const ButtonPlace& b = kButtons[i];
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The record button under the point, −1 for none.
int recordButtonAt(int x, int y) {
  // The first row, x 546–705, gives buttons 0–4. The second row is shifted right by 17 and gives
  // 5–9: x 600, y 100 gives 5 + 37 / 32 = 6.
  if (x >= 546 && x <= 705 && y >= 64 && y <= 91) return (x - 546) / kRecordButtonSize;
  if (x >= 563 && x <= 722 && y > 91 && y < 120) return 5 + (x - 563) / kRecordButtonSize;
  return -1;
}

// Record button k's corner in the panel.
int recordButtonX(int k) { return k < 5 ? kRecordButtonSize * k : kRecordButtonSize * (k - 5) + kSecondRowX; }
int recordButtonY(int k) { return k < 5 ? 0 : kRecordButtonHeight; }

// The list position under the point (the hover's area), −1 outside it.
int listPositionAt(int x, int y) {
  if (x < kListLeft || x > kListRight || y < kListTop || y > kListBottom) return -1;
  // x 250, y 100 gives column 207 / 160 = 1 plus row 23 / 12 = 1 times 3, so position 4. Results
  // can exceed the visible positions; callers check the bound.
  return (x - kListLeft) / kColumnPitch + (y - kListTop) / kRowPitch * 3;
}

int subPageCount(const RecollectionState& s) { return kRecollectionTabTable[static_cast<size_t>(s.tab)].subPages; }

bool lightListPosition(RecollectionState& s, RecollectionCanvas& c, int p) {
  // Returns false when the item is already lit, so the caller can skip presenting; otherwise the
  // earlier highlight is erased by restoring the window first.
  if (p == s.hoverItem) return false;
  restoreWindow(c);
  const int32_t line = s.visible[static_cast<size_t>(p)];
  c.fonts.drawText(c.window, positionX(p), positionY(p), sceneText(c, line), text::CodePage::ShiftJis,
                   listFont(c, false), kBlue);
  s.hoverItem = p;
  return true;
}

bool lightEntry(RecollectionState& s, RecollectionCanvas& c, int j) {
  // Entry highlights are kHoverEntry + j, buttons kHoverButton + number, and record buttons
  // kHoverRecord + k.
  if (s.hoverItem == kHoverEntry + j) return false;
  restoreWindow(c);
  c.fonts.drawText(c.window, kEntryLeft, kEntryTop + kEntryPitch * j, entryText(c, j, entryAt(s, c.records, j)),
                   text::CodePage::ShiftJis, panelFont(c), kBlue);
  s.hoverItem = kHoverEntry + j;
  return true;
}

bool lightButton(RecollectionState& s, RecollectionCanvas& c, int number) {
  if (s.hoverItem == kHoverButton + number) return false;
  restoreWindow(c);
  drawButtonPicture(s, c, number, false);
  s.hoverItem = kHoverButton + number;
  return true;
}

bool lightRecordButton(RecollectionState& s, RecollectionCanvas& c, int k) {
  if (s.hoverItem == kHoverRecord + k) return false;
  restoreWindow(c);
  graphics::copyRect(c.window, kPanelX + recordButtonX(k), kPanelY + recordButtonY(k), s.pictures.buttons,
                     kRecordButtonSize * k, kRecordSourceLit, kRecordButtonSize, kRecordButtonHeight);
  s.hoverItem = kHoverRecord + k;
  return true;
}

// The entry (0–26) under the point when it holds a scene, else −1. `inclusive` is the hover's rectangle
// (556–779, from 154); the click's is one pixel wider (555 < x < 780, y > 153).
int entryAt(const RecollectionState& s, const RecollectionCanvas& c, int x, int y, bool inclusive) {
  const bool inside = inclusive ? x >= kEntryLeft && x <= kEntryRight && y >= kEntryTop
                                : x > kEntryLeft - 1 && x < kEntryRight + 1 && y > kEntryTop - 1;
  if (!inside) return -1;
  // y 180 gives entry (180 − 154) / 13 = 2. The entry count, not the panel's height, limits the
  // bottom, and an empty entry gives −1.
  const int j = (y - kEntryTop) / kEntryPitch;
  if (j >= kRecordEntriesUsed || entryAt(s, c.records, j) == 0) return -1;
  return j;
}

// Declared here because pressButton is defined in the later unnamed namespace, after
// recollectionClick, which calls it.
RecollectionAction pressButton(RecollectionState& s, RecollectionCanvas& c, int number);

}  // namespace

void loadRecollectionPictures(RecollectionPictures& p, const resources::ArchiveSet& archives,
                              graphics::PictureBuffers& buffers) {
  if (p.loaded) return;
  graphics::loadGraphic(archives, kBackgroundPicture, p.background, buffers);
  graphics::loadGraphic(archives, kButtonPicture, p.buttons, buffers);
  graphics::loadGraphic(archives, kTabPicture, p.tabs, buffers);
  // Copies of the list and panel areas let drawSceneList and drawRecordPanel repaint their parts
  // without redrawing the whole background.
  p.listBackground = graphics::Surface(kListCopyWidth, kListCopyHeight);
  graphics::copyRect(p.listBackground, 0, 0, p.background, kListCopyX, kListCopyY, kListCopyWidth, kListCopyHeight);
  p.panelBackground = graphics::Surface(kPanelWidth, kPanelHeight);
  graphics::copyRect(p.panelBackground, 0, 0, p.background, kPanelX, kPanelY, kPanelWidth, kPanelHeight);
  p.loaded = true;
}

void releaseRecollectionPictures(RecollectionPictures& p) { p = RecollectionPictures(); }

void openRecollection(RecollectionState& s, RecollectionCanvas& c) {
  s.record = 0;
  s.tab = 0;
  // Sub-page choices persist between openings; only negative ones are raised to 0.
  for (int& sub : s.subPage) sub = std::max(sub, 0);
  s.hoverItem = 0;
  s.selectedEntry = 0;
  s.selectedScene = 0;
  s.open = true;
  drawRecollection(s, c);
}

void drawRecollection(RecollectionState& s, RecollectionCanvas& c) {
  // drawTabPage copies the full background onto the back surface, so it must come before the list
  // and panel drawn over it.
  drawTabPage(s, c);
  drawSceneList(s, c);
  drawRecordPanel(s, c);
}

void drawTabPage(RecollectionState& s, RecollectionCanvas& c) {
  const RecollectionTab& tab = kRecollectionTabTable[static_cast<size_t>(s.tab)];
  const graphics::Surface& tabs = s.pictures.tabs;
  graphics::copySurface(c.back, s.pictures.background);
  // Tab t's picture is drawn at x 80 × t + 44 from row 35 × t + 235 of the tabs picture.
  graphics::copyRect(c.back, s.tab * kTabPitch + kTabX, kTabY, tabs, kTabSourceX, s.tab * kTabHeight + kTabSourceY,
                     kTabWidth, kTabHeight);
  int& sub = s.subPage[static_cast<size_t>(s.tab)];
  // A sub-page index beyond the tab's count is reset to 0 and stored back.
  if (sub >= tab.subPages) sub = 0;
  if (tab.subPages == 0) return;
  // All sub-page cells are drawn plain, then the current one is drawn over in its lit form.
  graphics::copyRect(c.back, 0, kSubPageY, tabs, tab.normalColumnX, 0, kSubPageWidth, kSubPageHeight * tab.subPages);
  graphics::copyRect(c.back, 0, kSubPageY + sub * kSubPageHeight, tabs, tab.litColumnX, sub * kSubPageHeight,
                     kSubPageWidth, kSubPageHeight);
}

std::string listMarker(const RecollectionState& s) {
  const RecollectionTab& tab = kRecollectionTabTable[static_cast<size_t>(s.tab)];
  std::string marker(tab.marker);
  // Sub-pages are numbered from 1 in the marker: sub-page 1 appends "2".
  if (tab.subPages > 0) marker += std::to_string(s.subPage[static_cast<size_t>(s.tab)] + 1);
  return marker;
}

// Headers and unseen scenes take their places too; filling stops at the 150th position (a header moves
// on by three, so 149 lines could reach far beyond it).
void drawSceneList(RecollectionState& s, RecollectionCanvas& c) {
  graphics::copySurface(c.back, s.pictures.listBackground, kListCopyX, kListCopyY);
  // Cleared first, so positions from an earlier page cannot stay hoverable or clickable.
  s.visible.fill(0);
  const int m = findMarker(c.scenes, listMarker(s));
  if (m < 0) return;
  const platform::FontId plain = listFont(c, false), bold = listFont(c, true);
  const int end = std::min(m + 1 + kListLinesRead, static_cast<int>(c.scenes.size()));
  int p = 0;
  for (int i = m + 1; i < end && p < kVisiblePositions; ++i) {
    const std::string& text = c.scenes.texts[static_cast<size_t>(i)];
    // A line starting with ':' ends the section.
    if (text.starts_with(':')) break;
    const bool seen = i < text::kSceneFlagLimit && c.seen.get(i);
    if (text.starts_with('*')) {
      if (seen) {
        // A seen header starts a new row: at p = 4 it is drawn at 6, and p then moves on to 9. An
        // unseen header skips three positions without rounding.
        p = (p + 2) / 3 * 3;
        if (p >= kVisiblePositions) break;
        drawTwice(c, c.back, positionX(p), positionY(p), std::string_view(text).substr(1), bold, kBrown);
      }
      // Headers and unseen scenes still take their positions, so the layout stays the same as more
      // scenes are seen.
      p += 3;
      continue;
    }
    if (seen) {
      s.visible[static_cast<size_t>(p)] = i;
      drawTwice(c, c.back, positionX(p), positionY(p), text, plain, p == s.selectedScene && p != 0 ? kRed : kBrown);
    }
    ++p;
  }
}

const std::string& recordName(persist::RecollectionRecords& records, int record) {
  std::string& name = records.names[static_cast<size_t>(record)];
  // An unnamed record is given a default name, which is stored in the records and not only drawn.
  if (name.empty()) name = "Record Slot " + std::to_string(record + 1);
  return name;
}

void drawRecordPanel(RecollectionState& s, RecollectionCanvas& c) {
  // The panel is composed on a copy of its background and then copied onto the back surface in one
  // piece.
  graphics::Surface panel = s.pictures.panelBackground;
  for (int k = 0; k < persist::kRecollectionRecords; ++k) {
    int sourceY = -1;
    if (k == s.record) sourceY = kRecordSourceCurrent;
    else if (c.records.records[static_cast<size_t>(k)][0] != 0) sourceY = kRecordSourceUsed;
    // An empty record that is not the current one gets no button picture, so the background shows
    // through.
    if (sourceY < 0) continue;
    graphics::copyRect(panel, recordButtonX(k), recordButtonY(k), s.pictures.buttons, kRecordButtonSize * k, sourceY,
                       kRecordButtonSize, kRecordButtonHeight);
  }
  const platform::FontId font = panelFont(c);
  // The +1 offsets cancel the up-left shift of drawTwice, so the coloured text lands at kNameX,
  // kNameY.
  drawTwice(c, panel, kNameX + 1, kNameY + 1, recordName(c.records, s.record), font, kBrown);
  for (int j = 0; j < kRecordEntriesUsed; ++j) {
    const int32_t line = entryAt(s, c.records, j);
    // Entries are kept contiguous by append and remove, so the first 0 ends the list.
    if (line == 0) break;
    drawTwice(c, panel, kEntryX + 1, kEntryY + 1 + kEntryPitch * j, entryText(c, j, line), font,
              j + 1 == s.selectedEntry ? kRed : kBrown);
  }
  graphics::copySurface(c.back, panel, kPanelX, kPanelY);
}

bool recollectionHover(RecollectionState& s, RecollectionCanvas& c, int x, int y) {
  // Tested in order: list positions, record entries, buttons, then record buttons. The return
  // value tells whether the window changed.
  if (const int p = listPositionAt(x, y); p >= 0 && p < kVisiblePositions && s.visible[static_cast<size_t>(p)] != 0) {
    return lightListPosition(s, c, p);
  }
  if (const int j = entryAt(s, c, x, y, true); j >= 0) return lightEntry(s, c, j);
  if (const int b = buttonAt(x, y); b != 0) return lightButton(s, c, b);
  if (const int k = recordButtonAt(x, y); k >= 0) return lightRecordButton(s, c, k);
  // Off every item, the highlight is cleared once; further moves over empty space return false.
  if (s.hoverItem == 0) return false;
  restoreWindow(c);
  s.hoverItem = 0;
  return true;
}

RecollectionAction recollectionClick(RecollectionState& s, RecollectionCanvas& c, platform::MouseButton button,
                                     int x, int y) {
  using Kind = RecollectionAction::Kind;
  if (x >= 45 && x <= 444 && y >= 18 && y <= 50) {
    // x 210 gives tab (210 − 45) / 80 = 2. Clicking the current tab does nothing.
    const int tab = (x - 45) / kTabPitch;
    if (tab == s.tab) return {};
    s.tab = tab;
    drawRecollection(s, c);
    return {Kind::TabPage};
  }
  if (x >= 0 && x < kSubPageWidth && y >= kSubPageY && y < kSubPageY + kSubPageHeight * subPageCount(s)) {
    const int sub = (y - kSubPageY) / kSubPageHeight;
    if (sub == s.subPage[static_cast<size_t>(s.tab)]) return {};
    s.subPage[static_cast<size_t>(s.tab)] = sub;
    drawRecollection(s, c);
    return {Kind::TabPage};
  }
  if (x > kListLeft - 1 && x < kListRight + 1 && y > kListTop - 1 && y < kListBottom + 1) {
    const int p = (x - kListLeft) / kColumnPitch + (y - kListTop) / kRowPitch * 3;
    if (p < kVisiblePositions && s.visible[static_cast<size_t>(p)] != 0) {
      const bool right = button == platform::MouseButton::Right;
      // A left click on the selected scene does nothing. A right click always selects and returns
      // the popup's position.
      if (p == s.selectedScene && !right) return {};
      s.selectedScene = p;
      drawSceneList(s, c);
      if (right) return {Kind::Popup, positionX(p), positionY(p)};
      return {Kind::Redrawn};
    }
  }
  if (const int j = entryAt(s, c, x, y, false); j >= 0) {
    s.selectedEntry = j + 1;
    drawRecordPanel(s, c);
    return {Kind::Redrawn};
  }
  // Record buttons and the lower buttons act on the item the last hover lit, not on the click's
  // coordinates, so a hover at the same point must come first.
  if (s.hoverItem >= kHoverRecord && s.hoverItem < kHoverRecord + persist::kRecollectionRecords) {
    s.record = s.hoverItem - kHoverRecord;
    drawRecordPanel(s, c);
    return {Kind::Redrawn};
  }
  if (s.hoverItem > kHoverButton && s.hoverItem <= kHoverButton + kButtonRename) {
    return pressButton(s, c, s.hoverItem - kHoverButton);
  }
  return {};
}

void appendSelectedScene(RecollectionState& s, RecollectionCanvas& c) {
  if (s.selectedScene == 0) return;
  auto& entries = c.records.records[static_cast<size_t>(s.record)];
  // Only the used entries are searched; a full record ignores the append.
  const auto free = std::find(entries.begin(), entries.begin() + kRecordEntriesUsed, 0);
  if (free == entries.begin() + kRecordEntriesUsed) return;
  *free = s.visible[static_cast<size_t>(s.selectedScene)];
  drawRecordPanel(s, c);
}

bool queueSelectedScene(RecollectionState& s) {
  if (s.selectedScene == 0) return false;
  s.playQueue.fill(0);
  // Playing one scene queues it alone; false when the selected position holds no scene.
  s.playQueue[0] = s.visible[static_cast<size_t>(s.selectedScene)];
  s.playIndex = 0;
  return s.playQueue[0] != 0;
}

int32_t queuedScene(const RecollectionState& s) {
  // An index outside the queue reads as no scene (0).
  if (s.playIndex < 0 || static_cast<size_t>(s.playIndex) >= s.playQueue.size()) return 0;
  return s.playQueue[static_cast<size_t>(s.playIndex)];
}

bool sceneFollows(const RecollectionState& s) {
  const size_t next = static_cast<size_t>(s.playIndex) + 1;
  return s.playIndex >= 0 && next < s.playQueue.size() && s.playQueue[next] != 0;
}

namespace {

void removeSelectedEntry(RecollectionState& s, RecollectionCanvas& c) {
  if (s.selectedEntry == 0) return;
  auto& entries = c.records.records[static_cast<size_t>(s.record)];
  // selectedEntry is 1-based, so index selectedEntry is the entry after the selected one. With [a,
  // b, c] and c selected, the shift gives [a, b, 0] and the selection moves to 2.
  std::copy(entries.begin() + s.selectedEntry, entries.end(), entries.begin() + s.selectedEntry - 1);
  entries.back() = 0;
  if (entries[static_cast<size_t>(s.selectedEntry - 1)] == 0) --s.selectedEntry;
}

RecollectionAction pressButton(RecollectionState& s, RecollectionCanvas& c, int number) {
  using Kind = RecollectionAction::Kind;
  // The pressed picture goes straight into the window, before the action runs.
  drawButtonPicture(s, c, number, true);
  auto& entries = c.records.records[static_cast<size_t>(s.record)];
  switch (number) {
    case kButtonLeave: s.open = false; return {Kind::Leave};
    case kButtonPlayRecord:
      // The whole record is copied into the queue, which plays from its first entry; an empty
      // record returns no action.
      std::copy(entries.begin(), entries.end(), s.playQueue.begin());
      s.playIndex = 0;
      return {s.playQueue[0] != 0 ? Kind::PlayQueue : Kind::None};
    case kButtonEmptyRecord:
      entries.fill(0);
      s.selectedEntry = 0;
      // Emptying and removing fall through to the panel redraw below, while append redraws by
      // itself.
      break;
    case kButtonRemoveEntry: removeSelectedEntry(s, c); break;
    case kButtonAppend: appendSelectedScene(s, c); return {Kind::Redrawn};
    case kButtonPlayScene: return {queueSelectedScene(s) ? Kind::PlayQueue : Kind::None};
    case kButtonRename: return {Kind::Rename};
    default: return {};
  }
  drawRecordPanel(s, c);
  return {Kind::Redrawn};
}

}  // namespace

}  // namespace tavrin::extras
