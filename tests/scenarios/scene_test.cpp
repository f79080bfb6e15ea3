// Backgrounds, characters, solid colours and filters placed by scripts, checked on the window.
#include <gtest/gtest.h>

#include "support/game_builder.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using fixtures::solidPicture;

// Holds one window pixel's three bytes in blue, green, red order, as pixelAt reads them, and the
// defaulted == lets EXPECT_EQ compare whole pixels.
struct Pixel {
  int blue, green, red;
  bool operator==(const Pixel&) const = default;
};

// Prints a pixel with a letter for each channel, so a failed EXPECT_EQ shows which channel
// differs.
std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(b" << p.blue << " g" << p.green << " r" << p.red << ")";
}

// Takes 3 bytes per pixel, so column x starts at byte x × 3 of row y; nothing checks bounds, so x
// and y must lie inside the surface.
Pixel pixelAt(const graphics::Surface& s, int x, int y) {
  const uint8_t* p = s.row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

class Scene : public ::testing::Test {
 protected:
  // Left half blue, right half white.
  static graphics::Surface halves() {
    // Starts as a 200 × 600 white picture, then overwrites columns 0–99 with 255, 0, 0, which in
    // blue, green, red order is blue.
    graphics::Surface s = solidPicture(200, 600, 255, 255, 255);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 100; ++x) std::fill_n(s.row(y) + x * 3, 1, uint8_t{255}), s.row(y)[x * 3 + 1] = 0, s.row(y)[x * 3 + 2] = 0;
    return s;
  }
  // A 40 × 40 sheet: a cyan left half (transparent for ptset) and a red right half.
  static graphics::Surface partsSheet() {
    // Starts all red (0, 0, 255 in blue, green, red order), then columns 0–19 get 255, 255, 0,
    // which is cyan.
    graphics::Surface s = solidPicture(40, 40, 0, 0, 255);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 20; ++x) s.row(y)[x * 3] = 255, s.row(y)[x * 3 + 1] = 255, s.row(y)[x * 3 + 2] = 0;
    return s;
  }

  // The pictures are encoded once for the suite and copied into each test's game.
  static void SetUpTestSuite() {
    // One directory serves the whole suite; it is on the heap so that TearDownTestSuite decides
    // when it goes, after every test's own directory.
    pictures = new fixtures::ScratchDir;
    // A 400-pixel-wide red centre character; the centre test expects it over columns 200–599.
    graphics::Surface half(400, 600);
    half.fill(0, 0, 255);  // red
    // Each B picture is listed with an M picture of the same size.
    fixtures::writePictureArchive(
        pictures->path(), "zr_gra.qar",
        {{"A01", solidPicture(800, 600, 200, 100, 50)},
         {"B01", solidPicture(200, 600, 0, 255, 0)},   {"M01", solidPicture(200, 600, 255, 255, 255)},
         {"B02", solidPicture(200, 600, 255, 0, 0)},   {"M02", solidPicture(200, 600, 255, 255, 255)},
         {"B03", half},                                {"M03", solidPicture(400, 600, 255, 255, 255)},
         {"BWIDE", solidPicture(1000, 600, 9, 9, 9)},  {"MWIDE", solidPicture(1000, 600, 255, 255, 255)},
         {"BHALF", halves()},                          {"MHALF", solidPicture(200, 600, 255, 255, 255)},
         {"PARTS", partsSheet()},                      {"DIRECT", solidPicture(100, 50, 0, 200, 0)}});
  }
  static void TearDownTestSuite() {
    delete pictures;
    pictures = nullptr;
  }
  void SetUp() override {
    // Copied once per test into that test's fresh directory; run only rewrites the script archive,
    // so a second run in the same test finds the pictures already there.
    std::filesystem::copy_file(pictures->path() / "zr_gra.qar", dir.path() / "zr_gra.qar");
  }
  static fixtures::ScratchDir* pictures;

  // Each call replaces the previous game, so a second run in one test starts over from a new
  // engine, then plays 600 ms of host time.
  HeadlessGame& run(const std::string& main) {
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", main}});
    game = std::make_unique<HeadlessGame>(dir.path());
    game->runUntil(600);
    return *game;
  }
  // Samples the host's window contents, not the engine's back surface.
  Pixel window(int x, int y) { return pixelAt(game->host.windowContents(), x, y); }
  script::VariableTable& vars() { return game->engine.game.vars; }

  fixtures::ScratchDir dir;
  std::unique_ptr<HeadlessGame> game;
};

fixtures::ScratchDir* Scene::pictures = nullptr;

