// The recollection screen in the whole engine: `kaisou` opens it over a running script, scenes replay
// from it (a button, the scene menu, a record) and come back to it with the script as `kaisou` left it,
// "シーンスキップ" walks a record, and the records and their names outlive the run.
#include <gtest/gtest.h>

#include <string>

#include "support/game_builder.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using platform::MenuCommand;
using platform::MouseButton;

// main calls hub, which calls a2 (a scene) and opens the screen; a1 is a scene seen before. The replay
// of a1 calls a helper on its way; the replay of a2 waits for the player.
std::vector<fixtures::ScriptSource> recollectionGame() {
  return {{"main", "*call a1\n*call hub\nback in main\n"},
          {"hub", "*call a2\n*kaisou\nafter kaisou\n\\\n*end\n"},
          {"a1", "seen a1\n*end\n"},
          {"a2", "seen a2\n*end\n"},
          {"sys_flashbak", ":MORNING\n*Head\nfirst,a1\nsecond,a2\nthird,a3\n:BATH1\n:END\n"},
          {"k_a1", "replay one\n*call helper\nreplay one again\n*end\n"},
          {"k_a2", "replay two\n\\\nreplay two ends\n*exit\n"},
          {"helper", "helper line\n*end\n"}};
}

bool menuItemVisible(const shell::Engine& engine, MenuCommand command) {
  for (const platform::MenuEntry& e : engine.menuBar.view().popupItems) {
    if (e.command == command) return e.visible;
  }
  return false;
}

void click(shell::Engine& e, int x, int y, MouseButton button = MouseButton::Left) {
  e.onMouseMove(x, y);
  e.onMouseDown(button, x, y);
  e.onMouseUp(button, x, y);
}

// List position 3 (the first scene under the header) and buttons by number.
constexpr int kFirstSceneX = 50, kFirstSceneY = 95;
void pressButton(shell::Engine& e, int number) {
  static constexpr int kAt[8][2] = {{0, 0}, {660, 20}, {730, 540}, {650, 540}, {590, 540}, {460, 560}, {380, 560}, {750, 90}};
  click(e, kAt[number][0], kAt[number][1]);
}

struct Opened {
  fixtures::ScratchDir dir;
  std::unique_ptr<HeadlessGame> game;
  script::ScriptState atKaisou;
};

void openScreen(Opened& o) {
  fixtures::writeScriptArchive(o.dir.path(), "zr_data.qar", recollectionGame());
  o.game = std::make_unique<HeadlessGame>(o.dir.path());
  o.game->runUntil(2000);
  shell::Engine& e = o.game->engine;
  ASSERT_EQ(e.shell.screenMode, shell::kScreenRecollection);
  ASSERT_TRUE(e.recollection.state().open);
  o.atKaisou = e.game.script;
  ASSERT_EQ(o.atKaisou.currentScriptName, "hub");
  ASSERT_EQ(o.atKaisou.callDepth, 1);
}

TEST(recollection_replay, SeenScenesAreListedUnderTheirHeader) {
  Opened o;
  openScreen(o);
  const extras::RecollectionState& s = o.game->engine.recollection.state();
  EXPECT_EQ(s.visible[3], 2);  // a1, after the header's row
  EXPECT_EQ(s.visible[4], 3);  // a2
  EXPECT_EQ(s.visible[5], 0);  // a3 was never loaded
  EXPECT_TRUE(o.game->engine.global.sceneSeen.get(1));
}

