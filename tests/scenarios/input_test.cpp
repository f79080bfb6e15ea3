// The player's input on the headless host: skipping and automatic advance from the keyboard, the speed
// gauge, hiding the text window, the character keys, the menu bar and its commands, the display modes.
#include <gtest/gtest.h>

#include "app/state_dump.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using fixtures::ScratchDir;
using platform::MenuCommand;

// Pages that each wait for a click.
std::string pages(int count) {
  // Each page is a line of text followed by a backslash line, the click wait; pages(2) gives "page
  // 1\n\\\npage 2\n\\\n".
  std::string text;
  for (int i = 1; i <= count; ++i) text += "page " + std::to_string(i) + "\n\\\n";
  return text;
}

// Puts the lines under the settings section that hostile_values_test.cpp also uses, so
// HeadlessGame reads them as the game's settings.
std::string settingsWith(const std::string& lines) { return "[Software\\Korvadelle\\ZENFO]\n" + lines; }

// Each test gets its own ScratchDir, so games written by writeGame never share a directory between
// tests.
class Input : public ::testing::Test {
 protected:
  void writeGame(const std::string& main) { fixtures::writeScriptArchive(game.path(), "zr_data.qar", {{"main", main}}); }
  // Dereferences the entry without a check, so each command passed in must have an entry in the
  // engine's menu bar.
  static const platform::MenuEntry& button(const HeadlessGame& run, MenuCommand command) {
    return *run.engine.menuBar.button(command);
  }
  ScratchDir game;
};

// Shift is held from 1000 to 2000 ms of virtual time; checks are made before it (900), while held
// (1500) and after release (2500, 3000).
TEST_F(Input, ShiftSkipsAtItsLevelWhileHeldAndReleasingStops) {
  writeGame(pages(200));
  // SkipMode 0 and 2 both give skip level 1, and SkipMode 1 gives level 2.
  for (auto [skipMode, level] : {std::pair{0, 1}, {1, 2}, {2, 1}}) {
    HeadlessGame run(game.path(), "1000 keydown Shift\n2000 keyup Shift\n", 1,
                     settingsWith("SkipMode=" + std::to_string(skipMode) + "\n"));
    run.runUntil(900);
    EXPECT_EQ(fixtures::pageText(run.engine), "page 1\n");
    run.runUntil(1500);
    EXPECT_EQ(run.engine.shell.skipLevel, level) << "SkipMode " << skipMode;
    EXPECT_EQ(run.engine.game.vars.s(60), 1);
    const std::string during = fixtures::pageText(run.engine);
    EXPECT_NE(during, "page 1\n");  // the click waits pass by themselves
    run.runUntil(2500);
    EXPECT_EQ(run.engine.shell.skipLevel, 0);
    EXPECT_EQ(run.engine.game.vars.s(60), 0);
    EXPECT_EQ(run.engine.game.script.clickWaitKind, 1);  // waiting for the player again
    // If skipping had gone on after the release, the page shown at 2500 would differ from the one
    // at 3000.
    const std::string after = fixtures::pageText(run.engine);
    run.runUntil(3000);
    EXPECT_EQ(fixtures::pageText(run.engine), after);
  }
}

// Ctrl starts automatic advance at the remembered S027, the gauge click changes the speed to 7,
// and S027 keeps 7 through Ctrl off, so the next Ctrl resumes at 7, not at the start-up 2.
TEST_F(Input, CtrlTwiceReturnsAutomaticAdvanceToTheSameSpeed) {
  writeGame("!S027=2\n" + pages(100));
  // Ctrl on at the remembered 2, the gauge to 7, Ctrl off and on again.
  HeadlessGame run(game.path(), "500 key Ctrl\n600 click 760 536\n700 key Ctrl\n800 key Ctrl\n");
  // The first Ctrl copies S027 = 2 into S026 and sets S061 to 1.
  run.runUntil(550);
  EXPECT_EQ(run.engine.game.vars.s(26), 2);
  EXPECT_EQ(run.engine.game.vars.s(61), 1);
  // The caption turns blue while automatic advance runs and black when it stops.
  EXPECT_EQ(button(run, MenuCommand::SpeedButton7).captionColour, shell::kCaptionBlue);
  run.runUntil(650);
  EXPECT_EQ(run.engine.game.vars.s(26), 7);
  run.runUntil(750);
  // Switching off zeroes S026 but leaves the last speed in S027.
  EXPECT_EQ(run.engine.game.vars.s(26), 0);
  EXPECT_EQ(run.engine.game.vars.s(27), 7);
  EXPECT_EQ(button(run, MenuCommand::SpeedButton7).captionColour, shell::kCaptionBlack);
  run.runUntil(850);
  EXPECT_EQ(run.engine.game.vars.s(26), 7);
  // The engine's menu view and the host's copy must agree after each change, or the host was not
  // sent the update.
  EXPECT_EQ(run.host.menuBar().buttons.size(), run.engine.menuBar.view().buttons.size());  // the host was told
}

