// The viewer's pages (gallery, scene replay list, music player) on the headless host, with a "view"
// data script and flat-coloured pictures built here: what is drawn, lit, faded, shown and left.
#include <gtest/gtest.h>

#include <string>

#include "extras/cg_viewer.h"
#include "graphics/surface_set.h"
#include "support/game_builder.h"
#include "text/view_script.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using platform::MouseButton;

// VIEW_0 holds only the page buttons M1 and M2. VIEW_1 is a gallery with two sets of items at x =
// 100 × n; VIEW_2 is a scene replay page whose items give a flag number and a script with an
// optional label; VIEW_3 is the music player. In item 3, the empty field stops the name list
// before CGX, and "cga" is listed as "CGA".
constexpr const char* kView =
    ":VIEW_0\n{\nM1:0,0,10,10\nM2:10,0,20,10\n}\n"
    ":VIEW_1\n{\nTYPE:0\nPLATE:plate\nSET:2\nTHM_SIZE:40,30\nNEXT:700,500,740,530\nPREV:640,500,680,530\n"
    "EXIT:740,560,800,600\nP0:600,0,620,20\nP1:620,0,640,20\n1:100,100\n2:200,100\n3:300,100\n4:400,100\n}\n"
    "{\nGRA:g0,g0l,g0t\n1:cga,CGB,CGC\n2:CGD\n3:CGE,,CGX\n4:CGG\n}\n"
    "{\nGRA:g1,g1l,g1t\n1:CGF\n}\n"
    ":VIEW_2\n{\nTYPE:1\nSET:1\nTHM_SIZE:40,30\nNEXT:700,500,740,530\nPREV:640,500,680,530\n"
    "EXIT:740,560,800,600\n1:100,100\n2:200,100\n}\n{\nGRA:g0,g0l,g0t\n1:5,scene:start\n2:6,scene\n}\n"
    ":VIEW_3\n{\nTYPE:3\nSET:1\nTHM_SIZE:40,30\nNEXT:700,500,740,530\nPREV:640,500,680,530\n"
    "EXIT:740,560,800,600\n1:100,100\n2:200,100\n}\n{\nGRA:g0,g0l,g0t\n}\n";

// Blue levels of the flat pictures.
constexpr uint8_t kNormal = 10, kLit = 200, kThumb = 90, kPlate = 50, kCgA = 130, kCgC = 160;

// `solidPicture` is given the blue level first, which is the byte `windowBlue` reads. Only CGA and
// CGC exist as full pictures; the items themselves are drawn from the g*, g*l, g*t pictures and
// from the plate.
std::vector<fixtures::PictureSource> viewerPictures() {
  auto flat = [](int w, int h, uint8_t b) { return fixtures::solidPicture(w, h, b, 0, 0); };
  return {{"g0", flat(800, 600, kNormal)}, {"g0l", flat(800, 600, kLit)}, {"g0t", flat(800, 600, kThumb)},
          {"g1", flat(800, 600, kNormal)}, {"g1l", flat(800, 600, kLit)}, {"g1t", flat(800, 600, kThumb)},
          {"plate", flat(40, 30, kPlate)}, {"CGA", flat(800, 600, kCgA)},   {"CGC", flat(800, 600, kCgC)}};
}

class viewer : public ::testing::Test {
 protected:
  // Besides `main`, each run writes the view data, the replay scene with the helper it calls, and
  // a `player` script that opens VIEW_3 itself. The first 1000 ms let the game start before a test
  // acts on it.
  void start(const std::string& main = "\\\n") {
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                                 {{"main", main},
                                  {"view", kView},
                                  {"scene", "skipped\n:start\n*call helper\n*end\n"},
                                  {"helper", "helper\n*end\n"},
                                  {"player", "*viewer VIEW_3\nafter the player\n\\\n"}});
    fixtures::writePictureArchive(dir.path(), "zr_gra.qar", viewerPictures());
    game = std::make_unique<HeadlessGame>(dir.path());
    game->runUntil(1000);
  }
  shell::Engine& engine() { return game->engine; }
  extras::ViewerState& state() { return engine().viewerScreen.state; }
  // Each name is turned into its index in the engine's CG list before the flag is set, so it must
  // be spelt as in that list, in upper case.
  void seeCgs(std::initializer_list<const char*> names) {
    for (const char* n : names) engine().global.cgSeen.set(text::cgListIndex(engine().viewerScreen.cgList, n));
  }
  // The move comes first, so that the hover state is updated before the press and release are
  // delivered at the same point.
  void click(int x, int y, MouseButton button = MouseButton::Left) {
    engine().onMouseMove(x, y);
    engine().onMouseDown(button, x, y);
    engine().onMouseUp(button, x, y);
  }
  uint8_t windowBlue(int x, int y) { return game->host.windowContents().row(y)[x * 3]; }

  fixtures::ScratchDir dir;
  std::unique_ptr<HeadlessGame> game;
};

