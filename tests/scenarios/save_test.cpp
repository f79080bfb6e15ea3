// Saving and loading whole games on the headless host: quick save and quick load through the keys and
// the band, what a load restores and what it changes on purpose, damaged files refused without a trace,
// failed writes, the global files across runs, and the settings the global data touches.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/state_dump.h"
#include "persist/atomic_file.h"
#include "persist/save_slots.h"
#include "base/byte_order.h"
#include "support/game_builder.h"
#include "base/encoding.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using fixtures::HeadlessGame;
using fixtures::ScratchDir;

// Pages that each wait for a click, with a read mark before each.
std::string markedPages(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "*mark " + std::to_string(i) + "\npage " + std::to_string(i) + "\n\\\n";
  return text;
}

// S000 = 0 enables "セーブ" and "ロード" (and with them F5 and F9); S050 = 1 keeps the window at the bottom.
const std::string kMain = "!S000=0;S050=1\n*title Chapter\n!V001=5;F010=1\n*string 3,kept\n" + markedPages(1, 3) +
                          "!V001=9;F011=1\n" + markedPages(4, 8);

// Everything of the game that a load replaces, as text, to compare two moments.
std::string gameState(const shell::Engine& e) {
  std::string out;
  for (size_t i = 0; i < e.game.vars.cells.size(); ++i) {
    if (e.game.vars.cells[i] != 0) out += std::to_string(i) + "=" + std::to_string(e.game.vars.cells[i]) + ",";
  }
  for (int i = 0; i < 10000; ++i) {
    if (e.game.vars.f.get(i)) out += "F" + std::to_string(i) + ",";
    if (e.game.vars.t.get(i)) out += "T" + std::to_string(i) + ",";
  }
  for (const std::string& s : e.game.vars.strings) out += s + "|";
  out += e.game.script.loadedScriptName + "|" + std::to_string(e.game.script.readPos) + "|" +
         std::to_string(e.game.script.callDepth) + "|";
  out += fixtures::pageText(e) + fixtures::loggedText(e);
  out += e.game.scene.backgroundName + "|" + e.game.scene.charName + "|" + e.play.titleText;
  return out;
}

std::vector<uint8_t> fileBytes(const fs::path& path) { return persist::readWholeFile(path).value_or(std::vector<uint8_t>{}); }

class Saves : public ::testing::Test {
 protected:
  void SetUp() override { fixtures::writeScriptArchive(game.path(), "zr_data.qar", {{"main", kMain}}); }
  fs::path slot(int n) const { return persist::slotFile({game.path()}, n); }
  ScratchDir game;
};

TEST_F(Saves, QuickSaveThenQuickLoadRestoresTheGameAsItWas) {
  // Page 2 shows; F5; two more pages (V001 changes); F9 and "是".
  HeadlessGame run(game.path(), "500 click 400 300\n1500 key F5\n3000 click 400 300\n3500 click 400 300\n"
                                "4000 click 400 300\n5000 key F9\n5500 click 330 200\n7100 click 400 300\n");
  run.runUntil(2900);
  ASSERT_EQ(fixtures::pageText(run.engine), "page 2\n");
  const std::string atSave = gameState(run.engine);
  EXPECT_EQ(run.engine.persistence.notices, std::vector<std::string>{"已保存完毕"});
  const std::vector<uint8_t> file = fileBytes(slot(99));
  ASSERT_EQ(file.size(), 95538u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "2000/01/01 00:00:01  Chapter");
  EXPECT_EQ(base::readLe32(file.data() + 5280 + 4 * 26), 0u);  // S026 is off in a player's save

  run.runUntil(5200);
  EXPECT_EQ(run.engine.game.vars.v(1), 9);
  EXPECT_TRUE(run.engine.persistence.confirm.open);
  EXPECT_EQ(run.engine.persistence.confirm.action, 1);
  run.runUntil(7000);
  EXPECT_FALSE(run.engine.persistence.confirm.open);
  EXPECT_EQ(gameState(run.engine), atSave);
  EXPECT_EQ(run.engine.persistence.notices, (std::vector<std::string>{"已保存完毕", "正在读取存档"}));
  EXPECT_TRUE(run.engine.persistence.persistErrors.empty());
  EXPECT_TRUE(run.engine.global.readMarks.get(4));  // merged back from the global file after the load
  run.runUntil(7600);
  EXPECT_EQ(fixtures::pageText(run.engine), "page 3\n");  // the game goes on from the saved line
}

