// Control-flow and state commands, run on small games through the whole engine.
#include <gtest/gtest.h>

#include <random>

#include "support/game_builder.h"
#include "base/encoding.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;

// Each run writes a fresh script archive into the same scratch directory and starts a new game on
// it.
class Commands : public ::testing::Test {
 protected:
  // Runs `main` (plus other scripts) for `ms` of virtual time.
  HeadlessGame& run(const std::string& main, std::vector<fixtures::ScriptSource> others = {}, uint32_t ms = 2000) {
    others.push_back({"main", main});
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", others);
    game = std::make_unique<HeadlessGame>(dir.path());
    game->runUntil(ms);
    return *game;
  }
  std::string page() const { return fixtures::pageText(game->engine); }
  script::VariableTable& vars() { return game->engine.game.vars; }
  persist::GlobalState& global() { return game->engine.global; }

  fixtures::ScratchDir dir;
  std::unique_ptr<HeadlessGame> game;
};

TEST_F(Commands, MarkerAndCaseVariantsOfGo) {
  // A *go with no label, and the unknown command after it, print nothing.
  run("@go end\nskipped\n:end\n*GO end2\nskipped\n:end2\n*go\n*music\nreached\n");
  EXPECT_EQ(page(), "reached\n");
}

TEST_F(Commands, IfThenPartForms) {
  struct Case {
    const char* script;
    const char* page;
  };
  // After the condition there may be a label, an assignment or another command; a false condition
  // goes on with the next line.
  const Case cases[] = {
      {"!V001=1\n*if (V001=1) next\nno\n:next\nyes\n", "yes\n"},
      {"!V001=0\n*if (V001=1) next\nfalse goes on\n:next\nyes\n", "false goes on\nyes\n"},
      {"!F001=1\n*if (F001=1) !V002=5\n*if (V002=5) *go ok\nno\n:ok\nok\n", "ok\n"},
      {"!V001=1\n*if (V001=1 *go next\nno ) here\n:next\nyes\n", "no ) here\nyes\n"},  // no ")": false
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(page(), c.page) << c.script;
  }
}

TEST_F(Commands, IfRedispatchRunsInTheSameStep) {
  // With ms at 0 no time runs, so the steps below are driven by hand.
  run("!V001=1\n*if (V001=1) *go next\n:next\n\\\n", {}, 0);
  game->engine.appIdle();  // first tick loads main
  game->engine.appIdle();  // one step: the assignment, the if, its go, then the wait
  EXPECT_EQ(game->engine.game.script.clickWaitKind, 1);
}

TEST_F(Commands, CjmpRunsOnlyTheChosenCase) {
  const std::string cases = "{\nA\n{\nB\n{\nC\n}\nafter\n";
  // Cases count from 0, so the value 1 runs the second case.
  run("!V003=1\n*cjmp V003\n" + cases);
  EXPECT_EQ(page(), "B\nafter\n");
  // No case has the number 5, so none runs.
  run("!V003=5\n*cjmp V003\n" + cases);
  EXPECT_EQ(page(), "after\n");
  run("!V003=-1\n*cjmp V003\n" + cases);
  EXPECT_EQ(page(), "after\n");  // the list is skipped as a block
  run("*cjmp\n" + cases);        // G1 = 0
  EXPECT_EQ(page(), "A\nafter\n");
}

TEST_F(Commands, CallWithLabelAndDollarSlot) {
  run("*call sub:part2\nback\n*string 3,sub\n*call $3\nagain\n",
      {{"sub", "one\n:part2\ntwo\n*end\n"}});
  // sub:part2 starts at that label. $3 calls the script named in string slot 3 from its top.
  EXPECT_EQ(fixtures::loggedText(game->engine), "two\nback\none\ntwo\nagain\n");
  EXPECT_EQ(game->engine.game.script.callDepth, 0);
}

TEST_F(Commands, CallRefusedWhenTheStackIsFull) {
  run("*call deep\n", {{"deep", "!V001=V001+1\n*call deep\n"}}, 2000);
  EXPECT_EQ(vars().v(1), script::kCallStackFrames);  // nine calls stacked, the tenth refused
  EXPECT_EQ(game->engine.game.script.callDepth, 0);   // every frame returned
}

TEST_F(Commands, MarkTwiceAndModeTwice) {
  // A repeated mark or mode does no harm, and mark 80001 is not recorded.
  run("*mark 5\n*mark 5\n*mark 80001\n*mode 1\n*mode 1\n");
  EXPECT_TRUE(game->engine.play.textAlreadyRead);
  EXPECT_TRUE(global().readMarks.get(5));
  EXPECT_FALSE(global().readMarks.get(80001));
  EXPECT_EQ(vars().s(150), 1);
  run("*mode 1\n*mode 0\n");
  EXPECT_EQ(vars().s(150), 0);
}