TEST_F(viewer, CgListAndItemStatesFollowTheSeenFlags) {
  start();
  // The list runs set by set, item by item and field by field, upper-cased; CGF is last because it
  // belongs to the second set.
  EXPECT_EQ(engine().viewerScreen.cgList,
            (std::vector<std::string>{"CGA", "CGB", "CGC", "CGD", "CGE", "CGG", "CGF"}));  // CGX is past an empty field
  seeCgs({"CGA", "CGC", "CGD", "CGE"});
  engine().viewerScreen.open("VIEW_1");
  EXPECT_EQ(engine().shell.screenMode, shell::kScreenCgViewer);
  EXPECT_EQ(engine().game.vars.s(0), 2);
  struct Case {
    int item;
    int expectedState;
    uint8_t drawn;  // at the item's position
  };
  // Item 1 has cga and CGC seen but not CGB, so it is only partly seen; item 3 counts only CGE,
  // because CGX never entered the list. CGG is unseen, so item 4 is locked and shows the plate.
  const Case cases[] = {{1, extras::kItemPartlySeen, kNormal},
                        {2, extras::kItemFullySeen, kThumb},
                        {3, extras::kItemFullySeen, kThumb},
                        {4, extras::kItemLocked, kPlate}};
  for (const Case& c : cases) {
    EXPECT_EQ(state().sets[0].states[static_cast<size_t>(c.item)], c.expectedState) << c.item;
    // Items sit at (100 × n, 100) and are 40 × 30 in size, so x = 100 × n + 5, y = 105 falls
    // inside item n.
    EXPECT_EQ(windowBlue(c.item * 100 + 5, 105), c.drawn) << c.item;
  }
  EXPECT_EQ(state().seen, 4);
  EXPECT_EQ(state().total, 7);
  // 4 of 7 seen: 400 / 7 = 57.14, which is truncated to 57.
  EXPECT_EQ(extras::completionPercent(state()), 57);
}

TEST_F(viewer, CgfullMarksTheListedNamesOnly) {
  start("*cgfull\n\\\n");
  // Indexes 0 to 6 are the seven listed names; index 7, one past the list, must stay unset.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(engine().global.cgSeen.get(i), i < 7) << i;
}

TEST_F(viewer, LockedItemNeitherLightsNorClicksAndAPartlySeenOneCyclesItsSeenCgs) {
  start();
  seeCgs({"CGA", "CGC", "CGD"});
  engine().viewerScreen.open("VIEW_1");
  click(405, 105);  // the locked item
  EXPECT_EQ(state().hoverItem, 0);
  EXPECT_EQ(windowBlue(405, 105), kPlate);
  EXPECT_FALSE(state().viewing);

  engine().onMouseMove(105, 105);
  EXPECT_EQ(windowBlue(105, 105), kLit);
  engine().onMouseMove(500, 300);  // away: the item fades back over 16 ticks
  // Waits 600 ms past the current tick so that the fade has finished before the colour is checked.
  game->runUntil(game->host.ticks() + 30 * 20);
  EXPECT_EQ(windowBlue(105, 105), kNormal);

  click(105, 105);
  EXPECT_TRUE(state().viewing);
  // Each click on the item moves on to the next seen CG and wraps around, skipping CGB. "cga" is
  // shown from the CGA picture.
  const std::string shown[] = {"cga", "CGC", "cga", "CGC"};  // CGB is never seen
  for (const std::string& cg : shown) {
    EXPECT_EQ(state().shownCg, cg);
    EXPECT_EQ(windowBlue(400, 300), cg == "CGC" ? kCgC : kCgA);
    click(105, 105);
  }
  // The middle button ends viewing, and the item is drawn in its normal state again.
  click(105, 105, MouseButton::Middle);
  EXPECT_FALSE(state().viewing);
  EXPECT_EQ(windowBlue(105, 105), kNormal);
}

