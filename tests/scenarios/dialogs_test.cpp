// The dialogs in a running game: `setname` and its dialog, "設定" and the settings dialog, and the
// display-mode changes the settings dialog leaves to its closing.
#include <gtest/gtest.h>

#include "app/state_dump.h"
#include "base/encoding.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using fixtures::ScratchDir;
using persist::kMainSection;

// Produces the text of a settings file with one section header and the given key=value lines under
// it. It is passed to HeadlessGame as the starting settings.
std::string settingsWith(const std::string& lines) { return "[Software\\Korvadelle\\ZENFO]\n" + lines; }

// The settings as the file on disk holds them now.
persist::SettingsStore settingsOnDisk(const HeadlessGame& run) { return persist::SettingsStore(run.settings.path()); }

class DialogGame : public ::testing::Test {
 protected:
  void writeGame(const std::string& main) { fixtures::writeScriptArchive(game.path(), "zr_data.qar", {{"main", main}}); }
  // Returns the name of the modal dialog, or an empty string when none is open.
  static std::string openDialog(const HeadlessGame& run) {
    const tools::Dialog* d = run.engine.dialogs.modal();
    return d ? std::string(d->name()) : "";
  }
  ScratchDir game;
};

using name_entry_game = DialogGame;
using settings_dialog_game = DialogGame;
using display_modes = DialogGame;

TEST_F(name_entry_game, TheScriptWaitsForTwoGoodNamesAndThenUsesThem) {
  // The script opens the name dialog and then prints a line built from the two names.
  writeGame("*setname\n＄０[$1]さん\n\\\n");
  // The click at 100 ms reaches *setname. The half-width surname at 200 ms is refused by the ok at
  // 210 ms. The given name at 310 ms carries a trailing blank, and the close at 320 ms comes while
  // the dialog is open.
  HeadlessGame run(game.path(),
                   "100 click 400 300\n"
                   "200 dialog nameEntry surname ﾀｶｾ\n210 dialog nameEntry ok\n"
                   "300 dialog nameEntry surname 朝霧\n310 dialog nameEntry given 澪 \n"
                   "320 close\n400 dialog nameEntry ok\n");
  run.runUntil(250);
  EXPECT_EQ(openDialog(run), "nameEntry");
  EXPECT_TRUE(run.engine.shell.modalOpen);
  // Nothing is printed while the script waits on the dialog.
  EXPECT_EQ(fixtures::pageText(run.engine), "");
  const std::string dump = app::dumpState(run.engine);
  EXPECT_NE(dump.find(R"("open": "nameEntry",)"), std::string::npos);
  EXPECT_NE(dump.find(R"("surname": "高瀬",)"), std::string::npos);  // the refused name was put back
  run.runUntil(350);
  EXPECT_FALSE(run.engine.closed());  // a close while the dialog is open is refused
  run.runUntil(1000);
  EXPECT_EQ(openDialog(run), "");
  EXPECT_FALSE(run.engine.shell.modalOpen);
  // Both names are printed; the trailing blank typed after the given name is gone.
  EXPECT_EQ(fixtures::pageText(run.engine), "朝霧澪さん\n");
  // S006 is 1 because 朝霧 differs from 高瀬, as the next test pins down.
  EXPECT_EQ(run.engine.game.vars.s(6), 1);
  // The stored given name has no trailing blank either.
  EXPECT_EQ(settingsOnDisk(run).readString(kMainSection, "PlayerName2", ""), "澪");
}

TEST_F(name_entry_game, S006FollowsWhetherTheSurnameIsTheDefault) {
  writeGame("*setname\n\\\n");
  // The settings start with PlayerName=水城, yet typing 高瀬 gives S006 = 0. The flag therefore
  // compares against 高瀬, not against the stored surname.
  for (auto [surname, flag] : {std::pair{"高瀬", 0}, {"朝霧", 1}}) {
    HeadlessGame run(game.path(),
                     std::string("100 dialog nameEntry surname ") + surname + "\n110 dialog nameEntry ok\n", 1,
                     settingsWith("PlayerName=水城\n"));
    run.runUntil(500);
    EXPECT_EQ(run.engine.game.vars.s(6), flag) << surname;
    EXPECT_EQ(run.engine.mirror.playerName, surname);
  }
}

TEST_F(settings_dialog_game, ASliderIsStoredBeforeTheDialogClosesAndEscapeKeepsIt) {
  writeGame("one\n\\\ntwo\n\\\n");
  // SpeedButton2 opens the settings dialog. The slider events, the click and the Escape all arrive
  // while it is open.
  HeadlessGame run(game.path(),
                   "500 menu SpeedButton2\n600 dialog settings Vol3 -1500\n610 dialog settings MasterVolume -800\n"
                   "620 click 400 300\n700 key Escape\n");
  run.runUntil(650);
  EXPECT_EQ(openDialog(run), "settings");
  // The script is paused while the dialog is open.
  EXPECT_FALSE(run.engine.shell.interpreterRunning);
  // The slider value is already on disk before the dialog closes.
  EXPECT_EQ(settingsOnDisk(run).readInt(kMainSection, "Vol3", 0), -1500);
  run.runUntil(900);
  EXPECT_EQ(openDialog(run), "");
  EXPECT_TRUE(run.engine.shell.interpreterRunning);
  EXPECT_FALSE(run.engine.shell.modalOpen);
  EXPECT_EQ(fixtures::pageText(run.engine), "one\n");  // the click while it was open did nothing
  // Escape closes the dialog without rolling the slider back: the file, the engine's copy and the
  // dump all keep -1500.
  EXPECT_EQ(settingsOnDisk(run).readInt(kMainSection, "Vol3", 0), -1500);
  // Vol3 appears at index 2 of mirror.volume.
  EXPECT_EQ(run.engine.mirror.volume[2], -1500);
  const std::string dump = app::dumpState(run.engine);
  EXPECT_NE(dump.find(R"("masterVolume": -800)"), std::string::npos);
  EXPECT_NE(dump.find(R"("Vol3": -1500)"), std::string::npos);
}

