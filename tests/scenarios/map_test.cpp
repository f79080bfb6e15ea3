// The town map, the schedule chart and the selection tree on the headless host, with small games whose
// data scripts and pictures are built here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extras/schedule_chart.h"
#include "persist/atomic_file.h"
#include "persist/save_file.h"
#include "persist/save_slots.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using fixtures::HeadlessGame;
using fixtures::ScratchDir;
using graphics::Surface;

// Distinct greys let a single pixel read tell which part was drawn: the marker, a face or the
// finished stamp.
constexpr uint8_t kMarker = 250, kFace = 120, kStamp = 40;

// A part drawn through a full mask (255): p × 255 >> 8.
constexpr uint8_t throughFullMask(uint8_t p) { return static_cast<uint8_t>(p * 255 >> 8); }

// Writes the same value to all three bytes of each pixel. There is no bounds check, so the
// rectangle must lie inside the surface.
void fillRect(Surface& s, int x, int y, int w, int h, uint8_t value) {
  for (int r = y; r < y + h; ++r)
    for (int k = x; k < x + w; ++k)
      for (int c = 0; c < 3; ++c) s.row(r)[k * 3 + c] = value;
}

// Pictures in the documented layouts: every part a flat grey over a full mask.
std::vector<fixtures::PictureSource> mapPictures() {
  // Parts layout: the marker at x 0 … 23 with its full mask at 24 … 47, then three 100-row bands
  // of 60, 200 and 255. The chart button shows the 60 band unlit and the 200 band lit.
  Surface parts(104, 326);
  fillRect(parts, 0, 0, 24, 26, kMarker);
  fillRect(parts, 24, 0, 24, 26, 255);
  fillRect(parts, 0, 26, 104, 100, 60);
  fillRect(parts, 0, 126, 104, 100, 200);
  fillRect(parts, 0, 226, 104, 100, 255);
  // Cards come in 84-row bands: the first is 255, and the two below are 90.
  Surface cards(272, 84 * 3);
  fillRect(cards, 0, 0, 272, 84, 255);
  fillRect(cards, 0, 84, 272, 168, 90);
  // Faces: the top half holds the stamp (x 0 … 103) and face 1 (104 … 207), and the bottom half is
  // the full mask. Face 2 would start at 208, past the picture's width.
  Surface faces(104 * 2, 160);
  fillRect(faces, 0, 0, 104, 80, kStamp);
  fillRect(faces, 104, 0, 104, 80, kFace);
  fillRect(faces, 0, 80, 208, 80, 255);
  // The return button is all 255, so any pixel drawn from it reads 254 through the mask.
  Surface ret(88, 81);
  fillRect(ret, 0, 0, 88, 81, 255);
  // sys_mtrx is white and its mask sys_mtrx_m is black, so chart cells where nothing was drawn
  // read 255.
  return {{"sys_map", fixtures::solidPicture(800, 600, 10, 80, 10)},
          {"sys_mapparts", parts},
          {"sys_hkds", cards},
          {"A5000", fixtures::solidPicture(800, 600, 100, 100, 100)},
          {"sys_mtrx", fixtures::solidPicture(800, 1800, 255, 255, 255)},
          {"sys_mtrx_m", fixtures::solidPicture(800, 1800, 0, 0, 0)},
          {"sys_mtrx_face", faces},
          {"sys_mtrx_ret", ret}};
}

// The places' scripts say where they are and go back to main's :back.
std::vector<fixtures::ScriptSource> mapGame(const std::string& main, const std::string& dayTable) {
  // mapctrl carries the day table; each place script shows "at <name>", waits for a click and
  // chains to main's :back.
  std::vector<fixtures::ScriptSource> scripts{{"main", main}, {"mapctrl", dayTable}};
  for (const char* place : {"I_MON", "I_SAKA", "O_SAKA", "A_TUJI", "S_DORI"}) {
    scripts.push_back({place, std::string("at ") + place + "\n\\\n*chain main:back\n"});
  }
  return scripts;
}

class map_game : public ::testing::Test {
 protected:
  // The default day table has three rows of five numbers, all 1 after the first row.
  void write(const std::string& main, const std::string& dayTable = "1,2,3,4,5\n1,1,1,1,1\n1,1,1,1,1\n") {
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", mapGame(main, dayTable));
    fixtures::writePictureArchive(dir.path(), "zr_gra.qar", mapPictures());
  }
  fs::path slot(int n) const { return persist::slotFile({dir.path()}, n); }
  persist::SaveFile savedGame(int n) const {
    // A missing slot file is read as no bytes and parsed like any other data, so callers check
    // that the file exists first when that matters.
    return persist::parseSaveFile(persist::readWholeFile(slot(n)).value_or(std::vector<uint8_t>{})).file;
  }
  ScratchDir dir;
};

