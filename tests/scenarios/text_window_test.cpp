// The text window on the headless host: the panel over the scene, the click-wait icon, the log, the
// text hook.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/game_builder.h"
#include "base/encoding.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;

// Mask level written into the lower half of the window image; the expected colours below weight
// the window by this value and the scene by 255 minus it, each term shifted right by 8.
constexpr uint8_t kPanelMask = 128;

// The window image: one colour over a half mask; the icon strip: frame k is grey level 10·k + 5.
std::vector<fixtures::PictureSource> windowPictures() {
  graphics::Surface window = fixtures::solidPicture(776, 340, 200, 100, 50);
  // Rows 170 to 339 are overwritten across the whole stride with the mask value, so only the top
  // half keeps the 200, 100, 50 colour.
  for (int y = 170; y < 340; ++y) std::fill_n(window.row(y), window.stride(), kPanelMask);
  graphics::Surface icon(360, 50);
  for (int y = 0; y < 50; ++y) {
    // The top 25 rows hold 15 frames, each 24 pixels wide (360 / 24); x / 24 picks the frame, so x
    // = 100 is frame 4, grey 45. The bottom 25 rows are 255.
    for (int x = 0; x < 360; ++x) std::fill_n(icon.row(y) + x * 3, 3, y < 25 ? 10 * (x / 24) + 5 : 255);
  }
  // The names must match what the scripts and the engine load; the scene's first channel, 10, is
  // what the checks outside the panel expect.
  return {{"A01", fixtures::solidPicture(800, 600, 10, 20, 30)}, {"sys_tw", window}, {"sys_clickw", icon}};
}

class TextWindow : public testing::Test {
 protected:
  // Each call rewrites both archives into the same scratch directory and replaces any earlier
  // game, then runs the new one for `ms` milliseconds. An empty `replay` means no scripted input.
  HeadlessGame& run(const std::string& main, uint32_t ms, const std::string& replay = "") {
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", main}});
    fixtures::writePictureArchive(dir.path(), "zr_gra.qar", windowPictures());
    game = std::make_unique<HeadlessGame>(dir.path(), replay);
    game->runUntil(ms);
    return *game;
  }
  // Points at the three bytes of one window pixel, so it is only usable after `run` has created
  // `game`.
  const uint8_t* screen(int x, int y) { return game->host.windowContents().row(y) + x * 3; }

  fixtures::ScratchDir dir;
  std::unique_ptr<HeadlessGame> game;
};

TEST_F(TextWindow, ThePanelIsBlendedOverTheSceneAndTheIconAnimatesOnTheTimer) {
  run("*gra A01\nあ\n\\\n", 2000);
  ASSERT_EQ(game->engine.game.script.clickWaitKind, 1);
  const uint8_t* panel = screen(600, 440);  // inside the panel, away from the text
  // With the window colour 200 and the scene 10: (10 × 127 >> 8) + (200 × 128 >> 8) = 4 + 100 =
  // 104; for the third channel, 14 + 25 = 39.
  EXPECT_EQ(panel[0], (10 * (255 - kPanelMask) >> 8) + (200 * kPanelMask >> 8));
  EXPECT_EQ(panel[2], (30 * (255 - kPanelMask) >> 8) + (50 * kPanelMask >> 8));
  EXPECT_EQ(screen(600, 300)[0], 10);  // the scene above it is untouched

  // The frame advances once every two timer counts and wraps after 15; a count of 37 gives frame
  // 3, grey 35, drawn as 35 × 255 >> 8 = 34.
  const int frame = (game->engine.shell.timerCount / 2) % 15;
  EXPECT_EQ(screen(705, 422 + 135)[0], (10 * frame + 5) * 255 >> 8);
  // Runs 220 ms further so the timer count moves on and the frame must change.
  game->runUntil(2000 + 4 * 55);
  const int later = (game->engine.shell.timerCount / 2) % 15;
  EXPECT_NE(later, frame);
  EXPECT_EQ(screen(705, 422 + 135)[0], (10 * later + 5) * 255 >> 8);
}

TEST_F(TextWindow, ClicksEndPageWaitsAndTheLogKeepsVoiceMarkers) {
  // The two replayed clicks end the two page waits; in the log, the voice shows up as "@V001" and
  // each page ends with an empty line.
  run(">葵\n「一つ目。」\n*voice V001\n\\\n>陽菜\n二つ目。\n=\n三つ目。\n\\\n", 4000,
      "2500 click 400 300\n3000 click 400 300\n");
  EXPECT_EQ(fixtures::loggedText(game->engine), "葵\n「一つ目。」\n@V001\n\n陽菜\n二つ目。\n三つ目。\n\n");
  EXPECT_EQ(fixtures::pageText(game->engine), "陽菜\n二つ目。\n三つ目。\n");  // "=" keeps the page
  EXPECT_EQ(game->engine.game.text.currentVoice, "V001");
}

TEST_F(TextWindow, ANameLineOpensAHiddenWindowOnAFreshPage) {
  // `*tw_set 0` hides the window after the first line; the name line must show it again and start
  // a new page, with the name alone on row 0.
  run("*gra A01\n一行目。\n*tw_set 0\n>葵\n", 2000);
  EXPECT_TRUE(game->engine.game.text.windowVisible);
  EXPECT_EQ(fixtures::pageText(game->engine), "葵\n");
  EXPECT_EQ(game->engine.game.text.page.cursorRow, 1);
}

TEST_F(TextWindow, NovelModeDimsTheSceneAndTypesFromTheTop) {
  run("*gra A01\n*mode 1\n「あ」\n\\\n", 5000);
  EXPECT_EQ(game->engine.game.vars.s(150), 1);
  EXPECT_EQ(game->engine.game.text.page.pageChars[0][0], 0x81);  // row 0, column 0: no name row, no indent
  // The scene's first channel, 10, halved: 10 × 128 >> 8 = 5.
  EXPECT_EQ(screen(700, 300)[0], 10 * 128 >> 8);                 // S008 = 8: half as bright
}

TEST(TextHook, PrintsEveryCompletedLineAsUtf8) {
  fixtures::ScratchDir dir, config;
  // The "%5" and everything from "▼" onward are absent from the expected output, and the name line
  // keeps its ">".
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", ">葵\n「こんにちは」%5\n次の行。▼残り\n"}});
  const std::string command = std::string(TAVRIN_BINARY) + " play " + dir.path().string() +
                              " --headless --texthook --run-for 3000 --config-dir " + config.path().string();
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // A nonzero status here means the player failed, even when the text matches.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out, ">葵\n「こんにちは」\n次の行。\n");
}

}  // namespace
}  // namespace tavrin