TEST_F(settings_dialog_game, TheWindowStyleAndTheTextSpeedApply) {
  // S050 is set before the dialog opens. S051 is expected to become 1 once the new window style is
  // accepted.
  writeGame("!S050=1\none\n\\\ntwo two two two two two two\n\\\n");
  // The solidPicture colours are given as blue, green, red, so the first byte of row 0 tells the
  // two window pictures apart: 200 for sys_tw and 10 for sys_tw2.
  fixtures::writePictureArchive(game.path(), "zr_gra.qar",
                                {{"sys_tw", fixtures::solidPicture(776, 340, 200, 200, 200)},
                                 {"sys_tw2", fixtures::solidPicture(776, 340, 10, 20, 30)}});
  HeadlessGame run(game.path(),
                   "500 menu SpeedButton2\n600 dialog settings TXWStyle 1\n610 dialog settings Delay 1\n"
                   "620 dialog settings ok\n1000 click 400 300\n");
  run.runUntil(400);
  EXPECT_EQ(run.engine.windowPictures.windowImage.row(0)[0], 200);
  run.runUntil(700);
  EXPECT_EQ(run.engine.game.vars.s(51), 1);
  EXPECT_EQ(run.engine.windowPictures.windowImage.row(0)[0], 10);  // sys_tw2
  run.runUntil(1040);
  // Only 40 ms after the click, the whole long line is shown because Delay is now 1.
  EXPECT_EQ(fixtures::pageText(run.engine), "two two two two two two two\n");  // typed at once
}

TEST_F(display_modes, FullScreenThenWindowEndsWithTheFormerGeometry) {
  writeGame("one\n\\\n");
  // The first dialog switches to full screen and confirms with ok. The second switches back to
  // window and closes with Escape, which still applies the change.
  HeadlessGame run(game.path(),
                   "500 menu SpeedButton2\n600 dialog settings SMode 1\n700 dialog settings ok\n"
                   "1500 menu SpeedButton2\n1600 dialog settings SMode 0\n1700 key Escape\n",
                   1, settingsWith("Left=120\nTop=80\n"));
  run.runUntil(1000);
  EXPECT_EQ(run.host.displayMode(), platform::DisplayMode::FullScreen);
  EXPECT_TRUE(run.engine.shell.fullScreenActive);
  run.runUntil(2500);
  EXPECT_EQ(run.host.displayMode(), platform::DisplayMode::Window);
  EXPECT_FALSE(run.engine.shell.fullScreenActive);
  EXPECT_EQ(settingsOnDisk(run).readInt(kMainSection, "SMode", -1), 0);
  // The window is placed at 120,80 at start, moves to 0,0 for full screen, and returns to 120,80
  // from the starting settings.
  EXPECT_EQ(run.host.windowPositions(), (std::vector<std::pair<int, int>>{{120, 80}, {0, 0}, {120, 80}}));
  EXPECT_NE(app::dumpState(run.engine).find(R"("displayMode": "window")"), std::string::npos);
}

// SMode 2 → 0: the borderless layout is undone when the dialog closes, not at the next start.
TEST_F(display_modes, BorderlessToWindowAtOnce) {
  writeGame("one\n\\\n");
  HeadlessGame run(game.path(), "500 menu SpeedButton2\n600 dialog settings SMode 0\n700 dialog settings ok\n", 1,
                   settingsWith("SMode=2\n"));
  run.runUntil(400);
  EXPECT_EQ(run.host.displayMode(), platform::DisplayMode::Borderless);
  run.runUntil(1000);
  EXPECT_EQ(run.host.displayMode(), platform::DisplayMode::Window);
  EXPECT_FALSE(run.engine.shell.fullScreenActive);
}

// The dialog is centred on the owner by integer halves and then pushed inside the screen. Case
// one: 100 + (808 − 237) / 2 = 385 and 100 + (650 − 101) / 2 = 374. Case three: 1500 + 168 = 1668
// is pulled back to 1920 − 471 = 1449, and 900 + 163 = 1063 to 1080 − 323 = 757. Case four: the
// right-edge limit 1920 − 2000 = −80 loses to the left edge, 0.
TEST(display_dialog_placement, CentredOverTheOwnerThenInsideTheScreen) {
  const platform::PlacementRect screen{0, 0, 1920, 1080};
  const struct {
    platform::PlacementRect owner;
    int width, height;
    int x, y;
  } cases[] = {
      {{100, 100, 808, 650}, 237, 101, 385, 374},   // integer halves of the differences
      {{-300, -200, 808, 650}, 471, 323, 0, 0},     // owner partly off the left and top
      {{1500, 900, 808, 650}, 471, 323, 1449, 757},  // off the right and bottom
      {{0, 0, 808, 650}, 2000, 1200, 0, 0},         // larger than the screen: the corner wins
  };
  for (const auto& c : cases) {
    const platform::PlacementRect p = platform::placeDialog(c.owner, c.width, c.height, screen);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

}  // namespace
}  // namespace tavrin