TEST_F(Saves, TheBandCancelsByRightClickOrEscapeOrNo) {
  for (const std::string answer : {"5500 rclick 330 200\n", "5500 key Escape\n", "5500 click 380 200\n"}) {
    HeadlessGame run(game.path(), "500 click 400 300\n1500 key F5\n3000 click 400 300\n5000 key F9\n" + answer);
    run.runUntil(5400);
    const std::string before = gameState(run.engine);
    run.runUntil(6000);
    EXPECT_FALSE(run.engine.persistence.confirm.open) << answer;
    EXPECT_EQ(gameState(run.engine), before) << answer;
  }
}

TEST_F(Saves, DamagedFilesAreRefusedAndChangeNothing) {
  std::vector<uint8_t> good;
  {
    HeadlessGame first(game.path(), "500 click 400 300\n1500 key F5\n");
    first.runUntil(2000);
    good = fileBytes(slot(99));
  }
  auto word = [](std::vector<uint8_t>& b, size_t w, uint32_t v) { base::writeLe32(b.data() + 17570 + 4 * w, v); };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;
  };
  const Case cases[] = {
      {"short", [](auto& b) { b.resize(1000); }, "size 1000, not 95538"},
      {"long", [](auto& b) { b.push_back(0); }, "size 95539, not 95538"},
      {"call depth", [&](auto& b) { word(b, 0, 12); }, "state.callDepth 12 is outside 0–9"},
      {"read position", [&](auto& b) { word(b, 26, 5000); }, "state.readPos 5000 is outside 0–"},
      {"script gone", [](auto& b) { std::memcpy(b.data() + 89874 + 300, "gone\0", 5); },
       "names.loadedScript no script \"gone\" in the game"},
      {"name without NUL", [](auto& b) { std::memset(b.data() + 89874 + 330, 'A', 30); },
       "names.background no NUL within its 30 bytes"},
      {"log position", [&](auto& b) { word(b, 22, 100000); }, "state.logPos 100000 is outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    ASSERT_TRUE(persist::writeFileAtomic(slot(99), bytes));
    const std::vector<uint8_t> global = fileBytes(game.path() / "save0.dat");
    HeadlessGame run(game.path(), "500 click 400 300\n3000 key F9\n3500 click 330 200\n");
    run.runUntil(3400);
    const std::string before = gameState(run.engine);
    run.runUntil(5000);
    EXPECT_EQ(gameState(run.engine), before);
    EXPECT_EQ(fileBytes(slot(99)), bytes);
    EXPECT_EQ(fileBytes(game.path() / "save0.dat"), global);
    EXPECT_EQ(run.engine.persistence.notices, std::vector<std::string>{"存档已损坏"});
    ASSERT_EQ(run.engine.persistence.persistErrors.size(), 1u);
    const std::string& error = run.engine.persistence.persistErrors[0];
    EXPECT_TRUE(error.starts_with(std::string("save/save99.dat: damaged (") + c.reason)) << error;
    EXPECT_TRUE(error.ends_with("); not loaded")) << error;
  }
}

TEST_F(Saves, AFailedSaveShowsItsNoticeAndKeepsEveryOtherFile) {
  ScratchDir saveDir;
  saveDir.write("save", {'x'});  // a regular file where the save folder belongs
  HeadlessGame run(game.path(), "500 click 400 300\n1500 key F5\n");
  run.engine.persistence.directory.root = saveDir.path();
  run.runUntil(3000);
  EXPECT_EQ(run.engine.persistence.notices, std::vector<std::string>{"保存失败"});
  ASSERT_EQ(run.engine.persistence.persistErrors.size(), 1u);
  EXPECT_TRUE(run.engine.persistence.persistErrors[0].starts_with("save/save99.dat: "));
  EXPECT_EQ(fileBytes(saveDir.path() / "save"), std::vector<uint8_t>{'x'});
}

