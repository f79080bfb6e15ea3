// Transitions, picture scrolling, window shaking and the sepia fade, driven by scripts on the headless host.
#include <gtest/gtest.h>

#include "graphics/transitions.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using fixtures::solidPicture;

// A picture taller than the screen whose row y is coloured blue = y mod 256, green = y / 256, red = 77.
graphics::Surface tallPicture() {
  // Each pixel takes 3 bytes in blue, green, red order, so the colour records the picture row it
  // came from.
  graphics::Surface s(800, 1800);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      uint8_t* p = s.row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(y & 255), p[1] = static_cast<uint8_t>(y >> 8), p[2] = 77;
    }
  }
  return s;
}

// Reads the picture row now shown at the window's top: blue + 256 × green. Row 300, for example,
// is stored as blue 44 and green 1, and 44 + 256 = 300.
int viewTop(const graphics::Surface& window) { return window.row(0)[0] + 256 * window.row(0)[1]; }

// Checks every pixel, stepping 3 bytes at a time, against one blue, green, red colour.
bool isSolid(const graphics::Surface& s, uint8_t blue, uint8_t green, uint8_t red) {
  for (size_t i = 0; i < s.pixels.size(); i += 3) {
    if (s.pixels[i] != blue || s.pixels[i + 1] != green || s.pixels[i + 2] != red) return false;
  }
  return true;
}

class Effects : public ::testing::Test {
 protected:
  // The picture archive is built once for the whole suite and copied into each game's folder by
  // start.
  static void SetUpTestSuite() {
    pictures = new fixtures::ScratchDir;
    fixtures::writePictureArchive(pictures->path(), "zr_gra.qar",
                                  {{"A01", solidPicture(800, 600, 200, 100, 50)},
                                   {"A02", solidPicture(800, 600, 10, 20, 30)},
                                   {"A03", solidPicture(800, 600, 0, 0, 255)},
                                   {"A10", tallPicture()}});
  }
  static void TearDownTestSuite() {
    delete pictures;
    pictures = nullptr;
  }

  HeadlessGame& start(const std::string& main, const std::string& replay = "") {
    // overwrite_existing lets a test call start again in the same folder.
    std::filesystem::copy_file(pictures->path() / "zr_gra.qar", dir.path() / "zr_gra.qar",
                               std::filesystem::copy_options::overwrite_existing);
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", main}});
    // Replacing the unique_ptr destroys any earlier game, so each start begins a fresh run.
    game = std::make_unique<HeadlessGame>(dir.path(), replay);
    return *game;
  }
  const graphics::Surface& window() { return game->host.windowContents(); }
  script::VariableTable& vars() { return game->engine.game.vars; }

  static fixtures::ScratchDir* pictures;
  fixtures::ScratchDir dir;
  std::unique_ptr<HeadlessGame> game;
};

fixtures::ScratchDir* Effects::pictures = nullptr;

// The effect starts at the second tick (30 ms); the click comes at 100 ms, well before either effect ends.
TEST_F(Effects, AClickShowsTheNewPictureAtOnceAndOnlySomeEffectsRecordIt) {
  struct Case {
    int effect;
    int s019;
  };
  for (const Case& c : {Case{1, 1}, Case{21, 0}}) {
    // A02 is drawn with the effect under test, and then the script waits for a click before A03.
    start("*gra A01\n*gra A02 " + std::to_string(c.effect) + "\n\\\n*gra A03\n", "100 click 400 300\n");
    uint32_t shownAt = 0;
    // The observer records the first clock time at which the window shows A02; 0 means not yet
    // seen.
    game->host.setClockObserver([&](uint32_t now) {
      if (shownAt == 0 && isSolid(window(), 10, 20, 30)) shownAt = now;
    });
    game->runUntil(1000);
    EXPECT_TRUE(isSolid(window(), 10, 20, 30)) << "effect " << c.effect;
    // Taken at the step after the click, within two periods, and seen at the game tick's wait that follows.
    EXPECT_LE(shownAt, 100u + 2 * graphics::effectPeriodMs(c.effect) + 30) << "effect " << c.effect;
    // Effect 1 leaves S019 at 1 after being clicked through; effect 21 leaves it at 0.
    EXPECT_EQ(vars().s(19), c.s019) << "effect " << c.effect;
    // The click belonged to the effect: the wait after it still holds.
    EXPECT_EQ(game->engine.game.script.clickWaitKind, 1) << "effect " << c.effect;
    EXPECT_EQ(game->engine.game.scene.backgroundName, "A02");
  }
}

