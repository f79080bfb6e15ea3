// Whole-engine runs on the headless host: start-up, ticks, the timer, calls between scripts, closing.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "support/game_builder.h"
#include "base/encoding.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using fixtures::ScratchDir;

// Each test writes its scripts into the scratch directory and builds its own HeadlessGame on it.
class ShellRun : public ::testing::Test {
 protected:
  void writeGame(const std::vector<fixtures::ScriptSource>& scripts) {
    fixtures::writeScriptArchive(game.path(), "zr_data.qar", scripts);
  }
  ScratchDir game;
};

TEST_F(ShellRun, CallAndEndReturnToTheLineAfterTheCall) {
  writeGame({{"main", "first\n*call sub\nback\n"}, {"sub", "in sub\n*end\nnever\n"}});
  HeadlessGame run(game.path());
  run.runUntil(1000);
  const script::ScriptState& s = run.engine.game.script;
  EXPECT_EQ(s.currentScriptName, "main");
  EXPECT_EQ(s.callDepth, 0);
  // After *end returned, main was read right to its end, and no call frame is left.
  EXPECT_EQ(s.readPos, s.scriptSize);
  EXPECT_EQ(fixtures::loggedText(run.engine), "first\nin sub\nback\n");  // "never" was not read
  EXPECT_TRUE(run.engine.shell.interpreterRunning);
}

TEST_F(ShellRun, ReachingTheEndOfACalledScriptReturnsLikeEnd) {
  // The label after ':' picks where sub starts, so "skipped" is never shown; running off sub's end
  // returns to "after".
  writeGame({{"main", "*call sub:there\nafter\n"}, {"sub", "skipped\n:there\nsub end\n"}});
  HeadlessGame run(game.path());
  run.runUntil(1000);
  EXPECT_EQ(fixtures::pageText(run.engine), "sub end\nafter\n");
}

TEST_F(ShellRun, ChainEmptiesTheCallStackAndJumpsToItsLabel) {
  // The chain runs from inside a call, yet depth ends at 0 and the text before b's label is never
  // shown.
  writeGame({{"main", "*call a\n"}, {"a", "*chain b:go\n"}, {"b", "no\n:go\nyes\n"}});
  HeadlessGame run(game.path());
  run.runUntil(1000);
  EXPECT_EQ(run.engine.game.script.currentScriptName, "b");
  EXPECT_EQ(run.engine.game.script.callDepth, 0);
  EXPECT_EQ(fixtures::pageText(run.engine), "yes\n");
}

// The failed call pushes no frame, and main goes on with its next line.
TEST_F(ShellRun, CallToAMissingScriptKeepsNoFrame) {
  writeGame({{"main", "*call nowhere\nstill main\n"}});
  HeadlessGame run(game.path());
  run.runUntil(500);
  EXPECT_EQ(run.engine.game.script.callDepth, 0);
  EXPECT_EQ(fixtures::pageText(run.engine), "still main\n");
}

TEST_F(ShellRun, TickAndTimerPeriods) {
  // The script is a single page wait, so it stays put while the ticks and the timer are counted.
  writeGame({{"main", "\\\n"}});
  HeadlessGame run(game.path());
  run.runUntil(1120);
  // The timer fires every 55 ms, and 1120 / 55 = 20.36, so it has fired 20 times.
  EXPECT_EQ(run.engine.shell.timerCount, 20);  // 55 ms timer
  // With ticks every 30 ms plus one at time 0, that gives 1120 / 30 = 37, plus 1, for 38 ticks.
  EXPECT_EQ(run.engine.shell.idleCount, 1120 / 30 + 1);
  // Each single appIdle moves the host clock by the tick period that goes with speed s(26): 30 ms
  // at speed 3 and 65 ms at speed 10.
  for (auto [speed, period] : {std::pair{3, 30u}, {10, 65u}}) {
    run.engine.game.script.clickWaitKind = 0;
    run.engine.game.vars.s(26) = speed;
    const uint32_t t0 = run.host.ticks();
    run.engine.appIdle();
    EXPECT_EQ(run.host.ticks() - t0, period) << "speed " << speed;
  }
}