// Where the game goes on after a load: the line of a waiting list (or its backto mark), the start of the
// line that entered the map, with the map's mode written as 0 and "(Map)" in the description.
TEST_F(Saves, AWaitingChoiceOrTheMapResumesAtItsLine) {
  ScratchDir choiceGame;
  const std::string lead = "first\n\\\n";
  fixtures::writeScriptArchive(choiceGame.path(), "zr_data.qar",
                               {{"main", lead + "*backto\n!V002=1\n*select\n{One\n{Two\n}\n"},
                                {"plain", lead + "*select\n{One\n{Two\n}\n"}});
  struct Case {
    const char* script;
    bool map;
    bool backto;
  };
  for (const Case c : {Case{"main", false, true}, Case{"plain", false, false}, Case{"plain", true, false}}) {
    SCOPED_TRACE(std::string(c.script) + (c.map ? " on the map" : ""));
    HeadlessGame run(choiceGame.path(), "500 click 400 300\n");
    run.runUntil(100);
    run.engine.loadScript(c.script, script::LoadMode::Run);
    run.runUntil(1500);
    ASSERT_EQ(run.engine.play.choice.kind, text::kChoiceList);
    const int32_t lineStart = run.engine.game.script.lineStart;
    const int32_t backto = run.engine.game.vars.s(10);
    if (c.map) run.engine.shell.screenMode = shell::kScreenMap;
    run.engine.saveGame(1, true);
    const std::vector<uint8_t> file = fileBytes(persist::slotFile({choiceGame.path()}, 1));
    const std::string description(reinterpret_cast<const char*>(file.data()));
    EXPECT_EQ(description.ends_with("(Map)"), c.map) << description;
    EXPECT_EQ(base::readLe32(file.data() + 17570 + 4 * 14), 0u);
    EXPECT_EQ(static_cast<int32_t>(base::readLe32(file.data() + 17570 + 4 * 26)), c.backto ? backto : lineStart);
    if (c.backto) EXPECT_NE(backto, lineStart);
  }
}

TEST_F(Saves, ALoadPutsTheCurrentSurnameInStringZero) {
  HeadlessGame run(game.path(), "500 click 400 300\n");
  run.runUntil(1000);
  run.engine.saveGame(2, false);
  run.engine.mirror.playerName = "朝霧";
  run.engine.loadGame(2);
  EXPECT_EQ(text::sjisToUtf8(run.engine.game.vars.strings[0]), "朝霧");
  EXPECT_EQ(run.engine.game.vars.s(6), 1);
  EXPECT_EQ(run.engine.game.vars.strings[3], "kept");
}

TEST_F(Saves, SlotNinetyNineNeverAsksAndTheRingTakesAutomaticSaves) {
  HeadlessGame run(game.path(), "500 click 400 300\n1000 key F5\n2500 key F5\n");
  run.runUntil(3000);
  EXPECT_EQ(run.engine.persistence.confirm.action, 0);  // no band for an existing quick save
  EXPECT_EQ(run.engine.persistence.notices.size(), 2u);
  for (int i = 0; i < 21; ++i) run.engine.autoSave();
  for (int n = 61; n <= 80; ++n) EXPECT_TRUE(fs::exists(slot(n))) << n;
  run.engine.game.vars.s(28) = 1;
  fs::remove(slot(61));
  run.engine.autoSave();
  EXPECT_FALSE(fs::exists(slot(61)));  // S028 turns the ring off
}

TEST_F(Saves, GlobalProgressOutlivesTheRun) {
  fixtures::writeScriptArchive(game.path(), "zr_data.qar", {{"main", "!S000=0\n" + markedPages(1, 2) + "*gameclr\n"}});
  {
    HeadlessGame first(game.path(), "500 click 400 300\n1000 click 400 300\n");
    first.runUntil(3000);
    first.engine.endRun();
  }
  HeadlessGame second(game.path());
  second.runUntil(100);
  EXPECT_TRUE(second.engine.global.e.get(999));
  EXPECT_TRUE(second.engine.global.readMarks.get(1));
  EXPECT_TRUE(second.engine.global.readMarks.get(2));
  EXPECT_FALSE(fs::exists(game.path() / "save"));  // no save was made: no save folder
}

TEST_F(Saves, SettingsOfTheGlobalDataAndTheDump) {
  HeadlessGame run(game.path(), "", 1, "[Software\\Korvadelle\\ZENFO]\nFONTBold=1\nGV02=7\n");
  run.runUntil(200);
  EXPECT_EQ(run.engine.mirror.fontBold, 1);  // FONTBold and FONTBOLD are one value
  EXPECT_EQ(run.engine.mirror.txwStyle, 0);  // TXWStyle missing: the light style
  EXPECT_EQ(run.engine.game.vars.g(2), 7);
  run.engine.game.vars.g(2) = 11;
  run.engine.saveGame(3, false);
  EXPECT_EQ(run.settings.readInt(persist::kMainSection, "GV02", 0), 11);
  const std::string dump = app::dumpState(run.engine);
  for (const char* key : {"\"FONTBOLD\": 1", "\"GV02\": 11", "\"TXWStyle\": 0", "\"OnMemoryMode\": 0", "\"CDDir\": \"NULL\"",
                          "\"titleText\": \"Chapter\"", "\"notices\": [\n    \"已保存完毕\"", "\"persistErrors\": []",
                          "\"readMarks\": [", "\"decisions\": []", "\"textAlreadyRead\": false"}) {
    EXPECT_NE(dump.find(key), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace tavrin
