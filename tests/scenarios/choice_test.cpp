// Choice lists, click maps, switch and the decision record, run on small games through the engine with
// replayed pointer input.
#include <gtest/gtest.h>

#include "app/state_dump.h"
#include "support/game_builder.h"
#include "base/encoding.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using fixtures::solidPicture;

// Width of the plate picture; the list is centred on an 800-wide screen by this width.
constexpr int kPlateWidth = 400;

// The plate: a blue-grey colour half over an opaque mask half.
graphics::Surface plate() {
  // The top 48 rows keep the colour, and the bottom 48 rows are set to 255 as the opaque mask.
  graphics::Surface s = solidPicture(kPlateWidth, 96, 160, 90, 60);
  for (int y = 48; y < 96; ++y) std::fill_n(s.row(y), s.stride(), uint8_t{255});
  return s;
}

// Compares a rectangle of two surfaces with three bytes per pixel, row by row; x and w are in
// pixels, hence the factor 3.
bool sameRect(const graphics::Surface& a, const graphics::Surface& b, int x, int y, int w, int h) {
  for (int r = y; r < y + h; ++r) {
    if (!std::equal(a.row(r) + x * 3, a.row(r) + (x + w) * 3, b.row(r) + x * 3)) return false;
  }
  return true;
}

class Choices : public ::testing::Test {
 protected:
  // The picture archive is built once for the whole suite, and run copies it into each test's
  // directory.
  static void SetUpTestSuite() {
    pictures = new fixtures::ScratchDir;
    fixtures::writePictureArchive(pictures->path(), "zr_gra.qar",
                                  {{"sys_sw", plate()},
                                   {"A01", solidPicture(800, 600, 40, 80, 20)},
                                   {"HL", solidPicture(800, 600, 0, 200, 250)}});
  }
  static void TearDownTestSuite() {
    delete pictures;
    pictures = nullptr;
  }

  // Runs `main` with the replayed input until `ms`.
  HeadlessGame& run(const std::string& main, const std::string& replay, uint32_t ms,
                    std::vector<fixtures::ScriptSource> others = {}, const std::string& settingsIni = "") {
    // overwrite_existing lets a test call run twice in the same directory.
    std::filesystem::copy_file(pictures->path() / "zr_gra.qar", dir.path() / "zr_gra.qar",
                               std::filesystem::copy_options::overwrite_existing);
    others.push_back({"main", main});
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", others);
    game = std::make_unique<HeadlessGame>(dir.path(), replay, 1, settingsIni);
    game->runUntil(ms);
    return *game;
  }
  // These helpers read the engine of the last run, so run must come first.
  const text::ChoiceState& choice() const { return game->engine.play.choice; }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    // Entries are numbered from 1 up to count.
    for (int i = 1; i <= choice().count; ++i) out.push_back(text::sjisToUtf8(choice().entry(i).text));
    return out;
  }
  script::VariableTable& vars() { return game->engine.game.vars; }
  std::string page() const { return fixtures::pageText(game->engine); }

  static inline fixtures::ScratchDir* pictures = nullptr;
  fixtures::ScratchDir dir;
  std::unique_ptr<HeadlessGame> game;
};

const std::string kThreeChoices = "*select\n{北へ\n!V001=1\n{東へ\n!V001=2\n{戻る\n!V001=3\n}\n決めた\n";