TEST_F(Scene, GraShowsTheBackgroundAndGrbOnlyLoadsIt) {
  run("*gra A01\n");
  EXPECT_EQ(window(10, 10), (Pixel{200, 100, 50}));
  EXPECT_EQ(vars().s(23), 0);
  EXPECT_EQ(game->engine.game.scene.backgroundName, "A01");
  run("*gra S000\n*grb B01 L\n*grb A01\n");
  // S000 filled the window black, and grb drew nothing over it.
  EXPECT_EQ(window(10, 10), (Pixel{0, 0, 0}));  // not shown yet
  EXPECT_EQ(vars().s(23), 1);                   // grb keeps the characters
}

TEST_F(Scene, SideCharactersThenACentreCharacterReplacesThem) {
  run("*gra A01\n*gra B01 L\n*gra B02 R\n");
  // s(23) counts the character slots in use as the tests show: left 1, right 2, both 3, and a
  // centre character 4.
  EXPECT_EQ(vars().s(23), 3);
  EXPECT_EQ(window(250, 300), (Pixel{0, 254, 0}));  // left centred at S020 = 250 (255 × 255 >> 8)
  EXPECT_EQ(window(550, 300), (Pixel{254, 0, 0}));  // right at S021 = 550
  EXPECT_EQ(window(10, 300), (Pixel{200, 100, 50}));
  run("*gra A01\n*gra B01 L\n*gra B02 R\n*gra B03\n");
  EXPECT_EQ(vars().s(23), 4);
  // The window is 800 pixels wide, so the 400-pixel centre character starts at (800 − 400) / 2 =
  // 200 and ends at 599.
  EXPECT_EQ(window(199, 300), (Pixel{200, 100, 50}));  // a 400-pixel centre character starts at x = 200
  EXPECT_EQ(window(200, 300), (Pixel{0, 0, 254}));     // 255 × 255 >> 8
  EXPECT_EQ(window(599, 300), (Pixel{0, 0, 254}));
  EXPECT_EQ(window(600, 300), (Pixel{200, 100, 50}));
}

TEST_F(Scene, ClrbWithACentreCharacterClearsItWhateverTheArgument) {
  // The argument 0L names the left slot, yet the centre character still goes and s(23) drops from
  // 4 to 0.
  run("*gra A01\n*gra B03\n*clrb 0L\n");
  EXPECT_EQ(vars().s(23), 0);
  EXPECT_EQ(window(400, 300), (Pixel{200, 100, 50}));
  run("*gra A01\n*gra B01 L\n*gra B02 R\n*clrb 5L\n");
  EXPECT_EQ(vars().s(23), 2);  // "L" keeps only the right character
}

TEST_F(Scene, SolidColours) {
  // As the expected values show, the three characters give blue, green and red, each a digit times
  // 16: 8 → 128, a → 160, 3 → 48, and g's 256 ends up as 255.
  run("*gra S00g\n");
  EXPECT_EQ(window(5, 5), (Pixel{0, 0, 255}));
  run("*gra Sg00\n");
  EXPECT_EQ(window(5, 5), (Pixel{255, 0, 0}));
  run("*gra S8a3\n");
  EXPECT_EQ(window(5, 5), (Pixel{128, 160, 48}));
}

TEST_F(Scene, DarkenFilter) {
  // With S011 = 1 the background scales by S013 / 16: 8 gives 200, 100, 50 → 100, 50, 25, and 16
  // leaves it unchanged.
  run("!S011=1;S013=8\n*gra A01\n");
  EXPECT_EQ(window(5, 5), (Pixel{100, 50, 25}));
  run("!S011=1;S013=16\n*gra A01\n");
  EXPECT_EQ(window(5, 5), (Pixel{200, 100, 50}));
}

TEST_F(Scene, FastSkippingRecordsWithoutLoading) {
  // Built by hand rather than through run, so that skipLevel is set before the first tick reads
  // the script.
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "*gra A01\n*gra B03\n"}});
  game = std::make_unique<HeadlessGame>(dir.path());
  game->engine.shell.skipLevel = 3;
  game->runUntil(300);
  EXPECT_EQ(game->engine.game.scene.backgroundName, "A01");
  EXPECT_EQ(game->engine.game.scene.charName, "B03");
  EXPECT_EQ(vars().s(23), 4);
  // The window stays black because at skip level 3 the names and slots are recorded without any
  // picture being loaded.
  EXPECT_EQ(window(5, 5), (Pixel{0, 0, 0}));
}