TEST_F(ShellRun, ClickEndsAPageWaitAndStartsANewPage) {
  writeGame({{"main", "one\n\\\ntwo\n"}});
  // The replayed click comes at 1000 ms, between the two runUntil checks at 900 and 1200.
  HeadlessGame run(game.path(), "1000 click 400 300\n");
  run.runUntil(900);
  EXPECT_EQ(run.engine.game.script.clickWaitKind, 1);
  EXPECT_EQ(fixtures::pageText(run.engine), "one\n");
  run.runUntil(1200);
  EXPECT_EQ(run.engine.game.script.clickWaitKind, 0);
  EXPECT_EQ(fixtures::pageText(run.engine), "two\n");
}

TEST_F(ShellRun, StartUpStateAndSettings) {
  writeGame({{"main", ""}});
  HeadlessGame run(game.path());
  const script::VariableTable& v = run.engine.game.vars;
  // s(20) and s(21) are the left and right character centres that the scene tests draw at.
  EXPECT_EQ(v.s(0), 3);
  EXPECT_EQ(v.s(8), 8);
  EXPECT_EQ(v.s(20), 250);
  EXPECT_EQ(v.s(21), 550);
  EXPECT_EQ(v.s(27), 5);
  EXPECT_EQ(text::sjisToUtf8(v.strings[0]), "高瀬");
  EXPECT_EQ(run.host.title(), "ゼンフォ");
  EXPECT_EQ(run.engine.mirror.volume[2], -1200);
}

TEST_F(ShellRun, CloseAsksAndCancelKeepsRunning) {
  writeGame({{"main", "\\\n"}});
  // At 100 ms a "no" answer is queued and the first close uses it up; the close at 600 ms finds no
  // answer queued and is accepted.
  HeadlessGame run(game.path(), "100 answer no\n100 close\n600 close\n");
  run.runUntil(400);
  EXPECT_FALSE(run.engine.closed());
  ASSERT_FALSE(run.host.messages().empty());
  EXPECT_EQ(run.host.messages().back(), "确认: ゲームを終了しますか？ [Cancel]");
  run.runUntil(1000);
  EXPECT_TRUE(run.engine.closed());
  // Closed within one 30 ms tick of the second close at 600 ms.
  EXPECT_LT(run.host.ticks(), 630u);  // closed when the second close arrived
}

TEST_F(ShellRun, CloseDuringATransitionIsRefusedAndAskedAgainLater) {
  writeGame({{"main", "\\\n"}});
  HeadlessGame run(game.path(), "100 answer no\n");
  run.runUntil(200);
  // Both flags are set together to stand for a modal transition.
  run.engine.shell.effectBusy = run.engine.shell.modalOpen = true;
  run.host.pumpEvents();
  EXPECT_FALSE(run.engine.close());
  // Request 2 defers the question, which stays unasked while the transition is modal.
  EXPECT_EQ(run.engine.shell.skipRequest, 2);
  EXPECT_TRUE(run.host.messages().empty());  // a transition is modal: nothing is asked yet
  run.engine.shell.effectBusy = run.engine.shell.modalOpen = false;
  run.engine.askDeferredClose();  // the next picture command asks; the queued answer is no
  EXPECT_FALSE(run.engine.shell.quitRequested);
  EXPECT_EQ(run.engine.shell.skipRequest, 0);
  run.engine.shell.skipRequest = 2;
  run.engine.askDeferredClose();  // no answer queued: yes
  EXPECT_TRUE(run.engine.shell.quitRequested);
  run.runUntil(400);
  EXPECT_TRUE(run.engine.closed());  // the next tick closes without asking again
}

TEST_F(ShellRun, CloseDuringAnEffectThatIsNotModalAsksAtOnce) {
  writeGame({{"main", "\\\n"}});
  // The "no" answer is queued only for the Cancel case; with no answer queued, the question is
  // answered OK.
  for (bool ok : {false, true}) {
    HeadlessGame run(game.path(), ok ? "" : "100 answer no\n");
    run.runUntil(200);
    run.engine.shell.effectBusy = true;
    EXPECT_FALSE(run.engine.close());  // refused while the effect runs, whatever the answer
    ASSERT_EQ(run.host.messages().size(), 1u);
    // OK cuts the effect short and quits after it; Cancel leaves the question to the next picture command.
    EXPECT_EQ(run.engine.shell.skipRequest, ok ? 1 : 2);
    EXPECT_EQ(run.engine.shell.quitRequested, ok);
    run.engine.shell.effectBusy = false;
    run.runUntil(400);
    EXPECT_EQ(run.engine.closed(), ok);
  }
}