TEST_F(Choices, ThreeChoicesBandsAndTheInnerEdgeSelectsTheLowerEntry) {
  // Three 50-row plates from row 115 give bands at 115, 165 and 215. Row 165 begins band 2, so the
  // edge they share goes to the lower entry.
  run(kThreeChoices, "500 move 400 165\n600 click 400 165\n", 550);
  ASSERT_EQ(choice().kind, text::kChoiceList);
  EXPECT_EQ(texts(), (std::vector<std::string>{"北へ", "東へ", "戻る"}));
  EXPECT_EQ(choice().listTop, 115);
  EXPECT_EQ(choice().listLeft, (800 - kPlateWidth) / 2);
  EXPECT_EQ(choice().plateWidth, kPlateWidth);
  EXPECT_EQ(choice().entry(3).rect.top, 215);
  EXPECT_EQ(choice().hovered, 2);
  // The hovered band shows the highlight copy, the others the back surface; the texts differ in colour.
  const shell::Engine& e = game->engine;
  const graphics::Surface& window = game->host.windowContents();
  EXPECT_FALSE(sameRect(e.surfaces.backSurface, e.surfaces.spareSurface, 200, 165, kPlateWidth, 50));
  EXPECT_TRUE(sameRect(window, e.surfaces.spareSurface, 200, 165, kPlateWidth, 50));
  EXPECT_TRUE(sameRect(window, e.surfaces.backSurface, 200, 115, kPlateWidth, 50));
  EXPECT_TRUE(sameRect(window, e.surfaces.backSurface, 200, 215, kPlateWidth, 50));
  // In integer maths 160 * 255 / 256 is 159.
  EXPECT_EQ(window.row(140)[300 * 3], 160 * 255 / 256);  // the plate, blended under its mask

  // The click at 600 takes entry 2, so V001=2. The list closes and the screen saved before it
  // comes back.
  game->runUntil(1500);
  EXPECT_EQ(choice().kind, text::kChoiceNone);
  EXPECT_EQ(vars().v(1), 2);
  EXPECT_EQ(page(), "決めた\n");
  EXPECT_EQ(window.row(140)[300 * 3], 0);  // the screen as it was before the list
}

TEST_F(Choices, UpAndDownPutThePointerOnTheEntriesAndEnterTakesOne) {
  // No entry hovered: Down goes to the last; then Up to the one before it; Enter clicks where the pointer is.
  run(kThreeChoices, "500 key Down\n600 key Up\n700 key Enter\n", 650);
  const int x = choice().listLeft + kPlateWidth - 7;
  // Each warp goes 7 pixels inside the plate's right edge and 31 rows below its band's top: band 3
  // at 115 + 100, then band 2 at 115 + 50.
  EXPECT_EQ(game->host.pointerWarps(), (std::vector<std::pair<int, int>>{{x, 115 + 31 + 100}, {x, 115 + 31 + 50}}));
  EXPECT_EQ(choice().hovered, 2);  // the warp reached the hover like a real move
  game->runUntil(1500);
  EXPECT_EQ(vars().v(1), 2);
}

TEST_F(Choices, ReachingAListEndsSkippingAndAutomaticAdvanceUnlessTheSettingIsOff) {
  run("!S026=3;S060=1\n" + kThreeChoices, "", 300);
  // By default, reaching the list clears S026 and S060; BreakonSelect=0 in the settings leaves
  // them as set.
  EXPECT_EQ(vars().s(26), 0);
  EXPECT_EQ(vars().s(60), 0);
  run("!S026=3;S060=1\n" + kThreeChoices, "", 300, {}, "[Software\\Korvadelle\\ZENFO]\nBreakonSelect=0\n");
  EXPECT_EQ(vars().s(26), 3);
  EXPECT_EQ(vars().s(60), 1);
  EXPECT_EQ(choice().kind, text::kChoiceList);
}