// Using the comment's rule, step k starts at row 422 + 48 + 11·(k − 1). 422 + 48 is step 1, 422 +
// 157 is still step 10 (147 … 157), and 422 + 158 falls below the gauge, so the advance stops.
TEST_F(Input, TheGaugeSetsTheSpeedByRowAndAClickBesideItStopsTheAdvance) {
  writeGame(pages(100));
  // y = windowY + 48 + 11·4 is the fifth step; x = 755 lies just outside the gauge.
  for (auto [x, y, speed] : {std::tuple{760, 422 + 92, 5}, {760, 422 + 48, 1}, {760, 422 + 157, 10},
                             {755, 422 + 92, 0}, {760, 422 + 158, 0}}) {
    HeadlessGame run(game.path(), "500 key Ctrl\n600 click " + std::to_string(x) + " " + std::to_string(y) + "\n");
    run.runUntil(700);
    EXPECT_EQ(run.engine.game.vars.s(26), speed) << x << "," << y;
    // S027 is checked only when a speed was picked; for a click beside the gauge only S026 = 0 is
    // checked.
    if (speed != 0) {
      EXPECT_EQ(run.engine.game.vars.s(27), speed);
    }
  }
}

// Shift is held from 500 with SkipMode=1; the click at 800 must end skipping but leave the page
// waiting with clickWaitKind 1.
TEST_F(Input, AClickEndsSkippingWithoutEndingTheClickWait) {
  writeGame(pages(100));
  HeadlessGame run(game.path(), "500 keydown Shift\n800 click 400 300\n", 1, settingsWith("SkipMode=1\n"));
  run.runUntil(1000);
  EXPECT_EQ(run.engine.shell.skipLevel, 0);
  EXPECT_EQ(run.engine.game.vars.s(60), 0);
  EXPECT_EQ(run.engine.game.script.clickWaitKind, 1);
}

// Hiding also locks the menu and disables the menu bar, and neither right click counts as the
// click that ends the wait.
TEST_F(Input, RightClickHidesTheTextWindowAndASecondShowsIt) {
  writeGame("first\n\\\nsecond\n");
  HeadlessGame run(game.path(), "1000 rclick 400 300\n2000 rclick 400 300\n");
  run.runUntil(900);
  // Both surfaces are painted before the first right click at 1000. Reading 10 afterwards shows
  // the scene drawn alone, and reading 200 after the second shows the window contents put back as
  // they were.
  run.engine.surfaces.sceneSurface.fill(10, 20, 30);
  run.host.windowContents().fill(200, 200, 200);
  run.runUntil(1500);
  EXPECT_EQ(run.engine.shell.screenMode, shell::kScreenTextHidden);
  EXPECT_TRUE(run.engine.shell.menuLocked);
  EXPECT_FALSE(run.engine.menuBar.view().enabled);
  EXPECT_EQ(run.host.windowContents().row(300)[0], 10);  // the scene without the window
  EXPECT_EQ(run.engine.game.script.clickWaitKind, 1);
  run.runUntil(2500);
  EXPECT_EQ(run.engine.shell.screenMode, shell::kScreenGame);
  EXPECT_FALSE(run.engine.shell.menuLocked);
  EXPECT_TRUE(run.engine.menuBar.view().enabled);
  EXPECT_EQ(run.host.windowContents().row(300)[0], 200);  // the window as it was
  EXPECT_EQ(run.engine.game.script.clickWaitKind, 1);      // neither click ended the wait
  EXPECT_EQ(fixtures::pageText(run.engine), "first\n");
}

