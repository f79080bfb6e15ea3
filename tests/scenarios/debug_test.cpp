// The debug tools in a running game: offered only with --debug, the watcher following what the script
// changes, "RePlay Script" reading rebuilt scripts, the variable editor and the script selector.
#include <gtest/gtest.h>

#include <fstream>

#include "app/state_dump.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using fixtures::ScratchDir;

// Substring test, so each assertion can look for one fragment of the dump instead of matching all
// of it.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The dump on one line: a line break and its indent become nothing, or one blank after a comma.
std::string dumpLine(const shell::Engine& engine) {
  // The dump is taken from the engine's state at the moment of the call, so each call shows the
  // run as far as the last runUntil took it.
  const std::string dump = app::dumpState(engine);
  std::string line;
  // Each newline is dropped along with the run of blanks right after it, because the loop index is
  // advanced past them; blanks elsewhere in the text stay.
  for (size_t i = 0; i < dump.size(); ++i) {
    if (dump[i] != '\n') {
      line += dump[i];
      continue;
    }
    while (i + 1 < dump.size() && dump[i + 1] == ' ') ++i;
    // Only a comma gets a blank in place of the break. For example, a bracket followed by a
    // newline, two blanks and 1 becomes "[1", while a comma followed by a newline and two blanks
    // before "b" becomes ", " then "b".
    if (!line.empty() && line.back() == ',') line += ' ';
  }
  return line;
}

// Each test gets a fresh fixture, so each has its own scratch game folder.
class debug_tools : public ::testing::Test {
 protected:
  void writeGame(const std::vector<fixtures::ScriptSource>& scripts) {
    // The scripts go into zr_data.qar in the scratch folder. The RePlay test calls this a second
    // time, while the game is running, to rebuild the archive.
    fixtures::writeScriptArchive(game.path(), "zr_data.qar", scripts);
  }
  ScratchDir game;
};

// Each line is a time followed by an event. Every debug command appears once, so one run can show
// that none of them takes effect without debug.
constexpr const char* kEveryDebugEvent =
    "100 debug watch-add V001\n110 debug watcher on\n120 debug flag-editor\n130 debug replay-script\n"
    "140 debug script-selector\n150 debug watch-del 0\n160 debug check-seen\n";

TEST_F(debug_tools, ARunWithoutDebugIgnoresEveryDebugEvent) {
  writeGame({{"main", "!V001=5\n一行目\n\\\n二行目\n\\\n"}, {"sub", "別\n\\\n"}});
  // This run is built without the trailing arguments the other tests pass (1, "", true), and in
  // this run the tools report themselves disabled.
  HeadlessGame run(game.path(), kEveryDebugEvent);
  run.runUntil(2000);
  EXPECT_FALSE(run.engine.debugTools.enabled());
  EXPECT_EQ(run.engine.dialogs.find("debug"), nullptr);
  EXPECT_EQ(run.engine.dialogs.find("flagEditor"), nullptr);
  EXPECT_EQ(run.engine.dialogs.modal(), nullptr);
  // No WatchCount key appears, so the ignored watch-add left nothing in the settings.
  EXPECT_FALSE(run.settings.has(persist::kMainSection, "WatchCount"));
  // Only the first page is shown because no click is replayed.
  EXPECT_EQ(fixtures::pageText(run.engine), "一行目\n");
  const std::string dump = dumpLine(run.engine);
  EXPECT_TRUE(contains(dump, R"("debug": {"enabled": false, "watch": [], "watcher": false})")) << dump;
  EXPECT_TRUE(contains(dump, R"("flagEditor": {"open": false, "view": "F", "pageBase": 0, "picked": -1, )"
                             R"("editEnabled": false, "edit": "", "rows": []})"));
}

TEST_F(debug_tools, TheWatcherShowsTheValuesTheScriptSets) {
  // The first page sets V001 to 5 and F003 to 1; the page after the click at 2000 ms changes them
  // to 9 and 0.
  writeGame({{"main", "!V001=5;V002=0\n!F003=1\n一\n\\\n!V001=9\n!F003=0\n二\n\\\n"}});
  // The name is given in lower case (v001), but the dump below lists it as "V001".
  HeadlessGame run(game.path(), "100 debug watch-add v001\n110 debug watch-add F003\n120 debug watcher on\n"
                                "2000 click 400 300\n", 1, "", true);
  // This is before the click, so the watcher must already hold the first page's values.
  run.runUntil(1500);
  const tools::DebugPanel* panel = run.engine.debugTools.panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->watch().size(), 2u);
  EXPECT_EQ(panel->watch()[0].value, "5");
  EXPECT_EQ(panel->watch()[1].value, "1");
  run.runUntil(3500);
  EXPECT_EQ(panel->watch()[0].value, "9");
  EXPECT_EQ(panel->watch()[1].value, "0");
  EXPECT_TRUE(contains(dumpLine(run.engine),
                       R"("debug": {"enabled": true, "watch": [{"name": "V001", "value": "9"}, )"
                       R"({"name": "F003", "value": "0"}], "watcher": true})"));
}

