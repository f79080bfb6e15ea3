// Scene replays started from the viewer and from the recollection screen, run through the whole engine:
// the scene may call other scripts, and its end puts the interrupted script back exactly.
#include <gtest/gtest.h>

#include <string>

#include "support/game_builder.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using platform::MenuCommand;
using shell::ReplayOrigin;

// main calls sub, which waits for a click; the scene replayed meanwhile calls helper and then ends.
std::vector<fixtures::ScriptSource> replayGame(const std::string& sceneEnd) {
  return {{"main", "*call sub\nback in main\n"},
          {"sub", "in sub\n\\\nafter wait\n*end\n"},
          {"scene", "not played\n:start\n*call helper\nscene again\n" + sceneEnd},
          {"helper", "helper\n*end\n"}};
}

bool menuItemVisible(const shell::Engine& engine, MenuCommand command) {
  for (const platform::MenuEntry& e : engine.menuBar.view().popupItems) {
    if (e.command == command) return e.visible;
  }
  return false;
}

TEST(viewer_and_recollection_replay, ReturnsToItsOwnScreenWithTheCallStackAsItWas) {
  struct Case {
    ReplayOrigin origin;
    int screenMode;
    const char* sceneEnd;  // how the scene ends
    bool menuEnd;          // by "回想モード終了" after the scene's last line
  };
  const Case cases[] = {
      {ReplayOrigin::Viewer, shell::kScreenCgViewer, "*end\n", false},
      {ReplayOrigin::Recollection, shell::kScreenRecollection, "*exit\n", false},
      {ReplayOrigin::Viewer, shell::kScreenCgViewer, "\\\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sceneEnd);
    fixtures::ScratchDir dir;
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", replayGame(c.sceneEnd));
    HeadlessGame game(dir.path());
    shell::Engine& e = game.engine;
    game.runUntil(2000);
    const script::ScriptState before = e.game.script;
    ASSERT_EQ(before.currentScriptName, "sub");
    ASSERT_EQ(before.callDepth, 1);
    int reopened[2] = {0, 0};
    e.sceneReplay.setReopen(ReplayOrigin::Viewer, [&] { ++reopened[0]; });
    e.sceneReplay.setReopen(ReplayOrigin::Recollection, [&] { ++reopened[1]; });
    e.shell.screenMode = c.screenMode;  // the screen that starts the replay owns the picture

    ASSERT_TRUE(e.sceneReplay.startSceneReplay(c.origin, "scene", "start"));
    EXPECT_TRUE(e.sceneReplay.replayActive());
    EXPECT_EQ(e.shell.screenMode, shell::kScreenGame);
    EXPECT_EQ(e.game.script.callDepth, 0);
    EXPECT_TRUE(menuItemVisible(e, MenuCommand::N2));
    game.runUntil(4000);
    if (c.menuEnd) e.onMenuCommand(MenuCommand::N2, 0);

    EXPECT_FALSE(e.sceneReplay.replayActive());
    EXPECT_FALSE(menuItemVisible(e, MenuCommand::N2));
    EXPECT_EQ(e.shell.screenMode, c.screenMode);
    EXPECT_EQ(reopened[static_cast<int>(c.origin)], 1);
    EXPECT_EQ(reopened[1 - static_cast<int>(c.origin)], 0);
    const script::ScriptState& after = e.game.script;
    EXPECT_EQ(after.currentScriptName, before.currentScriptName);
    EXPECT_EQ(after.readPos, before.readPos);
    EXPECT_EQ(after.callDepth, before.callDepth);
    for (size_t i = 0; i < before.callStack.size(); ++i) {
      EXPECT_EQ(after.callStack[i].name, before.callStack[i].name) << i;
      EXPECT_EQ(after.callStack[i].returnPos, before.callStack[i].returnPos) << i;
    }

    // The screen is left; the click ends sub's wait, and sub and main go on where they stood.
    e.shell.screenMode = shell::kScreenGame;
    game.runUntil(4100);
    e.onMouseDown(platform::MouseButton::Left, 400, 300);
    e.onMouseUp(platform::MouseButton::Left, 400, 300);
    game.runUntil(7000);
    const std::string log = fixtures::loggedText(e);
    EXPECT_NE(log.find("helper\nscene again\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("not played"), std::string::npos) << log;
    EXPECT_NE(log.find("after wait\nback in main\n"), std::string::npos) << log;
  }
}

TEST(viewer_and_recollection_replay, AMissingSceneChangesNothing) {
  fixtures::ScratchDir dir;
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", replayGame("*end\n"));
  HeadlessGame game(dir.path());
  game.runUntil(2000);
  const int32_t readPos = game.engine.game.script.readPos;
  EXPECT_FALSE(game.engine.sceneReplay.startSceneReplay(ReplayOrigin::Viewer, "nowhere", ""));
  EXPECT_FALSE(game.engine.sceneReplay.replayActive());
  EXPECT_EQ(game.engine.game.script.readPos, readPos);
  EXPECT_EQ(game.engine.game.script.currentScriptName, "sub");
}

TEST(viewer_and_recollection_replay, StoredSceneNameStopsAtTheLabelAndAt29Bytes) {
  EXPECT_EQ(shell::replayScriptName("k_scene:part2"), "k_scene");
  EXPECT_EQ(shell::replayScriptName(std::string(40, 'a')), std::string(29, 'a'));
  EXPECT_EQ(shell::replayScriptName(""), "");
}

}  // namespace
}  // namespace tavrin
