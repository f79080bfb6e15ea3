// The recollection screen's model: which scenes a tab lists and where, the records, the hover and the
// clicks in their order.
#include <gtest/gtest.h>

#include <string>

#include "extras/recollection.h"
#include "support/script_text.h"
#include "support/fake_font_service.h"

namespace tavrin::extras {
namespace {

using platform::MouseButton;
using Kind = RecollectionAction::Kind;

using fixtures::nulLines;

struct Screen {
  text::SceneList scenes;
  text::SceneSeenFlags seen;
  persist::RecollectionRecords records;
  graphics::Surface back{800, 600}, window{800, 600};
  fixtures::FakeFontService fonts;
  RecollectionState state;
  RecollectionCanvas canvas{scenes, seen, records, back, window, fonts};

  explicit Screen(std::string_view data) : scenes(text::readSceneList(data)) {
    state.pictures.background = graphics::Surface(800, 600);
    state.pictures.buttons = graphics::Surface(400, 400);
    state.pictures.tabs = graphics::Surface(200, 600);
    state.pictures.listBackground = graphics::Surface(491, 475);
    state.pictures.panelBackground = graphics::Surface(240, 446);
    state.pictures.loaded = true;
  }
  void see(std::initializer_list<int> lines) {
    for (int i : lines) seen.set(i);
  }
  void open() { openRecollection(state, canvas); }
  std::vector<int> listed() const {
    std::vector<int> out;
    for (int p = 0; p < kVisiblePositions; ++p) {
      if (state.visible[static_cast<size_t>(p)] != 0) out.push_back(p * 1000 + state.visible[static_cast<size_t>(p)]);
    }
    return out;
  }
  std::vector<std::string> textsDrawn() const {
    std::vector<std::string> out;
    for (const auto& call : fonts.textCalls) out.push_back(call.text);
    return out;
  }
  // Clicks a list position (hover first, as the pointer gets there).
  RecollectionAction clickPosition(int p, MouseButton button = MouseButton::Left) {
    const int x = 43 + p % 3 * 160 + 5, y = 77 + p / 3 * 12 + 5;
    recollectionHover(state, canvas, x, y);
    return recollectionClick(state, canvas, button, x, y);
  }
  RecollectionAction pressButton(int number) {
    static constexpr int kCentre[8][2] = {{0, 0}, {660, 20}, {730, 540}, {650, 540}, {590, 540},
                                          {460, 560}, {380, 560}, {750, 90}};
    recollectionHover(state, canvas, kCentre[number][0], kCentre[number][1]);
    return recollectionClick(state, canvas, MouseButton::Left, kCentre[number][0], kCentre[number][1]);
  }
};

// Line numbers: 0 marker, 1 header, 2–3 scenes, 4 header, 5 scene, 6 the next marker, 7 its scene.
const std::string kMorning = nulLines({":MORNING", "*Morning A", "a1,A1", "a2,A2", "*Morning B", "b1,B1", ":BATH1",
                                       "c1,C1", ":BATH2", ":BLOOMER", ":NIGHT1", ":EVENT1", ":END"});

TEST(recollection_screen, ListsOnlySeenScenesAtTheirPositions) {
  struct Case {
    const char* what;
    std::initializer_list<int> seen;
    std::vector<int> listed;  // position × 1000 + line
  } cases[] = {
      {"all unseen, headers included", {}, {}},
      {"seen headers over unseen scenes show no scene", {1, 4}, {}},
      {"an unseen header advances by three, unaligned", {3, 5}, {4000 + 3, 8000 + 5}},
      {"a seen header moves to the next row of three", {1, 2, 4, 5}, {3000 + 2, 9000 + 5}},
  };
  for (const Case& c : cases) {
    Screen s(kMorning);
    s.see(c.seen);
    s.open();
    EXPECT_EQ(s.listed(), c.listed) << c.what;
  }
}

TEST(recollection_screen, TheMarkerCarriesTheSubPageAndTheListStopsAtTheNextMarker) {
  Screen s(kMorning);
  s.see({2, 7});
  s.open();
  s.state.hoverItem = 0;
  EXPECT_EQ(recollectionClick(s.state, s.canvas, MouseButton::Left, 45 + 80 + 10, 30).kind, Kind::TabPage);
  EXPECT_EQ(listMarker(s.state), ":BATH1");
  EXPECT_EQ(s.listed(), (std::vector<int>{7}));
  // The second sub-page button (x 0–29, y 119–165) lists ":BATH2", which holds nothing.
  EXPECT_EQ(recollectionClick(s.state, s.canvas, MouseButton::Left, 10, 72 + 47 + 3).kind, Kind::TabPage);
  EXPECT_EQ(listMarker(s.state), ":BATH2");
  EXPECT_TRUE(s.listed().empty());
  // A tab without sub-pages takes no sub-page click; tab 0 comes back with its own list.
  EXPECT_EQ(recollectionClick(s.state, s.canvas, MouseButton::Left, 50, 30).kind, Kind::TabPage);
  EXPECT_EQ(recollectionClick(s.state, s.canvas, MouseButton::Left, 10, 130).kind, Kind::None);
  EXPECT_EQ(s.listed(), (std::vector<int>{3002}));
}

TEST(recollection_screen, AListReadsAtMost149LinesAndFillsAtMost150Positions) {
  // 200 seen scenes after the marker: lines 1–149 are listed, line 150 never.
  std::string data = ":MORNING";
  data += '\0';
  for (int i = 1; i <= 200; ++i) data += "s," + std::to_string(i) + '\0';
  Screen plain(data);
  for (int i = 1; i <= 200; ++i) plain.seen.set(i);
  plain.open();
  EXPECT_EQ(plain.listed().size(), 149u);
  EXPECT_EQ(plain.state.visible[148], 149);
  EXPECT_EQ(plain.state.visible[149], 0);

  // Seen headers each take three positions: 60 of them and a scene would need position 180.
  std::string headers = ":MORNING";
  headers += '\0';
  for (int i = 1; i <= 60; ++i) headers += "*h" + std::to_string(i) + '\0';
  headers += "late,L";
  headers += '\0';
  Screen crowded(headers);
  for (int i = 1; i <= 61; ++i) crowded.seen.set(i);
  crowded.open();
  EXPECT_TRUE(crowded.listed().empty());
  int headersDrawn = 0;
  for (const std::string& t : crowded.textsDrawn()) headersDrawn += t.starts_with("h") ? 1 : 0;
  EXPECT_EQ(headersDrawn, 2 * 50);  // white and brown for the 50 rows there are
}

TEST(recollection_screen, ARecordTakes27EntriesAndAFullOneTakesNoMore) {
  Screen s(kMorning);
  s.see({2, 3});
  s.open();
  EXPECT_EQ(s.clickPosition(0).kind, Kind::None);  // position 0 is "no scene" (the header's row)
  EXPECT_EQ(s.clickPosition(3).kind, Kind::Redrawn);
  EXPECT_EQ(s.state.selectedScene, 3);
  for (int i = 0; i < kRecordEntriesUsed + 1; ++i) EXPECT_EQ(s.pressButton(kButtonAppend).kind, Kind::Redrawn);
  const auto& entries = s.records.records[0];
  EXPECT_EQ(std::count(entries.begin(), entries.end(), 2), kRecordEntriesUsed);
  EXPECT_EQ(entries[kRecordEntriesUsed], 0);
  // The last entry drawn is "27:a1".
  EXPECT_EQ(s.textsDrawn().back(), "27:a1");
}

TEST(recollection_screen, AnEmptyRecordNameShowsAndIsStoredAsRecordSlot) {
  Screen s(kMorning);
  s.records.names[3] = "";
  s.records.names[4] = "Mine";
  s.open();
  // The pointer over record button 3 (x 642–673, y 64–91), then a click makes it current.
  recollectionHover(s.state, s.canvas, 650, 70);
  EXPECT_EQ(s.state.hoverItem, kHoverRecord + 3);
  EXPECT_EQ(recollectionClick(s.state, s.canvas, MouseButton::Left, 650, 70).kind, Kind::Redrawn);
  EXPECT_EQ(s.state.record, 3);
  EXPECT_EQ(s.records.names[3], "Record Slot 4");
  EXPECT_EQ(s.records.names[0], "Record Slot 1");  // shown when the screen opened
  EXPECT_EQ(s.textsDrawn().back(), "Record Slot 4");
  recollectionHover(s.state, s.canvas, 570, 100);  // record button 5 (second row)
  recollectionClick(s.state, s.canvas, MouseButton::Left, 570, 100);
  EXPECT_EQ(s.records.names[4], "Mine");
}

TEST(recollection_screen, EntriesAreSelectedRemovedAndEmptied) {
  Screen s(kMorning);
  s.records.records[0] = {};
  for (int32_t line : {2, 3, 4}) s.records.records[0][static_cast<size_t>(line - 2)] = line;
  s.open();
  // Entry 2 is at y 154 + 13.
  recollectionHover(s.state, s.canvas, 600, 170);
  EXPECT_EQ(s.state.hoverItem, kHoverEntry + 1);
  recollectionClick(s.state, s.canvas, MouseButton::Left, 600, 170);
  EXPECT_EQ(s.state.selectedEntry, 2);
  s.pressButton(kButtonRemoveEntry);
  EXPECT_EQ((std::vector<int32_t>(s.records.records[0].begin(), s.records.records[0].begin() + 3)),
            (std::vector<int32_t>{2, 4, 0}));
  EXPECT_EQ(s.state.selectedEntry, 2);
  s.pressButton(kButtonRemoveEntry);  // the last one: the selection moves up
  EXPECT_EQ(s.state.selectedEntry, 1);
  s.pressButton(kButtonEmptyRecord);
  EXPECT_EQ(s.records.records[0][0], 0);
  EXPECT_EQ(s.state.selectedEntry, 0);
}

TEST(recollection_screen, PlayingQueuesTheRecordOrTheSelectedScene) {
  Screen s(kMorning);
  s.see({2, 3, 5});
  s.open();
  EXPECT_EQ(s.pressButton(kButtonPlayRecord).kind, Kind::None);  // an empty record plays nothing
  EXPECT_EQ(s.pressButton(kButtonPlayScene).kind, Kind::None);   // nothing selected
  s.records.records[0][0] = 5;
  s.records.records[0][1] = 3;
  EXPECT_EQ(s.pressButton(kButtonPlayRecord).kind, Kind::PlayQueue);
  EXPECT_EQ(queuedScene(s.state), 5);
  EXPECT_TRUE(sceneFollows(s.state));
  ++s.state.playIndex;
  EXPECT_EQ(queuedScene(s.state), 3);
  EXPECT_FALSE(sceneFollows(s.state));
  s.clickPosition(4);
  EXPECT_EQ(s.pressButton(kButtonPlayScene).kind, Kind::PlayQueue);
  EXPECT_EQ(queuedScene(s.state), 3);
  EXPECT_FALSE(sceneFollows(s.state));
  EXPECT_EQ(s.pressButton(kButtonLeave).kind, Kind::Leave);
  EXPECT_FALSE(s.state.open);
}

TEST(recollection_screen, ARightClickOnASceneSelectsItAndOpensTheMenuAtItsText) {
  Screen s(kMorning);
  s.see({2, 3});
  s.open();
  const RecollectionAction a = s.clickPosition(4, MouseButton::Right);
  EXPECT_EQ(a.kind, Kind::Popup);
  EXPECT_EQ(a.x, 4 % 3 * 160 + 44);
  EXPECT_EQ(a.y, 4 / 3 * 12 + 78);
  EXPECT_EQ(s.state.selectedScene, 4);
  EXPECT_EQ(s.clickPosition(4, MouseButton::Right).kind, Kind::Popup);  // again, on the same scene
  EXPECT_EQ(s.clickPosition(4).kind, Kind::None);
  appendSelectedScene(s.state, s.canvas);  // "登録"
  EXPECT_EQ(s.records.records[0][0], 3);
  EXPECT_TRUE(queueSelectedScene(s.state));  // "確認"
  EXPECT_EQ(queuedScene(s.state), 3);
}

TEST(recollection_screen, HoverLightsInTheDesignedOrderAndClearsOutside) {
  Screen s(kMorning);
  s.see({2});
  s.records.records[0][0] = 2;
  s.open();
  struct Case {
    int x, y, hover;
  } cases[] = {
      {50, 95, 3},                        // list position 3 (the scene)
      {50, 80, 0},                        // position 0 is empty: the light goes
      {600, 156, kHoverEntry + 0},        // entry 1
      {600, 170, 0},                      // entry 2 is empty
      {660, 20, kHoverButton + 1},        // button 1
      {750, 90, kHoverButton + 7},        // button 7
      {700, 80, kHoverRecord + 4},        // record button 4
      {720, 110, kHoverRecord + 9},       // record button 9
      {300, 590, 0},
  };
  for (const Case& c : cases) {
    recollectionHover(s.state, s.canvas, c.x, c.y);
    EXPECT_EQ(s.state.hoverItem, c.hover) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace tavrin::extras