// Each case starts a new game, so a replay's keys act on the first page only.
TEST_F(Input, CharacterKeysActAtThePointer) {
  writeGame("first\n\\\nsecond\n\\\nthird\n");
  struct Case {
    const char* replay;
    int screenMode;
    const char* page;
  };
  // Enter acts at the pointer, so the first case moves the pointer onto the scene first. Escape
  // and Space hide the window (mode 1), a second Space shows it, and Backspace changes neither the
  // mode nor the page.
  for (const Case& c : {Case{"500 move 400 300\n600 key Enter\n", 0, "second\n"},
                        Case{"600 key Escape\n", 1, "first\n"},
                        Case{"600 key Space\n", 1, "first\n"},
                        Case{"600 key Space\n700 key Space\n", 0, "first\n"},
                        Case{"600 key Escape\n700 key Enter\n", 0, "first\n"},  // the click only shows the window
                        Case{"600 key Backspace\n", 0, "first\n"}}) {
    HeadlessGame run(game.path(), c.replay);
    run.runUntil(1000);
    EXPECT_EQ(run.engine.shell.screenMode, c.screenMode) << c.replay;
    EXPECT_EQ(fixtures::pageText(run.engine), c.page) << c.replay;
  }
}

// The click at 500 passes the first wait, so S000=1 has run by 700.
TEST_F(Input, MenuStateFollowsS000AndTheLock) {
  writeGame("\\\n!S000=1\n\\\n");
  HeadlessGame run(game.path(), "500 click 1 1\n");
  run.runUntil(400);  // S000 = 3 at start: save, load and save-edit off
  EXPECT_FALSE(button(run, MenuCommand::SpeedButton3).enabled);
  EXPECT_FALSE(button(run, MenuCommand::SpeedButton4).enabled);
  EXPECT_TRUE(button(run, MenuCommand::SpeedButton1).enabled);
  run.runUntil(700);
  EXPECT_FALSE(button(run, MenuCommand::SpeedButton3).enabled);  // S000 = 1: no saving
  EXPECT_TRUE(button(run, MenuCommand::SpeedButton4).enabled);
  EXPECT_TRUE(button(run, MenuCommand::SpeedButton5).enabled);
  EXPECT_FALSE(button(run, MenuCommand::SpeedButton5).visible);  // no path shows it
  // Reads the host's copy so that the flag reaches the platform side, not just the engine's view;
  // it stays false if SpeedButton4 is absent there.
  bool enabledInHost = false;
  for (const platform::MenuEntry& e : run.host.menuBar().buttons) {
    if (e.command == MenuCommand::SpeedButton4) enabledInHost = e.enabled;
  }
  EXPECT_TRUE(enabledInHost);
}

// The text that follows `key` in a state dump, up to the next comma or closing brace.
std::string dumped(const std::string& json, const std::string& key, size_t from = 0) {
  // The key is searched with its quotes, colon and space, starting at `from`; when `from` is npos
  // the search fails too and the result is empty.
  const size_t at = json.find("\"" + key + "\": ", from);
  if (at == std::string::npos) return "";
  // Skips the key plus four characters (two quotes, the colon and the space). For "\"locked\":
  // false," the value starts 10 characters after the match and ends before the comma, giving
  // "false".
  const size_t start = at + key.size() + 4;
  return json.substr(start, json.find_first_of(",}\n", start) - start);
}

TEST_F(Input, TheStateDumpShowsThePlayModesAndTheMenu) {
  writeGame("!S000=1\n" + pages(50));
  // Shift and Ctrl arrive at the same 500 ms: SkipMode=1 gives skip level 2, and Ctrl starts the
  // advance at the start-up speed 5.
  HeadlessGame run(game.path(), "500 keydown Shift\n500 key Ctrl\n", 1, settingsWith("SkipMode=1\n"));
  run.runUntil(700);
  const std::string json = app::dumpState(run.engine);
  EXPECT_EQ(dumped(json, "skipLevel"), "2");
  EXPECT_EQ(dumped(json, "autoSpeed"), "5");
  EXPECT_EQ(dumped(json, "locked"), "false");
  // Searching from a button's name takes the first "enabled" after it, so each check reads that
  // button's own field.
  EXPECT_EQ(dumped(json, "enabled", json.find("\"SpeedButton3\"")), "false");
  EXPECT_EQ(dumped(json, "enabled", json.find("\"SpeedButton4\"")), "true");
  EXPECT_EQ(dumped(json, "caption", json.find("\"SpeedButton7\"")), "\"自動送り\"");
}