TEST_F(viewer, NextAndPreviousLightAndPageOnlyWithMoreThanOneSet) {
  start();
  struct Case {
    const char* page;
    uint8_t nextLit;
    int setAfterNext, setAfterPrevious;
  };
  // VIEW_1 declares SET:2, so its next button lights and moves to set 1, and previous moves back.
  // VIEW_2 has one set, so neither button lights and the set stays 0.
  const Case cases[] = {{"VIEW_1", kLit, 1, 0}, {"VIEW_2", kNormal, 0, 0}};
  for (const Case& c : cases) {
    engine().viewerScreen.open(c.page);
    engine().onMouseMove(705, 505);
    EXPECT_EQ(windowBlue(705, 505), c.nextLit) << c.page;
    click(705, 505);
    EXPECT_EQ(state().currentSet, c.setAfterNext) << c.page;
    EXPECT_EQ(windowBlue(705, 505), kNormal) << c.page;  // redrawn
    click(645, 505);
    EXPECT_EQ(state().currentSet, c.setAfterPrevious) << c.page;
  }
  engine().viewerScreen.open("VIEW_1");
  click(645, 505);  // before the first set comes the last
  EXPECT_EQ(state().currentSet, 1);
  // Point (605, 5) lies in P0's rectangle, 600 to 620 by 0 to 20.
  click(605, 5);  // set button 0
  EXPECT_EQ(state().currentSet, 0);
  click(15, 5);  // page button 2: another page, the viewer stays
  EXPECT_EQ(state().page, "VIEW_2");
  EXPECT_EQ(state().pageType, text::kViewSceneReplay);
  EXPECT_EQ(engine().shell.screenMode, shell::kScreenCgViewer);
}

TEST_F(viewer, ExitOfTheGalleryAndOfTheMusicPlayer) {
  struct Case {
    const char* page;
    int s000;
    bool replayStays;
  };
  // The gallery exit leaves S000 at 1 and ends the replay; the music player's exit leaves it at 2
  // and keeps the replay running.
  const Case cases[] = {{"VIEW_1", 1, false}, {"VIEW_3", 2, true}};
  for (const Case& c : cases) {
    // `start` runs again for each case, so each case gets a fresh game in the same scratch
    // directory.
    start();
    // Both are opened from inside a replay, so that the replay flag can be seen staying or going.
    engine().sceneReplay.startSceneReplay(shell::ReplayOrigin::Viewer, "player", "");
    game->runUntil(2000);
    // The `player` script has already opened VIEW_3 by the time of this check, so only the gallery
    // is opened here.
    if (std::string(c.page) != "VIEW_3") engine().viewerScreen.open(c.page);
    ASSERT_EQ(state().page, c.page);
    click(105, 105);
    if (state().pageType == text::kViewMusicPlayer) {
      EXPECT_EQ(state().playing, 1);
      EXPECT_EQ(engine().game.vars.s(3), 1);
    }
    // Point (745, 565) lies inside the EXIT rectangle, 740 to 800 by 560 to 600.
    click(745, 565);
    EXPECT_EQ(engine().shell.screenMode, shell::kScreenGame) << c.page;
    EXPECT_EQ(engine().game.vars.s(3), 0) << c.page;  // the music stopped
    EXPECT_EQ(engine().game.vars.s(0), c.s000) << c.page;
    EXPECT_EQ(engine().sceneReplay.replayActive(), c.replayStays) << c.page;
  }
}

TEST_F(viewer, ReplayItemPlaysItsSceneAndComesBackToThePage) {
  start();
  // Item 1 on VIEW_2 names flag 5, so setting it unlocks that item; item 2 names flag 6, which
  // stays unset, so item 2 is locked.
  engine().global.e.set(5);
  engine().viewerScreen.open("VIEW_2");
  EXPECT_EQ(state().sets[0].states[1], extras::kItemFullySeen);
  EXPECT_EQ(state().sets[0].states[2], extras::kItemLocked);
  click(205, 105);  // locked: nothing
  EXPECT_EQ(engine().shell.screenMode, shell::kScreenCgViewer);
  // The replay starts at the label `start` in `scene`, so the line "skipped" before it never
  // reaches the log; `scene` calls `helper` and ends, which returns to VIEW_2 and to `main`.
  click(105, 105);
  EXPECT_TRUE(engine().sceneReplay.replayActive());
  EXPECT_EQ(engine().game.script.currentScriptName, "scene");
  game->runUntil(game->host.ticks() + 2000);
  EXPECT_FALSE(engine().sceneReplay.replayActive());
  EXPECT_EQ(engine().shell.screenMode, shell::kScreenCgViewer);
  EXPECT_EQ(state().page, "VIEW_2");
  EXPECT_EQ(engine().game.script.currentScriptName, "main");
  EXPECT_EQ(fixtures::loggedText(engine()).find("skipped"), std::string::npos);
}

TEST_F(viewer, ConfirmedActionTwoOpensTheReplayPage) {
  start();
  engine().askConfirmation("?", text::kConfirmViewer);
  engine().confirmHover(330, 200);  // on "是"
  engine().confirmClose(false);
  EXPECT_EQ(state().page, "VIEW_2");
  EXPECT_EQ(engine().shell.screenMode, shell::kScreenCgViewer);
}

