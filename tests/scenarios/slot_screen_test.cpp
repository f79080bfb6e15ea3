// The slot screen, the quick buttons and the backlog on the headless host, driven by replayed input:
// the save and load lists, the edit screen's moves, copies and waste bin, damaged saves, the quick
// buttons' states and gauge, and the backlog opened and scrolled.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/byte_order.h"
#include "base/encoding.h"
#include "extras/slot_screen.h"
#include "persist/atomic_file.h"
#include "persist/save_file.h"
#include "persist/save_slots.h"
#include "support/game_builder.h"
#include "support/save_builder.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using fixtures::HeadlessGame;

constexpr uint8_t kPage = 200;  // the grey of the slot pages

// The slot pages, the parts sheet (white icons) and a quick-button picture whose parts are told apart
// by colour: the gauge's first colour red, its second green.
void writePictures(const fs::path& dir) {
  graphics::Surface qbtn = fixtures::solidPicture(184, 110, 0, 0, 0);
  for (int y = 0; y < 110; ++y) {
    for (int x = 0; x < 184; ++x) {
      uint8_t* p = qbtn.row(y) + x * 3;
      auto set = [&](uint8_t b, uint8_t g, uint8_t r) { p[0] = b, p[1] = g, p[2] = r; };
      if (x < 24 || (x >= 24 && x < 48)) set(255, 255, 255);  // the strong mask and the gauge's mask
      if (x >= 64 && x < 80) set(0, 0, 255);                   // the gauge's first colour
      if (x >= 104 && x < 120) set(0, 255, 0);                 // its second colour
      if (x >= 80 && x < 104) set(255, 255, 0);                // hovered buttons (cyan)
      if (x >= 120 && x < 144) set(0, 255, 255);               // buttons that are on (yellow)
      if (x >= 160) set(64, 64, 64);                           // the faint mask
    }
  }
  fixtures::writePictureArchive(dir, "zr_gra.qar",
                                {{"sl_load", fixtures::solidPicture(800, 600, kPage, kPage, kPage)},
                                 {"sl_save", fixtures::solidPicture(800, 600, kPage, kPage, kPage)},
                                 {"sl_edit", fixtures::solidPicture(800, 600, kPage, kPage, kPage)},
                                 {"sl_parts", fixtures::solidPicture(96, 368, 255, 255, 255)},
                                 {"sys_qbtn", qbtn}});
}

std::string pages(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "page " + std::to_string(i) + "\n\\\n";
  return text;
}

class SlotGame : public ::testing::Test {
 protected:
  HeadlessGame& run(const std::string& main, const std::string& replay, uint32_t ms, const std::string& settings = "") {
    writePictures(dir->path());
    fixtures::writeScriptArchive(dir->path(), "zr_data.qar", {{"main", "!S000=0;S050=1\n" + main}});
    game = std::make_unique<HeadlessGame>(dir->path(), replay, 1, settings);
    game->runUntil(ms);
    return *game;
  }
  const extras::SlotScreenState& slots() const { return game->engine.slotScreen().screen().state(); }
  fs::path slot(int n) const { return persist::slotFile({dir->path()}, n); }
  void writeSlot(int n, const std::vector<uint8_t>& bytes) const { ASSERT_FALSE(persist::writeSaveSlot({dir->path()}, n, bytes)); }
  int marker(int n) const {
    const auto bytes = persist::readWholeFile(slot(n));
    return bytes ? (*bytes)[0] : 0;
  }
  // Blue text pixels in list row k (the hover colour), from x = x0 on.
  int bluePixels(int k, int x0) const {
    const graphics::Surface& w = game->host.windowContents();
    int n = 0;
    for (int y = 111 + 19 * k; y < 130 + 19 * k; ++y) {
      for (int x = x0; x < 728; ++x) {
        const uint8_t* p = w.row(y) + x * 3;
        n += p[0] > 180 && p[1] < 80 && p[2] < 80;
      }
    }
    return n;
  }
  // A new game directory for the next case of a table.
  void fresh() {
    game.reset();
    dir = std::make_unique<fixtures::ScratchDir>();
  }
  std::unique_ptr<fixtures::ScratchDir> dir = std::make_unique<fixtures::ScratchDir>();
  std::unique_ptr<HeadlessGame> game;
};