// Each command runs at its own time, so the effect of one is checked before the next is sent.
TEST_F(Input, MenuCommandsActOnlyWhenTheirEntryIsShownAndEnabled) {
  writeGame(pages(50));
  HeadlessGame run(game.path(),
                   "500 menu SpeedButton7\n600 menu TrackBar1 2\n700 menu SpeedButton6\n800 menu SpeedButton1\n");
  run.runUntil(650);
  EXPECT_EQ(run.engine.game.vars.s(26), 5);  // on at the start-up speed; the hidden slider does nothing
  run.runUntil(750);
  EXPECT_EQ(run.engine.game.vars.s(151), 0);  // SpeedButton6 is hidden
  EXPECT_EQ(run.host.popupMenuOpenings(), 0);
  run.runUntil(850);
  EXPECT_EQ(run.host.popupMenuOpenings(), 1);
  EXPECT_EQ(run.engine.game.vars.s(26), 0);  // opening the pop-up stops the advance
  EXPECT_EQ(button(run, MenuCommand::SpeedButton7).captionColour, shell::kCaptionBlack);
}

// The queued "no" answers the first N7 at 500, which cancels. The second N7 at 900 has no answer
// queued and closes the engine.
TEST_F(Input, QuitGameFromThePopUpAsksFirst) {
  writeGame(pages(5));
  HeadlessGame run(game.path(), "500 answer no\n500 menu N7\n900 menu N7\n");
  run.runUntil(800);
  EXPECT_FALSE(run.engine.closed());
  // The last host message records both the question shown and the Cancel answer given.
  EXPECT_EQ(run.host.messages().back(), "确认: ゲームを終了しますか？ [Cancel]");
  run.runUntil(1000);
  EXPECT_TRUE(run.engine.closed());
}

// *exitgame closes the engine, so each case also checks the mode left behind. Only SMode=1 sets
// fullScreenActive.
TEST_F(Input, DisplayModeFollowsSModeAndIsLeftAtTheEnd) {
  writeGame("*exitgame\n");
  for (auto [sMode, mode, active] : {std::tuple{0, platform::DisplayMode::Window, false},
                                     {1, platform::DisplayMode::FullScreen, true},
                                     {2, platform::DisplayMode::Borderless, false}}) {
    HeadlessGame run(game.path(), "", 1, settingsWith("SMode=" + std::to_string(sMode) + "\n"));
    run.runUntil(10);
    EXPECT_EQ(run.host.displayMode(), mode) << "SMode " << sMode;
    EXPECT_EQ(run.engine.shell.fullScreenActive, active);
    run.runUntil(1000);
    ASSERT_TRUE(run.engine.closed());
    // Leaving restores the window from full screen; the borderless layout stays until the next start.
    EXPECT_EQ(run.host.displayMode(), sMode == 1 ? platform::DisplayMode::Window : mode);
  }
}

// Count 4 with hovered values 4 and 5 pins down the results at and past the end of the list, as
// well as inside it.
TEST(ListChoiceKeys, UpAndDownGoToTheNeighbourOrTheEnds) {
  struct Case {
    int hovered, count;
    bool up;
    int target;
  };
  for (const Case& c : {Case{0, 4, true, 0}, {1, 4, true, 0}, {3, 4, true, 1}, {4, 4, true, 2}, {5, 4, true, 0},
                        Case{0, 4, false, 3}, {1, 4, false, 1}, {3, 4, false, 3}, {4, 4, false, 3}}) {
    shell::ChoiceList list;
    list.hovered = c.hovered;
    list.count = c.count;
    EXPECT_EQ(shell::choiceTargetIndex(list, c.up), c.target) << c.hovered << (c.up ? " up" : " down");
  }
}

// The window is moved before the run, so the origin taken when Enter arrives at 100 reflects that
// position.
TEST_F(Input, APointerWarpArrivesAsAMove) {
  writeGame("\\\n");
  HeadlessGame run(game.path(), "100 key Enter\n");
  run.host.setWindowPosition(50, 70);
  run.runUntil(200);
  const platform::ScreenPoint origin = run.engine.shell.pointerOrigin;  // taken at the key
  EXPECT_EQ(origin.x, 50);
  // The origin lies 24 rows below the window's top edge (70 + 24 = 94).
  EXPECT_EQ(origin.y, 70 + 24);
  // The warp is given relative to the origin, and after pumping events the engine sees it as
  // pointer coordinates 123, 456.
  run.host.warpPointer(origin, 123, 456);
  run.host.pumpEvents();
  EXPECT_EQ(run.engine.shell.pointerX, 123);
  EXPECT_EQ(run.engine.shell.pointerY, 456);
}

}  // namespace
}  // namespace tavrin