TEST_F(Choices, BlinkAlternatesTheChosenBandEveryHundredMilliseconds) {
  run(kThreeChoices, "500 click 400 120\n", 450);
  const shell::Engine& e = game->engine;
  const graphics::Surface& window = game->host.windowContents();
  std::vector<bool> highlighted;  // the band at 550, 650, 750, 850 ms
  uint32_t next = 550;
  // The observer runs on each virtual clock step and samples once at each 100 ms mark from 550 to
  // 850.
  game->host.setClockObserver([&](uint32_t now) {
    if (now < next || next > 850) return;
    highlighted.push_back(sameRect(window, e.surfaces.spareSurface, 200, 115, kPlateWidth, 50) &&
                          !sameRect(window, e.surfaces.backSurface, 200, 115, kPlateWidth, 50));
    next += 100;
  });
  game->runUntil(1000);
  game->host.setClockObserver(nullptr);
  EXPECT_EQ(highlighted, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(vars().v(1), 1);
}

TEST_F(Choices, FalseConditionRemovesTheCaseAndTheOthersMoveUp) {
  // F001 is 0, so the second case is dropped. The click at 195 lands in the second remaining band
  // (190 to 240), which runs the third case.
  run("*select\n{一\n!V001=1\n{(F001=1)二\n!V001=2\n{三\n!V001=3\n}\n", "500 click 400 195\n", 450);
  EXPECT_EQ(texts(), (std::vector<std::string>{"一", "三"}));
  // With two plates the list starts 25 rows lower than with three: 140 against 115.
  EXPECT_EQ(choice().listTop, 140);
  EXPECT_EQ(choice().entry(2).rect.top, 190);
  game->runUntil(1200);
  EXPECT_EQ(vars().v(1), 3);
}

TEST_F(Choices, ClicksBetweenPlatesOrBesideTheListDoNothing) {
  // The clicks at 500, 900 and 1300 leave the list waiting. Only the click at 1700, inside band 2,
  // chooses.
  run(kThreeChoices, "500 click 400 164\n900 click 200 170\n1300 click 400 115\n1700 click 400 170\n", 1600);
  EXPECT_EQ(choice().kind, text::kChoiceList);
  EXPECT_EQ(choice().hovered, 0);
  EXPECT_EQ(vars().v(1), 0);
  game->runUntil(2500);
  EXPECT_EQ(vars().v(1), 2);
}

TEST_F(Choices, AWaitingChoiceKeepsItsLineForASave) {
  const std::string main = "前の行\n" + kThreeChoices;
  run(main, "", 500);
  const script::ScriptState& s = game->engine.game.script;
  // lineStart points at the *select line, just past the Shift-JIS bytes of the line before it.
  EXPECT_EQ(s.lineStart, static_cast<int32_t>(text::utf8ToSjis("前の行\n").value().size()));
  EXPECT_EQ(s.lineBuffer[0], '*');
  EXPECT_EQ(choice().kind, text::kChoiceList);
  EXPECT_TRUE(game->engine.idleUntilInput());
  const std::string dump = app::dumpState(game->engine);
  const size_t choice = dump.find("\"choice\": {");
  ASSERT_NE(choice, std::string::npos);
  // The slice runs from the choice object to its first closing brace.
  const std::string_view part = std::string_view(dump).substr(choice, dump.find('}', choice) - choice);
  EXPECT_NE(part.find("\"kind\": 1"), std::string::npos) << part;
  EXPECT_NE(part.find("\"count\": 3"), std::string::npos) << part;
  EXPECT_NE(part.find("\"hovered\": 0"), std::string::npos) << part;
  EXPECT_NE(part.find("\"北へ\""), std::string::npos) << part;
}

// With S150=1 the entries sit on text rows 32 pixels apart instead of on plates.
TEST_F(Choices, NovelModeListFollowsTheCursorRow) {
  run("!S150=1\n一行目\n*select\n{はい\n!V001=1\n{いいえ\n!V001=2\n}\n",
      "500 move 120 100\n600 click 120 92\n1000 click 120 106\n", 550);
  ASSERT_EQ(choice().kind, text::kChoiceNovelList);
  EXPECT_EQ(choice().entry(1).rect.top, 64);  // row 1: the message took row 0
  EXPECT_EQ(choice().entry(2).rect.top, 96);
  EXPECT_EQ(game->engine.game.text.page.cursorRow, 3);
  EXPECT_EQ(choice().hovered, 2);
  game->runUntil(900);
  EXPECT_EQ(vars().v(1), 0);  // y = 92 is between the rows
  game->runUntil(1300);
  EXPECT_EQ(vars().v(1), 2);
}

const std::string kMap = ":town\n3\n学校,100,100,300,200\n*公園,600,300,400,100\n@門,100,400,300,500\n";

TEST_F(Choices, ClickMapKeepsMapTextsForBareCasesAndShowsLabels) {
  run("*gra A01 0\n*partsload A01,HL\n*clickmap town\n{\n!V001=1\n{(F001=1)\n!V001=2\n{裏門\n!V001=3\n}\n着いた\n",
      "500 move 200 150\n700 move 500 200\n900 click 200 150\n", 600, {{"map", kMap}});
  ASSERT_EQ(choice().kind, text::kChoiceMap);
  // Bare cases take the map's texts in order, and a case with its own text keeps it; the leading *
  // of the map text stays in.
  EXPECT_EQ(texts(), (std::vector<std::string>{"学校", "*公園", "裏門"}));
  // Entry 2's condition F001=1 is false, so the entry stays listed but is disabled.
  EXPECT_FALSE(choice().entry(2).enabled);
  EXPECT_EQ(choice().hovered, 1);
  const text::ChoiceRect label = choice().entry(1).label;
  EXPECT_EQ(label.height(), 24);
  EXPECT_EQ(label.top, 100 + (100 - 24) / 2);
  // left + right equals twice the area's centre, (100 + 300) / 2 = 200, less one when the label's
  // width is odd.
  EXPECT_EQ(label.left + label.right, 100 + 300 - (label.width() % 2));  // centred
  const shell::Engine& e = game->engine;
  const graphics::Surface& window = game->host.windowContents();
  // The label's middle columns are the scene halved with blue's top bit set.
  const uint8_t* p = window.row(label.top + 1) + (label.left + 17) * 3;
  EXPECT_EQ(p[0], (40 / 2) | 0x80);
  EXPECT_EQ(p[1], 80 / 2);
  EXPECT_EQ(p[2], 20 / 2);

  // At 700 the pointer moved onto the disabled park, so the hover clears and no label is drawn.
  game->runUntil(800);  // the disabled park: the label is taken back and nothing shows
  EXPECT_EQ(choice().hovered, 0);
  EXPECT_TRUE(sameRect(window, e.surfaces.backSurface, 0, 0, 800, 600));

  game->runUntil(1200);
  EXPECT_EQ(choice().kind, text::kChoiceNone);
  EXPECT_EQ(vars().v(1), 1);
  EXPECT_EQ(vars().s(15), 0);
  // S015 was set by partsload: the chosen area stays lit from the highlight picture.
  EXPECT_EQ(window.row(150)[200 * 3 + 2], 250);
  EXPECT_EQ(e.surfaces.backSurface.row(150)[200 * 3 + 2], 250);
  EXPECT_EQ(page(), "着いた\n");
}

TEST_F(Choices, ClickMapHighlightAreasAndAMissingSection) {
  // The second case is bare, so it takes the map's second area, the one under the pointer at
  // 500,200.
  run("*gra A01 0\n*partsload A01,HL\n*clickmap town\n{\n{\n!V001=2\n{\n}\n",
      "500 move 500 200\n", 600, {{"map", kMap}});
  const graphics::Surface& window = game->host.windowContents();
  EXPECT_EQ(choice().hovered, 2);
  EXPECT_EQ(window.row(200)[500 * 3 + 2], 250);  // the area from the highlight picture
  EXPECT_EQ(window.row(250)[350 * 3 + 2], 20);   // outside it, the scene

  // A map name with no section gives a list with no entries that stays open; the click reaches
  // nothing.
  run("*clickmap nowhere\n{\n}\n", "500 click 200 150\n", 900, {{"map", kMap}});
  EXPECT_EQ(choice().kind, text::kChoiceMap);
  EXPECT_EQ(choice().count, 0);
}

TEST_F(Choices, SwitchWithAndWithoutAName) {
  // V001=2 selects the second case. The named switch has no case for V001=5, so its bare default
  // runs.
  run("!V001=2\n*switch\n{(V001=1)\n一\n{(V001=2)\n二\n{\n三\n}\n"
      "*switch sw\n{:sw(V001=5)\n五\n{:sw\n既定\n}:sw\n終わり\n",
      "", 500);
  EXPECT_EQ(page(), "二\n既定\n終わり\n");
}

TEST_F(Choices, DecisionsAreRecordedThenReplayedUntilTheRecordRunsOut) {
  const std::string pair = "*select\n{甲\n!V001=V001+1\n{乙\n!V002=V002+1\n}\n";
  // The first two lists are answered by clicks and recorded. S151=2 then makes the following lists
  // take the recorded answers.
  run("*rec\n" + pair + pair + "!S151=2;S153=0\n" + pair + pair + pair,
      "500 click 400 195\n1200 click 400 150\n", 2000);
  // S152 counts the two recorded decisions; the record holds the chosen entries, 2 and then 1.
  EXPECT_EQ(vars().s(152), 2);
  EXPECT_EQ(game->engine.game.decisions.bytes[0], 2);
  EXPECT_EQ(game->engine.game.decisions.bytes[1], 1);
  game->runUntil(8000);  // the replay takes both by itself, each after a long blink
  EXPECT_EQ(vars().v(1), 2);
  EXPECT_EQ(vars().v(2), 2);
  EXPECT_EQ(vars().s(151), 1);  // recording goes on from here
  EXPECT_EQ(vars().s(153), 2);
  EXPECT_EQ(choice().kind, text::kChoiceList);  // the fifth list waits for the player
}

}  // namespace
}  // namespace tavrin