TEST(recollection_replay, AReplayComesBackToTheScreenWithTheScriptAsKaisouLeftIt) {
  enum class Start { Button, Menu, Record };
  for (Start how : {Start::Button, Start::Menu, Start::Record}) {
    SCOPED_TRACE(static_cast<int>(how));
    Opened o;
    openScreen(o);
    shell::Engine& e = o.game->engine;
    if (how == Start::Record) {
      click(e, kFirstSceneX, kFirstSceneY);
      pressButton(e, 5);
      EXPECT_EQ(e.global.recollection.records[0][0], 2);
      pressButton(e, 2);
    } else {
      click(e, kFirstSceneX, kFirstSceneY, how == Start::Menu ? MouseButton::Right : MouseButton::Left);
      if (how == Start::Menu) e.onContextMenuChoice("確認");
      else pressButton(e, 6);
    }
    EXPECT_TRUE(e.sceneReplay.replayActive());
    EXPECT_FALSE(menuItemVisible(e, MenuCommand::N1));  // no scene follows
    EXPECT_TRUE(menuItemVisible(e, MenuCommand::N2));
    o.game->runUntil(4000);

    EXPECT_FALSE(e.sceneReplay.replayActive());
    EXPECT_EQ(e.shell.screenMode, shell::kScreenRecollection);
    EXPECT_TRUE(e.recollection.state().open);
    EXPECT_EQ(e.recollection.state().selectedScene, 0);
    const script::ScriptState& after = e.game.script;
    EXPECT_EQ(after.currentScriptName, o.atKaisou.currentScriptName);
    EXPECT_EQ(after.readPos, o.atKaisou.readPos);
    EXPECT_EQ(after.callDepth, o.atKaisou.callDepth);
    for (size_t i = 0; i < after.callStack.size(); ++i) {
      EXPECT_EQ(after.callStack[i].name, o.atKaisou.callStack[i].name) << i;
      EXPECT_EQ(after.callStack[i].returnPos, o.atKaisou.callStack[i].returnPos) << i;
    }
    // Leaving the screen: hub goes on after kaisou, then main after its call.
    pressButton(e, 1);
    EXPECT_EQ(e.shell.screenMode, shell::kScreenGame);
    o.game->runUntil(5000);
    click(e, 400, 300);
    o.game->runUntil(7000);
    const std::string log = fixtures::loggedText(e);
    EXPECT_NE(log.find("replay one\nhelper line\nreplay one again\n"), std::string::npos) << log;
    const size_t afterKaisou = log.find("after kaisou\n");
    EXPECT_NE(afterKaisou, std::string::npos) << log;
    EXPECT_NE(log.find("back in main\n", afterKaisou), std::string::npos) << log;
  }
}

TEST(recollection_replay, SceneSkipWalksTheRecordThenComesBack) {
  Opened o;
  openScreen(o);
  shell::Engine& e = o.game->engine;
  // The record: a2, then a1.
  click(e, kFirstSceneX + 160, kFirstSceneY);
  pressButton(e, 5);
  click(e, kFirstSceneX, kFirstSceneY);
  pressButton(e, 5);
  pressButton(e, 2);
  o.game->runUntil(3000);
  EXPECT_EQ(e.game.script.currentScriptName, "k_a2");
  EXPECT_TRUE(menuItemVisible(e, MenuCommand::N1));
  e.onMenuCommand(MenuCommand::N1, 0);  // a2 waits; the skip plays a1, the last one
  EXPECT_EQ(e.recollection.state().playIndex, 1);
  EXPECT_FALSE(menuItemVisible(e, MenuCommand::N1));
  o.game->runUntil(5000);
  EXPECT_EQ(e.shell.screenMode, shell::kScreenRecollection);
  EXPECT_EQ(e.game.script.readPos, o.atKaisou.readPos);
  const std::string log = fixtures::loggedText(e);
  EXPECT_EQ(log.find("replay two ends"), std::string::npos) << log;
  EXPECT_NE(log.find("replay one again"), std::string::npos) << log;
}

TEST(recollection_replay, RecordsAndNamesOutliveTheRun) {
  fixtures::ScratchDir dir;
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", recollectionGame());
  {
    HeadlessGame game(dir.path());
    shell::Engine& e = game.engine;
    game.runUntil(2000);
    click(e, kFirstSceneX, kFirstSceneY, MouseButton::Right);
    e.onContextMenuChoice("登録");
    e.onContextMenuChoice("登録");
    pressButton(e, 7);
    // The box holds more than 36 bytes; OK keeps whole characters only.
    e.onDialogInput({"recordName", "name", "あいうえおかきくけこさしすせそたちつてと"});
    e.onDialogInput({"recordName", "ok", ""});
    game.runUntil(2100);
    EXPECT_EQ(e.global.recollection.names[0].size(), 36u);
    e.endRun();
  }
  HeadlessGame again(dir.path());
  const persist::RecollectionRecords& r = again.engine.global.recollection;
  EXPECT_EQ(r.records[0][0], 2);
  EXPECT_EQ(r.records[0][1], 2);
  EXPECT_EQ(r.records[0][2], 0);
  EXPECT_EQ(text::sjisToUtf8(r.names[0]), "あいうえおかきくけこさしすせそたちつ");
}

}  // namespace
}  // namespace tavrin