TEST_F(Commands, StringSlotsTitleAndNameFlag) {
  run("*string 0,鈴木\n*string 9," + std::string(40, 'x') + "\n*string 10,refused\n*title " +
      std::string(70, 't') + "\n");
  EXPECT_EQ(text::sjisToUtf8(vars().strings[0]), "鈴木");
  // Setting string slot 0 saves the player name in the settings and sets S006; a later game given
  // another name gets S006 at 0.
  EXPECT_EQ(vars().s(6), 1);
  // Slot 9 keeps 31 of the 40 bytes and the title keeps 63 of 70; slot 10 is refused.
  EXPECT_EQ(vars().strings[9], std::string(31, 'x'));
  EXPECT_EQ(game->engine.play.titleText.size(), 63u);
  EXPECT_EQ(game->settings.readString(persist::kMainSection, "playername", ""), "鈴木");
  run("*string 0,高瀬\n");
  EXPECT_EQ(vars().s(6), 0);
}

TEST_F(Commands, GameinitRecAndGameclr) {
  run("!V001=1;F002=1;T0003=1;P004=4\n*gameinit\n!V005=5;F006=1\n*rec\n*gameclr\n*gameclr\n");
  // gameinit clears V, F and T but keeps P. V005 and F006 are set after it and are cleared again
  // by gameclr. The two gameclr lines give S100 = 2 and a saved clear count of 2.
  EXPECT_EQ(vars().v(1), 0);
  EXPECT_FALSE(vars().t.get(3));
  EXPECT_EQ(vars().p(4), 4);
  EXPECT_EQ(vars().v(5), 0);
  EXPECT_FALSE(vars().f.get(6));
  EXPECT_EQ(vars().s(151), 1);
  EXPECT_EQ(game->engine.game.recordStartScript, "main");
  EXPECT_EQ(vars().s(100), 2);
  EXPECT_TRUE(global().e.get(999));
  EXPECT_EQ(game->settings.readInt(persist::kClearCountSection, "Clear", 0), 2);
}

TEST_F(Commands, BacktoSleepCalcAndGetMax) {
  run("*backto\n*sleep 1000\n*calc V001=7;V002=-3\n*get_max V003,V002,V001\n", {}, 2000);
  EXPECT_EQ(vars().s(10), 8);  // the line after backto
  EXPECT_EQ(vars().v(3), 7);
}

TEST_F(Commands, ExitgameAsksLikeTheCloseButton) {
  run("*exitgame\nafter\n", {}, 1000);
  EXPECT_TRUE(game->engine.closed());
}

TEST_F(Commands, WaitForVoiceNeedsASoundDevice) {
  run("*wait_v_end\nafter\n");
  EXPECT_EQ(page(), "after\n");  // the headless host has no device: no wait
}

// Random and malformed lines never fault the interpreter (run under the sanitizers by ./test.sh).
TEST_F(Commands, RandomAndMalformedLinesAreSafe) {
  const std::vector<std::string> pieces = {
      "{", "}", "{:", "}:", "{:x(", "*if (", "*if (V001=1", "*if (V001=1) ", "*go ", "*go \x83", "*call ",
      "*call $", "*call $9:", "*chain :", "*cjmp", "*cjmp V999", "!V", "!V0015=", "!S000=99999999999", "*string ",
      "*string 9,", "*mark -1", "*mark 99999999999", "*mode", "*sleep -5", ":", "\\", "=", "~", "+", ">", "*end",
      "*get_max", "*get_max V", "*calc V1=1/0", "!T99999=1", "*title", "*exit", "\x81", "*gra ", "*break"};
  // A fixed seed makes every run of the test build the same scripts.
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    std::string script;
    for (int line = 0; line < 60; ++line) {
      script += pieces[rng() % pieces.size()];
      if (rng() % 3 == 0) script += pieces[rng() % pieces.size()];
      script += "\n";
    }
    script += ":" + std::string(rng() % 2 ? "end" : "");  // a label at the very end of the buffer
    fixtures::writeRawScriptArchive(dir.path(), "zr_data.qar", {{"main", script}});
    game = std::make_unique<HeadlessGame>(dir.path());
    // The test asserts nothing: each game must simply run its 3000 ms without a fault.
    game->runUntil(3000);
  }
}

}  // namespace
}  // namespace tavrin