TEST_F(debug_tools, RePlayScriptReadsAScriptArchiveRebuiltDuringTheRun) {
  writeGame({{"main", "!V005=V005+1\n古い台本\n\\\n"}});
  HeadlessGame run(game.path(), "1000 debug replay-script\n", 1, "", true);
  // The old archive is running: V005 is 1 here.
  run.runUntil(500);
  EXPECT_EQ(fixtures::pageText(run.engine), "古い台本\n");
  // The archive is replaced between 500 ms and the replay-script event at 1000 ms.
  writeGame({{"main", "!V005=V005+10\n新しい台本\n\\\n"}});
  run.runUntil(1500);
  EXPECT_EQ(fixtures::pageText(run.engine), "新しい台本\n");  // the page starts again at the top
  // 0 + 1 from the old script plus 10 from the new one gives 11, so variables survive the reload
  // while the page restarts.
  EXPECT_EQ(run.engine.game.vars.v(5), 11);
  EXPECT_EQ(run.engine.game.script.loadedScriptName, "main");
}

TEST_F(debug_tools, TheVariableEditorEditsTheRunningGameAndWritesTheEFlags) {
  writeGame({{"main", "!V001=5\n一\n\\\n"}});
  // In order: open the editor, switch to the V view, pick a row, type 77, and press enter. Then
  // click the grid's edge, switch to the E view, and click a cell that toggles E010.
  HeadlessGame run(game.path(),
                   "100 debug flag-editor\n110 dialog flagEditor view V\n120 dialog flagEditor click 80 20 left\n"
                   "130 dialog flagEditor edit 77\n140 dialog flagEditor enter\n"
                   "150 dialog flagEditor click 512 20 left\n"
                   "160 dialog flagEditor view E\n170 dialog flagEditor click 32 36 left\n",
                   1, "", true);
  run.runUntil(1000);
  EXPECT_EQ(run.engine.game.vars.v(1), 77);
  EXPECT_EQ(run.engine.game.vars.v(2), 0);  // the click on the grid's edge did nothing
  EXPECT_TRUE(run.engine.global.e.get(10));
  EXPECT_FALSE(run.engine.shell.modalOpen);  // the game goes on beside it
  // The E flags are written out to MOST0.dat in the game folder as the editor changes them.
  std::ifstream file(game.path() / "MOST0.dat", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(bytes.size(), 128u);
  // This matches eight flags per byte: E010 is bit 10 % 8 = 2 of byte 10 / 8 = 1, giving 4.
  EXPECT_EQ(bytes[1], 4);  // E010
  const std::string dump = dumpLine(run.engine);
  EXPECT_TRUE(contains(dump, R"("flagEditor": {"open": true, "view": "E", "pageBase": 0, "picked": 10, )"
                             R"("editEnabled": true, "edit": "77", "rows": ["EVR     +0)"))
      << dump;
}

TEST_F(debug_tools, TheScriptSelectorRunsTheChosenScriptWithAnEmptyCallStack) {
  // main calls sub1, so the selector opens while a call is on the stack.
  writeGame({{"main", "*call sub1\n"}, {"sub1", "呼ばれた\n\\\n"}, {"sub2", "選ばれた\n\\\n"}});
  HeadlessGame run(game.path(),
                   "500 debug script-selector\n510 dialog scriptSelector mask sub2\n"
                   "1300 dialog scriptSelector select SUB2\n1310 dialog scriptSelector execute\n",
                   1, "", true);
  // At 520 ms the mask is set, but the list below still holds every script; names are shown in
  // upper case.
  run.runUntil(520);
  EXPECT_TRUE(run.engine.shell.modalOpen);
  // The interpreter stays paused while the selector is modal.
  EXPECT_FALSE(run.engine.shell.interpreterRunning);
  EXPECT_TRUE(contains(dumpLine(run.engine),
                       R"("dialog": {"open": "scriptSelector", "fields": {"mask": "sub2", )"
                       R"("names": ["MAIN", "SUB1", "SUB2"], "selected": ""}})"));
  run.runUntil(1290);
  // By 1290 ms the list is filtered down to the script that matches the mask.
  EXPECT_TRUE(contains(dumpLine(run.engine), R"("names": ["SUB2"])"));
  run.runUntil(2000);
  EXPECT_EQ(run.engine.dialogs.modal(), nullptr);
  EXPECT_FALSE(run.engine.shell.modalOpen);
  EXPECT_EQ(fixtures::pageText(run.engine), "選ばれた\n");
  // Executing the chosen script drops the call into sub1, leaving depth 0 and SUB2 as the current
  // script.
  EXPECT_EQ(run.engine.game.script.callDepth, 0);
  EXPECT_EQ(run.engine.game.script.currentScriptName, "SUB2");
}

}  // namespace
}  // namespace tavrin