TEST_F(Scene, OversizedCentreCharacterIsClippedAndLongNamesAreCut) {
  // BWIDE is 1000 pixels wide, and the last name is 41 characters long and names no picture.
  run("*gra A01\n*gra BWIDE\n*gra A" + std::string(40, '7') + "\n");
  // Centring gives (800 − 1000) / 2 = −100, so window columns 0 and 799 both lie inside the
  // clipped picture.
  EXPECT_EQ(window(0, 10), (Pixel{8, 8, 8}));  // 9 × 255 >> 8
  EXPECT_EQ(window(799, 10), (Pixel{8, 8, 8}));
  EXPECT_EQ(game->engine.game.scene.backgroundName.size(), graphics::kSceneNameChars);
}

TEST_F(Scene, MissingPictureKeepsTheOldOne) {
  // Neither A99 nor B99 exists: the window keeps A01, the name A99 is still recorded, and no
  // character slot is taken.
  run("*gra A01\n*gra A99\n*gra B99L\n");
  EXPECT_EQ(window(5, 5), (Pixel{200, 100, 50}));
  EXPECT_EQ(game->engine.game.scene.backgroundName, "A99");
  EXPECT_EQ(vars().s(23), 0);
}

TEST_F(Scene, MirroredCentreCharacter) {
  // BHALF is 200 pixels wide and centred, so it covers columns 300–499; mirrored, its white half
  // lands at 300–399 and its blue half at 400–499.
  run("!S012=1\n*gra A01\n*gra BHALF\n");
  EXPECT_EQ(window(310, 300), (Pixel{254, 254, 254}));  // the white half now on the left
  EXPECT_EQ(window(490, 300), (Pixel{254, 0, 0}));      // the blue half on the right
}

TEST_F(Scene, PartsOnTheWindowLeaveCyanOutAndDirectWaits) {
  // Copies the sheet's 40 × 40 block at (0, 0) to window position (100, 100): columns 100–119 come
  // from the cyan half and 120–139 from the red half.
  run("*gra A01\n*partsload PARTS\n*ptset 0,0,40,40,100,100\n");
  EXPECT_EQ(vars().s(15), 0);
  EXPECT_EQ(window(105, 105), (Pixel{200, 100, 50}));  // cyan: the window shows through
  EXPECT_EQ(window(125, 105), (Pixel{0, 0, 255}));
  EXPECT_EQ(pixelAt(game->engine.surfaces.backSurface, 125, 105), (Pixel{200, 100, 50}));  // window only
  // DIRECT is 100 × 50 green and is drawn with its corner at (10, 20), so (15, 25) falls inside
  // it.
  run("*gra A01\n*direct DIRECT,400,10,20\n!V001=1\n");
  EXPECT_EQ(window(15, 25), (Pixel{0, 200, 0}));
  EXPECT_EQ(vars().v(1), 1);
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "*direct DIRECT,400,0,0\n!V001=1\n"}});
  game = std::make_unique<HeadlessGame>(dir.path());
  // Stepped one tick at a time so that the time taken by the step holding direct can be measured
  // alone.
  game->engine.appIdle();  // the first tick loads the script
  const uint32_t start = game->host.ticks();
  game->engine.appIdle();  // the step that runs direct waits inside it, window messages processed
  // The host clock moved on by at least the 400 given to direct within that single step.
  EXPECT_GE(game->host.ticks() - start, 400u);
  EXPECT_EQ(vars().v(1), 1);
  EXPECT_TRUE(game->engine.shell.interpreterRunning);
}

TEST(ImageCommandParsing, NameEffectAndSlot) {
  struct Case {
    const char* text;
    const char* name;
    int effect;
    char slot;
  };
  // The cases show that a space or a comma may come before the effect and the slot letter, that a
  // lowercase slot letter is uppercased, and that anything after ']' is dropped.
  for (const Case& c : {Case{"A01", "A01", -1, 0}, Case{"B01 5L", "B01", 5, 'L'}, Case{"B02,12r", "B02", 12, 'R'},
                        Case{"A02]", "A02", -1, 0}, Case{"A03 x]7", "A03", -1, 0}}) {
    graphics::ImageCommand command = graphics::parseImageCommand(c.text);
    EXPECT_EQ(command.name, c.name) << c.text;
    EXPECT_EQ(command.effect, c.effect) << c.text;
    EXPECT_EQ(command.slot, c.slot) << c.text;
  }
  EXPECT_EQ(graphics::rewriteCharacterName("BS0123"), "B0103");
}

}  // namespace
}  // namespace tavrin
