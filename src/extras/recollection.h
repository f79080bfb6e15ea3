#pragma once
// The recollection screen (screen mode 8): the scenes already seen, listed by tab and sub-page from the
// scene list, and ten named records (playlists) of up to 27 scenes. This unit holds the screen's state,
// draws it onto the back surface (the hover straight into the window) and turns the pointer into what
// the game must do; the shell starts and ends the replays, plays the music and runs the naming dialog.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/surface.h"
#include "text/scene_list.h"
#include "graphics/picture_loader.h"
#include "persist/global_data.h"
#include "platform/font_service.h"
#include "platform/host.h"
#include "resources/archive.h"

namespace tavrin::extras {

inline constexpr int kRecollectionTabs = 5;
inline constexpr int kVisiblePositions = 150;
// A tab's list reads at most this many lines after its marker.
inline constexpr int kListLinesRead = 149;
inline constexpr int kRecordEntriesUsed = 27;
inline constexpr int kRecollectionMusic = 31;
inline constexpr std::string_view kRecollectionFace = "ＭＳ ゴシック";
inline constexpr int kListFontHeight = 10, kPanelFontHeight = 11;
inline constexpr std::string_view kBackgroundPicture = "ss_kaiso", kButtonPicture = "ss_btn", kTabPicture = "ss_tab";
// `hoverItem` ranges: a list position, 200 + entry, 300 + button, 400 + record button.
inline constexpr int kHoverEntry = 200, kHoverButton = 300, kHoverRecord = 400;
enum RecollectionButton : int {
  kButtonLeave = 1, kButtonPlayRecord, kButtonEmptyRecord, kButtonRemoveEntry, kButtonAppend, kButtonPlayScene,
  kButtonRename
};

struct RecollectionTab {
  std::string_view marker;
  int subPages;       // 0: none
  int normalColumnX;  // the sub-page buttons' column in "ss_tab"
  int litColumnX;
};
inline constexpr std::array<RecollectionTab, kRecollectionTabs> kRecollectionTabTable{{
    {":MORNING", 0, 0, 0},
    {":BATH", 2, 120, 150},
    {":BLOOMER", 0, 0, 0},
    {":NIGHT", 10, 0, 30},
    {":EVENT", 5, 60, 90},
}};

struct RecollectionPictures {
  graphics::Surface background, buttons, tabs;
  graphics::Surface listBackground;   // "ss_kaiso" x 37–527, y 67–541
  graphics::Surface panelBackground;  // "ss_kaiso" x 546–785, y 64–509
  bool loaded = false;
};

struct RecollectionState {
  bool open = false;
  int tab = 0;
  std::array<int, kRecollectionTabs> subPage{};  // kept for the run
  std::array<int, kVisiblePositions> visible{};  // the line of each listed position, 0 empty
  int selectedScene = 0;  // list position last clicked, 0 none
  int record = 0;         // 0–9
  int selectedEntry = 0;  // 1-based entry of the current record, 0 none
  int hoverItem = 0;
  std::array<int32_t, persist::kRecollectionEntries> playQueue{};
  int playIndex = 0;
  RecollectionPictures pictures;
};

// What the screen draws from and onto, handed over for each call.
struct RecollectionCanvas {
  const text::SceneList& scenes;
  const text::SceneSeenFlags& seen;
  persist::RecollectionRecords& records;
  graphics::Surface& back;
  graphics::Surface& window;
  platform::FontService& fonts;
};

// What a click asks of the game.
struct RecollectionAction {
  enum class Kind {
    None,
    Redrawn,    // the back surface changed: show it
    TabPage,    // the tab page was drawn: music 31, S026 and S060 cleared, skipping ended, then show it
    Popup,      // the scene menu ("登録", "確認") at (x, y)
    Leave,      // button 1
    PlayQueue,  // buttons 2 and 6: playQueue holds the scenes, the first one starts
    Rename,     // button 7: the naming dialog for the current record
  } kind = Kind::None;
  int x = 0, y = 0;
};

// Loads "ss_kaiso", "ss_btn" and "ss_tab" and copies the list and panel backgrounds.
void loadRecollectionPictures(RecollectionPictures& pictures, const resources::ArchiveSet& archives,
                              graphics::PictureBuffers& buffers);
void releaseRecollectionPictures(RecollectionPictures& pictures);

// Opening: record 0, tab 0, negative sub-pages 0, nothing selected or lit; then the whole screen is drawn.
void openRecollection(RecollectionState& state, RecollectionCanvas& c);
// The tab page, the scene list and the record panel onto the back surface.
void drawRecollection(RecollectionState& state, RecollectionCanvas& c);
void drawTabPage(RecollectionState& state, RecollectionCanvas& c);
void drawSceneList(RecollectionState& state, RecollectionCanvas& c);
void drawRecordPanel(RecollectionState& state, RecollectionCanvas& c);

// The marker of the current tab and sub-page (":BATH1", ":MORNING" …).
std::string listMarker(const RecollectionState& state);
// The record's name; an empty one becomes "Record Slot N" (N = record + 1) and is stored so.
const std::string& recordName(persist::RecollectionRecords& records, int record);

// The pointer moved: lights what it is over in the window. Returns whether the window changed.
bool recollectionHover(RecollectionState& state, RecollectionCanvas& c, int x, int y);
RecollectionAction recollectionClick(RecollectionState& state, RecollectionCanvas& c, platform::MouseButton button,
                                     int x, int y);

// Button 5 and the menu's "登録": the selected scene goes into the first free entry of the first 27.
void appendSelectedScene(RecollectionState& state, RecollectionCanvas& c);
// The menu's "確認": the selected scene alone in the play queue. False when no scene is selected.
bool queueSelectedScene(RecollectionState& state);
// The line of the scene to play now (the play queue at playIndex), 0 when the queue has ended.
int32_t queuedScene(const RecollectionState& state);
// Whether an entry follows the one playing.
bool sceneFollows(const RecollectionState& state);

}  // namespace tavrin::extras