// The fade blends whole blocks of eight pixels, clipped to the picture, with the lit weight counter × 8 / 256.
TEST(viewer_tick, FadeWidthsRoundUpToEightPixelsAndStayInThePicture) {
  graphics::SurfaceSet surfaces;
  surfaces.sceneSurface = fixtures::solidPicture(800, 600, 0, 0, 0);
  surfaces.backgroundSurface = fixtures::solidPicture(800, 600, 200, 200, 200);
  surfaces.backSurface = fixtures::solidPicture(800, 600, 7, 7, 7);
  extras::ViewerState state;
  // x from 100 to 110 is 10 pixels, rounded up to 16, so x from 100 to 115 is blended and 116 is
  // not.
  state.items[1] = {100, 10, 110, 12};  // 10 pixels wide: 16 are blended
  // It starts at 795, so only the 5 columns up to 799 lie in the picture.
  state.items[2] = {795, 20, 805, 22};  // at the right edge: 5
  state.fade[1] = state.fade[2] = extras::kViewerFadeTicks;
  state.fade[3] = extras::kViewerFadeTicks;  // under the pointer: kept lit
  state.hoverItem = 3;
  state.items[3] = {300, 30, 310, 32};
  const extras::ViewerSurfaces target{surfaces.sceneSurface, surfaces.backgroundSurface, surfaces.centreCharSurface,
                                      surfaces.backSurface};
  ASSERT_TRUE(extras::viewerTick(state, target));
  // One tick lowers the counter from 16 to 15: 200 × 15 × 8 / 256 = 93.75, stored as 93.
  const uint8_t blended = static_cast<uint8_t>(200 * 15 * 8 / 256);  // counter 15 after the step
  auto at = [&](int x, int y) { return surfaces.backSurface.row(y)[x * 3]; };
  EXPECT_EQ(at(100, 10), blended);
  EXPECT_EQ(at(115, 11), blended);
  EXPECT_EQ(at(116, 11), 7);
  EXPECT_EQ(at(99, 10), 7);
  EXPECT_EQ(at(799, 20), blended);
  EXPECT_EQ(at(305, 30), 7);
  EXPECT_EQ(state.fade[1], 15);
  EXPECT_EQ(state.fade[3], extras::kViewerFadeTicks);
  // After 15 more ticks, item 1's counter is 0 and its pixel equals the scene's 0. The next tick
  // returns false, while the hovered item's counter is still held at `kViewerFadeTicks`.
  for (int t = 0; t < 15; ++t) extras::viewerTick(state, target);
  EXPECT_EQ(at(100, 10), 0);
  EXPECT_FALSE(extras::viewerTick(state, target));
}

TEST(view_script, ReaderTrimsSkipsAndSplitsBlocks) {
  // This text has spaces around the page name, key and values, a blank line, a line with no colon,
  // and an empty field between b and c.
  text::ViewScriptReader reader("  :VIEW_5  \n{\n\n  KEY : a, b ,,c \nbare\n}\n{\nX:1\n}\n");
  ASSERT_TRUE(reader.seekPage(" VIEW_5 "));
  const std::vector<text::ViewEntry> header = reader.readBlock();
  ASSERT_EQ(header.size(), 2u);
  EXPECT_EQ(header[0].key, "KEY");
  // `viewFields` keeps the empty field, while `itemCgNames` stops at it, which is the same rule
  // that leaves CGX out of the gallery list.
  EXPECT_EQ(text::viewFields(header[0].value), (std::vector<std::string_view>{"a", "b", "", "c"}));
  EXPECT_EQ(text::itemCgNames(header[0].value), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_EQ(header[1].key, "bare");
  // The second block holds the single entry X:1.
  EXPECT_EQ(reader.readBlock(1).size(), 1u);
  EXPECT_FALSE(reader.seekPage("VIEW_6"));
}

TEST(view_script, CgListStopsAt2000Names) {
  std::string fullSet = "{\n";
  // 30 items of 50 names each make 1500 names per set; each line's trailing comma leaves an empty
  // last field, which adds no name.
  for (int i = 1; i <= 30; ++i) {
    fullSet += std::to_string(i) + ":";
    for (int k = 0; k < 50; ++k) fullSet += "N" + std::to_string(i * 100 + k) + ",";
    fullSet += "\n";
  }
  fullSet += "}\n";
  // The header declares two sets: the 1500 names, then "last", for 1501 names, upper-cased.
  const std::vector<std::string> list = text::buildCgList(":VIEW_1\n{\nSET:2\n}\n" + fullSet + "{\n1:last\n}\n");
  ASSERT_EQ(list.size(), 1501u);
  EXPECT_EQ(list.back(), "LAST");
  // Two full sets give 3000 names, so the list stops at `kMaxCgListNames`.
  EXPECT_EQ(text::buildCgList(":VIEW_1\n{\nSET:2\n}\n" + fullSet + fullSet).size(), text::kMaxCgListNames);
}

}  // namespace
}  // namespace tavrin