using slot_screen = SlotGame;
using quick_buttons = SlotGame;

// A free row shows only its number; hovering it shows the number and 38 hyphens in blue.
TEST_F(slot_screen, AFreeRowShowsItsNumberAndHoveringAddsHyphensInBlue) {
  run("*save\n*end\n", "600 move 300 140\n", 500);
  ASSERT_TRUE(slots().open);
  EXPECT_EQ(slots().mode, extras::kSlotSaveList);
  EXPECT_EQ(slots().slotText[0], "01." + std::string(38, '-'));
  EXPECT_FALSE(slots().slotUsed[0]);
  EXPECT_EQ(bluePixels(1, 28), 0);
  const graphics::Surface& w = game->host.windowContents();
  int dark = 0;
  for (int y = 130; y < 149; ++y) {
    for (int x = 80; x < 728; ++x) dark += w.row(y)[x * 3] < 100;
  }
  EXPECT_EQ(dark, 0) << "only the number is drawn on a free row";
  game->runUntil(700);
  EXPECT_EQ(slots().hover, 1);
  EXPECT_GT(bluePixels(1, 80), 50) << "the hyphens, in blue";
  EXPECT_EQ(bluePixels(2, 28), 0);
}

// Saving into a free row saves at once; into a used row it asks first, and "是" saves over it.
TEST_F(slot_screen, SavingIntoAUsedRowAsksAndIntoAFreeOneDoesNot) {
  struct Case {
    int row;
    bool used;
  };
  for (const Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.row);
    fresh();
    if (c.used) writeSlot(c.row, std::vector<uint8_t>(8, 7));
    const std::string y = std::to_string(140 + 19 * (c.row - 1));
    run("*save\npage\n\\\n", "600 click 300 " + y + "\n2600 click 330 200\n", 2500);
    EXPECT_EQ(game->engine.persistence.confirm.open, c.used);
    EXPECT_EQ(slots().open, c.used);
    if (!c.used) {
      EXPECT_EQ(fs::file_size(slot(c.row)), 95538u);
      EXPECT_EQ(game->engine.persistence.confirm.action, 0);
      continue;
    }
    EXPECT_EQ(game->engine.persistence.confirm.action, 4);
    EXPECT_EQ(text::gbkToUtf8(game->engine.persistence.confirm.question), "要覆盖存档吗？");
    EXPECT_EQ(fs::file_size(slot(c.row)), 8u);
    game->runUntil(5000);
    EXPECT_FALSE(slots().open);
    EXPECT_EQ(fs::file_size(slot(c.row)), 95538u);
  }
}

// The load list loads a good save and refuses a damaged one, which changes nothing.
TEST_F(slot_screen, TheLoadListLoadsAGoodSaveAndRefusesADamagedOne) {
  writeSlot(3, std::vector<uint8_t>(40, 'x'));
  run("!V007=1\n*load\n!V007=2\npage\n\\\n", "600 click 300 178\n", 2500);
  EXPECT_FALSE(slots().open);
  EXPECT_EQ(game->engine.game.vars.v(7), 2);
  ASSERT_EQ(game->engine.persistence.persistErrors.size(), 1u);
  EXPECT_NE(game->engine.persistence.persistErrors[0].find("save/save03.dat: damaged"), std::string::npos);
}

// Drags on the edit screen: the pointer is put 10 pixels into the source icon, so the drop point is the
// pointer's release position + (19, 9).
struct DragCase {
  const char* what;
  bool copy;
  int from, to;            // to 0: the waste bin
  std::vector<int> after;  // the marker of slots 1–3 afterwards, 0 free
};

std::string drag(int from, int to, uint32_t t) {
  const int x = extras::gridSlotX(from) + 10, y = extras::gridSlotY(from) + 10;
  const int tx = to == 0 ? 721 : extras::gridSlotX(to) + 1, ty = to == 0 ? 71 : extras::gridSlotY(to) + 11;
  auto at = [&](uint32_t dt) { return std::to_string(t + dt) + " "; };
  return at(0) + "move " + std::to_string(x) + " " + std::to_string(y) + "\n" + at(100) + "down left " +
         std::to_string(x) + " " + std::to_string(y) + "\n" + at(200) + "move 400 100\n" + at(300) + "move " +
         std::to_string(tx) + " " + std::to_string(ty) + "\n" + at(400) + "up left " + std::to_string(tx) + " " +
         std::to_string(ty) + "\n";
}