TEST_F(Effects, GModeAndSkippingMakeEveryGraACut) {
  for (int variant = 0; variant < 3; ++variant) {
    start("*gra A01 13\n");
    // Variant 0 runs normally, variant 1 sets gMode, and variant 2 sets a skip level.
    if (variant == 1) game->engine.mirror.gMode = 1;
    if (variant == 2) game->engine.shell.skipLevel = 1;
    game->runUntil(100);
    if (variant == 0) {
      // Even though the run is only asked for 100 ms, the full fade pushes the host clock past
      // 6450; a cut stays under 200.
      EXPECT_GE(game->host.ticks(), 6450u);  // the slow cross-fade ran
    } else {
      EXPECT_LT(game->host.ticks(), 200u) << "variant " << variant;
      EXPECT_TRUE(isSolid(window(), 200, 100, 50)) << "variant " << variant;
    }
  }
}

TEST_F(Effects, ScrollMovesTheViewOnePixelPerPeriod) {
  // A10 is 1800 rows tall and the window 600, so the view travels 1800 − 600 = 1200 rows, one
  // every 10 ms.
  start("*gra A01\n*scroll A10,2,10,0\n\\\n");
  std::vector<int> tops;
  uint32_t first = 0, last = 0;
  game->host.setClockObserver([&](uint32_t now) {
    // Samples are taken only while the scroll owns the screen, and the menu must stay locked
    // during each one.
    if (game->engine.shell.screenMode != shell::kScreenPictureScroll) return;
    EXPECT_TRUE(game->engine.shell.menuLocked);
    if (tops.empty()) first = now;
    last = now;
    tops.push_back(viewTop(window()));
  });
  game->runUntil(12500);
  ASSERT_EQ(tops.size(), 1200u);
  for (int i = 0; i < 1200; ++i) ASSERT_EQ(tops[static_cast<size_t>(i)], i);
  // 1200 samples at 10 ms apart span 1199 × 10 = 11990 ms.
  EXPECT_EQ(last - first, 1199u * 10);
  EXPECT_EQ(viewTop(game->engine.surfaces.backSurface), 1200);
  EXPECT_EQ(viewTop(window()), 1200);
  EXPECT_EQ(game->engine.shell.screenMode, shell::kScreenGame);
  EXPECT_FALSE(game->engine.shell.menuLocked);
  EXPECT_EQ(game->engine.game.script.clickWaitKind, 1);  // the script went on to its next line
}

TEST_F(Effects, ScrollEndsOnItsLastViewWhenClickedAndDoesNothingWithoutItsPicture) {
  // The click at 500 ms ends the scroll long before its 12000 ms run.
  start("*gra A01\n*scroll A10,0,10,0\n", "500 click 10 10\n");
  game->runUntil(2000);
  EXPECT_EQ(viewTop(window()), 0);  // direction 0 ends at the top
  EXPECT_LT(game->host.ticks(), 3000u);
  EXPECT_EQ(game->engine.shell.screenMode, shell::kScreenGame);
  // A99 is not in the archive, so the scroll is skipped and the next *gra goes ahead.
  start("*gra A01\n*scroll A99,2,10,0\n*gra A02\n");
  game->runUntil(200);
  EXPECT_TRUE(isSolid(window(), 10, 20, 30));
  EXPECT_FALSE(game->engine.shell.menuLocked);
  EXPECT_EQ(game->engine.shell.screenMode, shell::kScreenGame);
}