// F101, F102, F104: places 1, 2 and 4 on 15 October; F186: place 1 on 1 November, past the table.
TEST(map_open, EarlyDatesMoveOnAndOnlyFlaggedPlacesOfKnownDaysOpen) {
  // The date before and after opening the map, and the card value expected for each of the five
  // places.
  struct Case {
    int32_t date, dateAfter;
    std::array<int32_t, 5> cards;
  };
  // 1001 moves to 1015, while 1015 stays. F186 alone opens nothing on 1101, and 1050 and 1231 open
  // the map with no cards at all.
  const Case cases[] = {{1001, 1015, {1, 2, 0, 4, 0}}, {1015, 1015, {1, 2, 0, 4, 0}}, {1101, 1101, {0, 0, 0, 0, 0}},
                        {1050, 1050, {0, 0, 0, 0, 0}}, {1231, 1231, {0, 0, 0, 0, 0}}};
  const text::DayTable table{{1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
  for (const Case& c : cases) {
    script::VariableTable vars;
    for (int flag : {101, 102, 104, 186}) vars.f.set(flag);
    vars.v(500) = c.date;
    // S180 is set beforehand so that the test shows openMap resetting it to 0.
    vars.s(180) = 2;
    extras::MapState map;
    extras::openMap(map, table, vars, false);
    EXPECT_TRUE(map.open) << c.date;
    EXPECT_EQ(vars.v(500), c.dateAfter) << c.date;
    EXPECT_EQ(vars.s(180), 0);
    EXPECT_EQ(map.cards, c.cards) << c.date;
  }
}

// "*idomap 2" opens the map with screenMode 4 and moves V500 from 1001 to 1015, where F101, F102
// and F104 give cards 1, 2 and 4.
TEST_F(map_game, IdomapShowsTheMapOfTheDateInScreenModeFour) {
  write("!V500=1001;F101=1;F102=1;F104=1\n*idomap 2\n");
  HeadlessGame run(dir.path());
  run.runUntil(300);
  const extras::MapState& map = run.engine.mapNavigation.state;
  EXPECT_TRUE(map.open);
  EXPECT_FALSE(map.chartButton);  // a blank after the name: no chart button
  EXPECT_EQ(run.engine.shell.screenMode, 4);
  EXPECT_EQ(run.engine.game.vars.v(500), 1015);
  EXPECT_EQ(map.cards, (std::array<int32_t, 5>{1, 2, 0, 4, 0}));
}

// Only F101 is set, so place 3's spot shows the bare map and takes no hover.
TEST_F(map_game, AClosedPlaceHasNoMarkerAndNoHover) {
  write("!F101=1\n*idomap2\n");
  // Place 1's marker (238, 228), place 3's (392, 414, closed), the chart button, nothing.
  HeadlessGame run(dir.path(), "200 move 240 230\n400 move 395 416\n600 move 700 500\n800 move 20 20\n");
  const extras::MapState& map = run.engine.mapNavigation.state;
  const Surface& window = run.host.windowContents();
  run.runUntil(300);
  EXPECT_EQ(map.hover, 1);
  // Marker grey 250 through the full mask reads 250·255 >> 8 = 249.
  EXPECT_EQ(window.row(230)[240 * 3], throughFullMask(kMarker));
  EXPECT_EQ(window.row(416)[395 * 3], 10);  // the map itself
  run.runUntil(500);
  EXPECT_EQ(map.hover, 0);
  run.runUntil(700);
  EXPECT_EQ(map.hover, extras::kHoverChartButton);
  // The lit band 200 reads 199, and the unlit band 60 at 900 reads 59.
  EXPECT_EQ(window.row(500)[700 * 3], throughFullMask(200));  // the lit button
  run.runUntil(900);
  EXPECT_EQ(map.hover, 0);
  EXPECT_EQ(window.row(500)[700 * 3], throughFullMask(60));
}

// With 0 or 2 frames in use, the place click empties the call stack and runs I_MON. With 9 frames
// the map stays open in mode 4 and the stack is left at 9.
TEST_F(map_game, APlaceRunsItsScriptWithAnEmptyCallStackUnlessTheStackIsFull) {
  struct Case {
    int calls;  // frames in use when the map opens
    bool jumps;
  };
  for (const Case& c : {Case{0, true}, Case{2, true}, Case{9, false}}) {
    const std::string map = "!F101=1\n*idomap\n";
    // main calls c1, c1 calls c2 … and the last of them opens the map.
    std::vector<fixtures::ScriptSource> scripts =
        mapGame("!S151=1\n*go start\n:back\n\\\n:start\n" + (c.calls == 0 ? map : "*call c1\n"), "1,1,1,1,1\n");
    // c1 … c(n−1) each call the next one, and c(n) opens the map, so n frames are in use when it
    // opens.
    for (int k = 1; k <= c.calls; ++k) {
      scripts.push_back({"c" + std::to_string(k), k == c.calls ? map : "*call c" + std::to_string(k + 1) + "\n"});
    }
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", scripts);
    fixtures::writePictureArchive(dir.path(), "zr_gra.qar", mapPictures());
    HeadlessGame run(dir.path(), "500 click 240 230\n");
    run.runUntil(1000);
    const shell::Engine& e = run.engine;
    if (c.jumps) {
      EXPECT_EQ(e.shell.screenMode, 0) << c.calls;
      EXPECT_EQ(e.game.script.currentScriptName, "I_MON") << c.calls;
      EXPECT_EQ(e.game.script.callDepth, 0) << c.calls;
      EXPECT_FALSE(e.mapNavigation.state.open);
      EXPECT_EQ(e.game.vars.s(152), 1);  // decisions are recorded: place 1
      EXPECT_EQ(e.game.decisions.bytes[0], 1);
    } else {
      EXPECT_EQ(e.shell.screenMode, 4) << c.calls;
      EXPECT_TRUE(e.mapNavigation.state.open);
      EXPECT_EQ(e.game.script.callDepth, 9);
    }
  }
}

// The chart: day 0 with place 1 visited (value 1, column 4), place 2 finished (2, column 2), place 3 not
// visited (column 1); the day table gives face 1 everywhere.
TEST_F(map_game, OnlyVisitedCellsShowFacesFinishedOnesTheStampAndOnlyValueOneCanBeEntered) {
  // The click at 700, 500 opens the chart. The clicks at 470 and 350 hit the finished and the
  // unvisited cell and leave the chart open, and the click at 720 enters place 1.
  write("!V101=1;V102=2;F101=1\n*idomap2\n");
  HeadlessGame run(dir.path(), "200 click 700 500\n400 click 470 250\n600 click 350 250\n800 click 720 250\n");
  const extras::MapState& map = run.engine.mapNavigation.state;
  run.runUntil(300);
  ASSERT_TRUE(map.chart);
  EXPECT_EQ(run.engine.game.vars.s(180), 2);
  const Surface& chart = map.chartPictures.chart;
  // Reads the red byte of row 256 at x = 154 + 128·column + 50: 716 for column 4, 460 for column 2
  // and 332 for column 1, the columns of the clicks made later.
  const auto cellByte = [&](int column) { return chart.row(216 + 40)[(154 + 128 * column + 50) * 3]; };
  EXPECT_EQ(cellByte(4), throughFullMask(kFace));
  EXPECT_EQ(cellByte(2), throughFullMask(kStamp));  // face 2 is past the picture: only the stamp
  // Column 1 was never visited, so the white sys_mtrx shows through.
  EXPECT_EQ(cellByte(1), 255);
  run.runUntil(700);  // the finished cell, then the cell never visited
  EXPECT_TRUE(map.chart);
  EXPECT_EQ(run.engine.shell.screenMode, 4);
  run.runUntil(900);
  EXPECT_FALSE(map.chart);
  EXPECT_EQ(run.engine.shell.screenMode, 0);
  EXPECT_EQ(run.engine.game.script.currentScriptName, "I_MON");
  EXPECT_EQ(run.engine.game.vars.v(500), 1015);
  EXPECT_EQ(run.engine.game.vars.s(180), 0);
}

// The return button at 740, 40 closes the chart and resets S180, while the map and its chart
// button stay.
TEST_F(map_game, TheReturnButtonGoesBackToTheMap) {
  write("!F101=1\n*idomap2\n");
  HeadlessGame run(dir.path(), "200 click 700 500\n400 click 740 40\n");
  run.runUntil(600);
  const extras::MapState& map = run.engine.mapNavigation.state;
  EXPECT_TRUE(map.open);
  EXPECT_FALSE(map.chart);
  EXPECT_TRUE(map.chartButton);
  EXPECT_EQ(run.engine.game.vars.s(180), 0);
}

// Page clicks move by 52 (312 − 260), both pages and the wheel stop at 0 and 312, and a drag keeps
// the 14-row grab offset taken at y 150 on the thumb at 136.
TEST(map_chart_scroll, StaysWithinItsRangeForPagesWheelAndDragging) {
  script::VariableTable vars;
  extras::MapState map;
  map.chart = true;
  for (int k = 0; k < 8; ++k) extras::chartClick(map, vars, 790, 551);  // below the thumb: a page on
  EXPECT_EQ(map.scroll, 312);
  extras::chartClick(map, vars, 790, 140);  // above the thumb: a page back
  EXPECT_EQ(map.scroll, 260);
  for (int k = 0; k < 8; ++k) extras::chartClick(map, vars, 790, 136);
  EXPECT_EQ(map.scroll, 0);
  for (int k = 0; k < 25; ++k) extras::chartWheel(map, -120);
  EXPECT_EQ(map.scroll, 312);
  for (int k = 0; k < 25; ++k) extras::chartWheel(map, 120);
  EXPECT_EQ(map.scroll, 0);
  extras::chartClick(map, vars, 790, 150);  // on the thumb (136 … 239)
  EXPECT_TRUE(map.draggingThumb);
  EXPECT_EQ(map.grabOffset, 14);
  struct Drag {
    int y, scroll;
  };
  // Dragging to y 900 or −40 clamps to 312 and 0, and chartHover reports true for each drag move.
  for (const Drag& d : {Drag{200, 50}, Drag{900, 312}, Drag{-40, 0}, Drag{400, 250}}) {
    EXPECT_TRUE(extras::chartHover(map, vars, 790, d.y));
    EXPECT_EQ(map.scroll, d.scroll) << d.y;
  }
}

// At the deepest scroll of 312, y 380 enters day 17, while 460 and 551 take no click even though
// every cell is marked visited.
TEST(map_chart_cells, TheEndOfTheChartTakesNoClicksBelowDay17) {
  script::VariableTable vars;
  for (int n = 101; n <= 210; ++n) vars.v(n) = 1;  // every cell visited, V191 … V210 too
  extras::MapState map;
  map.chart = true;
  map.scroll = 312;
  struct Case {
    int y;
    int day;  // −1: no jump
  };
  for (const Case& c : {Case{380, 17}, Case{460, -1}, Case{551, -1}}) {
    const extras::ChartClick click = extras::chartClick(map, vars, 200, c.y);
    if (c.day < 0) {
      EXPECT_EQ(click.kind, extras::ChartClick::Kind::None) << c.y;
    } else {
      EXPECT_EQ(click.kind, extras::ChartClick::Kind::EnterCell) << c.y;
      EXPECT_EQ(click.day, c.day);
    }
  }
  map.scroll = 0;
  EXPECT_EQ(extras::chartClick(map, vars, 200, 200).kind, extras::ChartClick::Kind::None);  // the places' row
}

// Each visit to :back adds 1 to V010 and opens the map again, so after the first map and 20 more
// V010 is 21.
TEST_F(map_game, TwentyOneVisitsLeaveTheRingWithTheNewestFirst) {
  write("!F101=1\n:back\n!V010=V010+1\n*idomap\n");
  std::string replay;
  // Each cycle uses three clicks 300 ms apart, starting at place 1's marker, inside its own 1000
  // ms window.
  for (int k = 1; k <= 20; ++k) {  // the first map and twenty more
    const int t = 1000 * k;
    replay += std::to_string(t) + " click 240 230\n" + std::to_string(t + 300) + " click 400 300\n" +
              std::to_string(t + 600) + " click 400 300\n";
  }
  HeadlessGame run(dir.path(), replay);
  // 20 900 ms covers the last cycle's clicks, which end at 20 600.
  run.runUntil(1000 * 20 + 900);
  EXPECT_EQ(run.engine.game.vars.v(10), 21);
  for (int n = 61; n <= 80; ++n) {
    ASSERT_TRUE(fs::exists(slot(n))) << n;
    // Slot 61 holds V010 = 21 and slot 80 holds 2. Twenty slots keep twenty maps, and slot 81 is
    // never written.
    EXPECT_EQ(savedGame(n).v[10], 21 - (n - 61)) << n;  // 61 the 21st map, 80 the second; the first is gone
  }
  EXPECT_FALSE(fs::exists(slot(81)));
}

// The save made while the map shows is written with screenMode 0 and readPos at the map line.
// Loading it while the chart is open closes both, and running on reaches *idomap2 again, giving
// mode 4.
TEST_F(map_game, ASaveOnTheMapSaysMapAndLoadsBackToTheMapLine) {
  write("!F101=1\nbefore\n\\\n*idomap2\n");
  HeadlessGame run(dir.path(), "200 click 400 300\n300 click 400 300\n600 click 700 500\n");
  run.runUntil(400);
  const persist::SaveFile saved = savedGame(61);
  EXPECT_TRUE(saved.description.ends_with("(Map)")) << saved.description;
  EXPECT_EQ(saved.state.screenMode, 0);
  const int32_t mapLine = saved.state.readPos;
  run.runUntil(800);  // the chart is open when the load comes
  ASSERT_TRUE(run.engine.mapNavigation.state.chart);
  run.engine.loadGame(61);
  EXPECT_EQ(run.engine.shell.screenMode, 0);
  EXPECT_FALSE(run.engine.mapNavigation.state.open);
  EXPECT_FALSE(run.engine.mapNavigation.state.chart);
  EXPECT_EQ(run.engine.game.script.readPos, mapLine);
  run.runUntil(2000);
  EXPECT_EQ(run.engine.shell.screenMode, 4);
  EXPECT_TRUE(run.engine.mapNavigation.state.open);
}

// ---- the selection tree ----

// Tree 0: A (branch: A1 leaf, A2 branch with A2x, A3 leaf), B leaf, C leaf; tree 1 one entry.
const std::string kTrees =
    "A,1,\n A1,2,leaf\n A2,3,\n  A2x,4,leaf\n A3,5,leaf\nB,6,leaf\nC,7,leaf\nEND\nOnly,99,leaf\nEND\nALLEND\n";

// sys_st stacks four 30-row bands of 70, 255, 220 and 255.
class tree_game : public ::testing::Test {
 protected:
  void write(const std::string& main) {
    Surface buttons(136, 120);
    fillRect(buttons, 0, 0, 136, 30, 70);
    fillRect(buttons, 0, 30, 136, 30, 255);
    fillRect(buttons, 0, 60, 136, 30, 220);
    fillRect(buttons, 0, 90, 136, 30, 255);
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                                 {{"main", main}, {"seltree", kTrees}, {"leaf", "in the leaf\n\\\n*end\n"}});
    fixtures::writePictureArchive(dir.path(), "zr_gra.qar",
                                  {{"sys_st", buttons}, {"A01", fixtures::solidPicture(800, 600, 30, 30, 30)}});
  }
  ScratchDir dir;
};

// Negative entries mark empty slots and are skipped. `column` must be a valid index into slots.
std::vector<int> slotsOf(const extras::TreeState& tree, int column) {
  std::vector<int> out;
  for (int entry : tree.slots[static_cast<size_t>(column)]) {
    if (entry >= 0) out.push_back(entry);
  }
  return out;
}

// Entries are numbered in kTrees order (A 0, A1 1, A2 2, A2x 3, A3 4, B 5, C 6). T0005 for A3 is
// left clear, so column 0 holds {0, 5, 6} and A's column {1, 2}.
TEST_F(tree_game, HiddenEntriesTakeNoSlotAndTheEntriesBelowMoveUp) {
  write("*gra A01\n!T0001=1;T0002=1;T0003=1;T0004=1;T0006=1;T0007=1\n*seltree 0\n");
  HeadlessGame run(dir.path(), "300 move 80 35\n");
  run.runUntil(200);
  const extras::TreeState& tree = run.engine.treeMenu.state;
  EXPECT_EQ(run.engine.play.choice.kind, text::kChoiceTree);
  EXPECT_EQ(slotsOf(tree, 0), (std::vector<int>{0, 5, 6}));
  run.runUntil(400);
  EXPECT_EQ(slotsOf(tree, 1), (std::vector<int>{1, 2}));  // A3's bit is clear
  EXPECT_TRUE(tree.childrenShown);
  // A is a branch, so hovering it gives no target.
  EXPECT_EQ(tree.hoveredTarget, "");
}

// The sample grid from x 292 rightwards over rows 20 … 469 must match the scene once the pointer
// is back in column 0, while column 1 at x 200 keeps its drawing.
TEST_F(tree_game, MovingBackLeftRestoresTheColumnsRightOfTheCurrentOne) {
  write("*gra A01\n!T0001=1;T0002=1;T0003=1;T0004=1\n*seltree 0\n");
  // A opens column 1; into column 1; A2 opens column 2; back to column 0.
  HeadlessGame run(dir.path(), "200 move 80 35\n300 move 200 35\n400 move 200 65\n500 move 100 65\n");
  const extras::TreeState& tree = run.engine.treeMenu.state;
  run.runUntil(450);
  EXPECT_EQ(tree.column, 1);
  EXPECT_EQ(slotsOf(tree, 2), std::vector<int>{3});
  run.runUntil(600);
  EXPECT_EQ(tree.column, 0);
  EXPECT_EQ(tree.columnsDrawn, 2);
  const Surface& window = run.host.windowContents();
  const Surface& scene = run.engine.surfaces.sceneSurface;
  for (int y = 20; y < 470; y += 7) {
    for (int x = 292; x < 800; x += 13) ASSERT_EQ(window.row(y)[x * 3], scene.row(y)[x * 3]) << x << "," << y;
  }
  EXPECT_NE(window.row(35)[200 * 3], scene.row(35)[200 * 3]);  // column 1 stays
}

// Moving to 200, 35 hovers A1, whose target is the leaf script. The click calls it at depth 1, and
// the click at 1500 passes its wait so *end returns after the tree.
TEST_F(tree_game, ALeafIsCalledAndTheScriptGoesOnAfterTheTree) {
  write("*gra A01\n!T0001=1;T0002=1\n*seltree 0\nafter the tree\n\\\n");
  HeadlessGame run(dir.path(), "200 move 80 35\n300 move 200 35\n400 move 200 35\n500 move 201 36\n"
                               "700 click 201 36\n1500 click 400 300\n");
  run.runUntil(600);
  EXPECT_EQ(run.engine.treeMenu.state.hoveredTarget, "leaf");
  run.runUntil(1200);
  EXPECT_EQ(fixtures::pageText(run.engine), "in the leaf\n");
  EXPECT_EQ(run.engine.game.script.callDepth, 1);
  EXPECT_FALSE(run.engine.treeMenu.state.open);
  EXPECT_EQ(run.engine.play.choice.kind, 0);
  run.runUntil(2500);
  EXPECT_EQ(fixtures::pageText(run.engine), "after the tree\n");
}

// Tree 1's only entry has its bit clear, so the tree waits with an empty column 0. kTrees holds
// trees 0 and 1 only, so 7 and 3 are skipped and reading goes on to "after".
TEST_F(tree_game, ATreeWithNothingVisibleWaitsAndAMissingTreeDoesNothing) {
  struct Case {
    int tree;
    bool waits;
  };
  for (const Case& c : {Case{1, true}, Case{7, false}, Case{3, false}}) {
    write("*gra A01\n*seltree " + std::to_string(c.tree) + "\nafter\n\\\n");
    HeadlessGame run(dir.path());
    run.runUntil(1000);
    EXPECT_EQ(run.engine.play.choice.kind, c.waits ? text::kChoiceTree : 0) << c.tree;
    EXPECT_EQ(fixtures::pageText(run.engine), c.waits ? "" : "after\n") << c.tree;
    if (c.waits) EXPECT_EQ(slotsOf(run.engine.treeMenu.state, 0), std::vector<int>{});
  }
}

// F5 is pressed at 500 while "first" is on screen. Loading slot 99 with the tree open closes it,
// clears the choice and brings back that page.
TEST_F(tree_game, ALoadCancelsTheTree) {
  write("!S000=0\n*gra A01\nfirst\n\\\n!T0001=1\n*seltree 0\n");
  HeadlessGame run(dir.path(), "500 key F5\n2500 click 400 300\n");
  run.runUntil(3000);
  ASSERT_TRUE(run.engine.treeMenu.state.open);
  run.engine.loadGame(99);
  EXPECT_FALSE(run.engine.treeMenu.state.open);
  EXPECT_EQ(run.engine.play.choice.kind, 0);
  EXPECT_EQ(fixtures::pageText(run.engine), "first\n");
}

}  // namespace
}  // namespace tavrin