TEST_F(slot_screen, TheEditScreenMovesSwapsCopiesAndDeletes) {
  const DragCase cases[] = {
      {"a move onto its own slot keeps the file", false, 1, 1, {1, 2, 0}},
      {"a move onto a used slot swaps", false, 1, 2, {2, 1, 0}},
      {"a move onto a free slot renames", false, 1, 3, {0, 2, 1}},
      {"a copy onto a used slot does nothing", true, 1, 2, {1, 2, 0}},
      {"a copy onto a free slot", true, 1, 3, {1, 2, 1}},
      {"the waste bin deletes", false, 2, 0, {1, 0, 0}},
      {"a damaged file moves", false, 3, 2, {1, 3, 2}},
      {"a damaged file is deleted", false, 3, 0, {1, 2, 0}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    persist::SaveFile good = fixtures::sampleSave();
    std::vector<uint8_t> first = persist::writeSaveFile(good), second = first;
    first[0] = 1, second[0] = 2;
    writeSlot(1, first);
    writeSlot(2, second);
    if (std::string(c.what).find("damaged") != std::string::npos) writeSlot(3, std::vector<uint8_t>(20, 3));
    const std::string copy = c.copy ? "500 click 370 40\n" : "";
    run("*naviload 2\n*end\n", copy + drag(c.from, c.to, 600), 1500);
    EXPECT_TRUE(slots().open);
    EXPECT_EQ(slots().copyMode, c.copy);
    EXPECT_FALSE(slots().dragging);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(marker(n), c.after[static_cast<size_t>(n - 1)]) << "slot " << n;
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(slots().slotUsed[static_cast<size_t>(n - 1)], c.after[static_cast<size_t>(n - 1)] != 0);
    EXPECT_TRUE(game->engine.persistence.persistErrors.empty());
  }
}

TEST_F(slot_screen, TheCommandsOpenTheirModesAndTheMenuIsOffMeanwhile) {
  struct Case {
    const char* line;
    int mode;
  };
  for (const Case c : {Case{"*save", 1}, Case{"*load", 0}, Case{"*naviload 2", 2}, Case{"*naviload", 3},
                       Case{"*naviload 7", 3}, Case{"*naviload 0", 0}}) {
    SCOPED_TRACE(c.line);
    run(std::string(c.line) + "\n!V001=1\n*end\n", "700 rclick 400 300\n", 500);
    EXPECT_TRUE(slots().open);
    EXPECT_EQ(slots().mode, c.mode);
    EXPECT_EQ(game->engine.game.vars.v(1), 0) << "the script waits while the screen is open";
    EXPECT_FALSE(game->engine.menuBar.accepts(platform::MenuCommand::SpeedButton3));
    EXPECT_TRUE(game->engine.idleUntilInput());
    game->runUntil(900);
    EXPECT_FALSE(slots().open);
    EXPECT_EQ(game->engine.game.vars.v(1), 1);
    EXPECT_TRUE(game->engine.menuBar.accepts(platform::MenuCommand::SpeedButton3));
  }
}

TEST_F(slot_screen, ThePageTabsShowTheOtherSlots) {
  writeSlot(63, std::vector<uint8_t>{'r', 'i', 'n', 'g', 0});
  run("*load\n*end\n", "600 click 220 560\n", 800);
  EXPECT_EQ(slots().page, 3);
  const auto entries = game->engine.slotScreen().screen().entries();
  ASSERT_EQ(entries.size(), 20u);
  EXPECT_EQ(entries[2].slot, 63);
  EXPECT_EQ(entries[2].text, "63.ring");
  EXPECT_TRUE(entries[2].used);
}

// The quick buttons sit at (746, windowY + 48) = (746, 470): skip at rows 76–103, automatic advance at
// 35–69, the backlog at 0–46.
constexpr int kColumnX = 760, kSkipY = 470 + 90, kAutoY = 470 + 50, kBacklogY = 470 + 20;

TEST_F(quick_buttons, TheSkipButtonOverUnreadTextIsOfferedOnlyWithoutSeen) {
  for (const int seen : {1, 0}) {
    SCOPED_TRACE(seen);
    fresh();
    const std::string at = std::to_string(kColumnX) + " " + std::to_string(kSkipY) + "\n";
    run("*mark 5\n" + pages(3), "600 move " + at + "800 click " + at, 700,
        "[Software\\Korvadelle\\ZENFO]\nSeen=" + std::to_string(seen) + "\n");
    EXPECT_EQ(game->engine.game.vars.s(60), seen ? 0 : 2);
    EXPECT_EQ(game->engine.quickButtons.hover, seen ? 0 : 1);
    game->runUntil(850);
    EXPECT_EQ(game->engine.shell.skipLevel, seen ? 0 : 1);
    EXPECT_EQ(game->engine.game.vars.s(60), seen ? 0 : 1);
  }
}

// Automatic advance at speed 3 shows the gauge: its first colour on rows 0–22, the second on 23–109.
TEST_F(quick_buttons, TheGaugeAtSpeedThreeColoursRowsZeroToTwentyTwo) {
  run("!S027=3\n" + pages(3), "600 click " + std::to_string(kColumnX) + " " + std::to_string(kAutoY) + "\n", 700);
  ASSERT_EQ(game->engine.game.vars.s(26), 3);
  const graphics::Surface& w = game->host.windowContents();
  for (int r = 0; r < 110; ++r) {
    const uint8_t* p = w.row(470 + r) + (746 + 4) * 3;  // column 4 lies in both gauge colours
    EXPECT_EQ(p[2] > 200 && p[1] < 50, r <= 22) << "row " << r;
    EXPECT_EQ(p[1] > 200 && p[2] < 50, r >= 23) << "row " << r;
  }
}

TEST_F(quick_buttons, AutomaticAdvanceOffAndOnAgainKeepsItsSpeed) {
  const std::string x = std::to_string(kColumnX);
  run("!S027=4\n" + pages(12), "600 click " + x + " " + std::to_string(kAutoY) + "\n" +  // on at 4
      "700 click " + x + " " + std::to_string(470 + 11 * 6 + 5) + "\n" +                     // the gauge: 7
      "800 click 400 300\n" +                                                                // off
      "900 click " + x + " " + std::to_string(kAutoY) + "\n", 750);
  EXPECT_EQ(game->engine.game.vars.s(26), 7);
  game->runUntil(850);
  EXPECT_EQ(game->engine.game.vars.s(26), 0);
  game->runUntil(950);
  EXPECT_EQ(game->engine.game.vars.s(26), 7);
}

TEST_F(quick_buttons, TheBacklogButtonOpensTheBacklogAndTheCornerIsConsumed) {
  const std::string x = std::to_string(kColumnX);
  run(pages(3), "600 click " + x + " " + std::to_string(kBacklogY) + "\n700 rclick 400 300\n800 click 50 20\n", 650);
  EXPECT_TRUE(game->engine.backlog().isOpen());
  EXPECT_EQ(game->engine.game.vars.s(65), 1);
  game->runUntil(750);
  EXPECT_FALSE(game->engine.backlog().isOpen());
  EXPECT_EQ(game->engine.game.vars.s(65), 0) << "the button's mouse-up clears it";
  const std::string page = fixtures::pageText(game->engine);
  game->runUntil(900);
  EXPECT_EQ(game->engine.quickButtons.hover, text::kQuickCornerSlot);
  EXPECT_EQ(fixtures::pageText(game->engine), page) << "a click on the corner area does not go on";
}

// The quick-load question: "是" under the pointer at (300, 194), "否" at (370, 194).
TEST_F(quick_buttons, TheBandSelectsYesOnlyOnItsOption) {
  run(pages(3), "500 key F5\n2000 key F9\n2100 move 300 194\n2200 move 370 194\n", 2150);
  ASSERT_TRUE(game->engine.persistence.confirm.open);
  EXPECT_TRUE(game->engine.persistence.confirm.yes);
  game->runUntil(2250);
  EXPECT_FALSE(game->engine.persistence.confirm.yes);
}

}  // namespace
}  // namespace tavrin