// No script archive is written, so the engine finds no game data at start-up.
TEST_F(ShellRun, MissingGameDataIsReportedAndClosesOnTheFirstTick) {
  HeadlessGame run(game.path());
  EXPECT_EQ(run.engine.startupProblem, shell::StartupProblem::MissingGameData);
  ASSERT_EQ(run.host.messages().size(), 1u);
  EXPECT_EQ(run.host.messages()[0], "Error!: ゲームデータを読み込めません。");
  run.runUntil(1000);
  EXPECT_TRUE(run.engine.closed());
  // One tick is 30 ms, so a clock at 30 or less means the very first tick closed the engine.
  EXPECT_LE(run.host.ticks(), 30u);  // closed on the very first tick
}

TEST_F(ShellRun, SetupNotRunWarns) {
  writeGame({{"main", ""}});
  ScratchDir config;
  persist::SettingsStore store(config.path() / "settings.ini");
  store.writeString(persist::kMainSection, "gamedir", "NULL");
  platform::HeadlessHost host;
  // The engine is built directly on a settings store whose gamedir is "NULL", instead of through
  // HeadlessGame.
  shell::Engine engine(host, store, {.gameDir = game.path(), .seed = 1});
  engine.formCreate();
  EXPECT_EQ(engine.startupProblem, shell::StartupProblem::SetupRequired);
  EXPECT_EQ(host.messages().at(0), "Warning: 先にセットアップを実行してください。");
}

// A game whose data cannot be played is reported like missing data, with the path and the reason.
TEST_F(ShellRun, DamagedUnreadableOrMainlessGameDataIsReportedWithThePathAndTheReason) {
  const std::filesystem::path data = game.path() / "zr_data.qar";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string detail;
  };
  const Case cases[] = {
      {"table cut short",
       [&] {
         // The archive is cut to 20 bytes, fewer than the 28 that a table with one entry needs,
         // which is the reason the detail gives.
         auto image = fixtures::buildArchive(resources::Layout::S, {{"MAIN", fixtures::storedScript("x\n")}});
         image.resize(20);
         game.write("zr_data.qar", image);
       },
       data.string() + ": damaged archive (table of 1 entries needs 28 bytes but the file has 20)"},
      {"a directory", [&] { std::filesystem::create_directory(data); },
       data.string() + ": is a directory, not a file"},
      {"no script main", [&] { writeGame({{"start", "x\n"}}); }, data.string() + ": the game has no script \"main\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all clears whatever the previous case left, whether a file or a directory.
    std::filesystem::remove_all(data);
    c.make();
    HeadlessGame run(game.path());
    EXPECT_EQ(run.engine.startupProblem, shell::StartupProblem::MissingGameData);
    EXPECT_EQ(run.engine.startupProblemDetail, c.detail);
    ASSERT_EQ(run.host.messages().size(), 1u);
    EXPECT_EQ(run.host.messages()[0], "Error!: ゲームデータを読み込めません。");
    run.runUntil(500);
    EXPECT_TRUE(run.engine.closed());
  }
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

TEST(GameInfo, AGameChoosesItsDefaultNames) {
  fixtures::ScratchDir game;
  fixtures::writeScriptArchive(game.path(), "zr_data.qar", {{"main", "*string 0,朝霧\n"}});
  // The temporary ofstream is closed at the end of this statement, before HeadlessGame reads
  // game.ini.
  std::ofstream(game.path() / "game.ini") << "[game]\nDefaultFamilyName=朝霧\nDefaultGivenName=澪\n";
  fixtures::HeadlessGame run(game.path());
  EXPECT_EQ(text::sjisToUtf8(run.engine.game.vars.strings[1]), "澪");
  run.runUntil(300);
  // The script's *string sets name 0 to the game.ini default family name, so s(6) reports no
  // difference.
  EXPECT_EQ(run.engine.game.vars.s(6), 0);  // the name equals the game's default
}

}  // namespace
}  // namespace tavrin