TEST_F(Effects, ShakeMovesTheWindowByShrinkingAmountsAndPutsItBack) {
  // Type 0 shakes vertically, starting at 20 and shrinking by 2 each 50 ms. Type 1 shakes
  // horizontally from 6. Type 7 only restores the position.
  start("*shake 0,20,50\n*shake 1,6\n*shake 7\n");
  game->runUntil(2000);
  const auto& moves = game->host.windowPositions();
  ASSERT_FALSE(moves.empty());
  const auto [left, top] = moves.front();  // placed at start-up
  std::vector<std::pair<int, int>> expected;
  // The sign follows bit 1 of the amount: 20 gives −20, 18 gives +18, 16 gives −16; for the
  // horizontal run, 6 gives +6, 4 gives −4, 2 gives +2.
  for (int p = 20; p >= 2; p -= 2) expected.push_back({left, top + ((p & 2) ? p : -p)});
  expected.push_back({left, top});
  for (int p : {6, 4, 2}) expected.push_back({left + ((p & 2) ? p : -p), top});
  expected.push_back({left, top});
  expected.push_back({left, top});  // type 7 does not move, and restores
  // The first recorded position is the start-up placement, so it is left out of the comparison.
  const std::vector<std::pair<int, int>> shakes(moves.begin() + 1, moves.end());
  EXPECT_EQ(shakes, expected);
}

TEST_F(Effects, RandomShakeMovesOneStepInOneOfEightDirections) {
  start("*shake 2,8,50\n");
  game->runUntil(1000);
  const auto& moves = game->host.windowPositions();
  // Six positions: start-up, four steps of 8, 6, 4 and 2, and the restore.
  ASSERT_EQ(moves.size(), 6u);
  const auto [left, top] = moves.front();
  for (size_t i = 1; i < 5; ++i) {
    const int p = 10 - 2 * static_cast<int>(i), dx = moves[i].first - left, dy = moves[i].second - top;
    // Each axis moves by 0 or by the step, but not both by 0, which leaves eight possible
    // directions.
    EXPECT_TRUE((dx == 0 || std::abs(dx) == p) && (dy == 0 || std::abs(dy) == p) && (dx || dy)) << dx << "," << dy;
  }
  EXPECT_EQ(moves.back(), moves.front());
}

TEST_F(Effects, SepiaFadeStartsFromTheShownPictureAndEndsOnTheSepiaScene) {
  start("*gra A01\n*gra A02\n*special 3\n*special 0\n");
  std::vector<std::array<uint8_t, 3>> frames;
  game->host.setClockObserver([&](uint32_t) {
    if (!game->engine.shell.modalOpen) return;
    // Byte 1200 of row 300 is the pixel at x = 400, in the middle of the window.
    const uint8_t* p = window().row(300) + 1200;
    frames.push_back({p[0], p[1], p[2]});
  });
  game->runUntil(1000);
  // From 48 to 248 in steps of 8 is (248 − 48) / 8 + 1 = 26 frames.
  ASSERT_EQ(frames.size(), 26u);  // weights 48, 56, … 248 at 20 ms
  // (sepia × 48 + shown × 208) >> 8 with the shown picture (10, 20, 30) and its sepia (5, 15, 20).
  EXPECT_EQ(frames.front(), (std::array<uint8_t, 3>{9, 19, 28}));
  EXPECT_TRUE(isSolid(window(), 5, 15, 20));
  // After the fade, the scene and back surfaces hold the sepia picture too, not only the window.
  EXPECT_TRUE(isSolid(game->engine.surfaces.sceneSurface, 5, 15, 20));
  EXPECT_TRUE(isSolid(game->engine.surfaces.backSurface, 5, 15, 20));
}

}  // namespace
}  // namespace tavrin
