#include "shell/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_builder.h"

namespace tavrin::shell {
namespace {

using platform::Key;
using platform::MouseButton;

// A screen of the smallest kind: its state is plain data, its input functions change it, it draws
// one colour into the window. It ticks even when covered, when asked to, and may hold off the play modes.
class TestScreen final : public Screen {
 public:
  explicit TestScreen(uint8_t shade) : shade_(shade) {}

  void mouseDown(MouseButton, int x, int y) override { events.push_back("down " + std::to_string(x) + "," + std::to_string(y)); }
  void mouseUp(MouseButton, int, int) override { events.push_back("up"); }
  void mouseMove(int x, int y) override { events.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  void wheel(int delta) override { events.push_back("wheel " + std::to_string(delta)); }
  bool key(Key key) override {
    events.push_back("key");
    return key == Key::Escape;
  }
  bool ticks(bool onTop) const override { return onTop || ticksCovered; }
  uint32_t tick() override {
    ++tickCount;
    return tickLength;
  }
  void timer() override { ++timerCount; }
  bool repaint(graphics::Surface& window) override {
    window.fill(shade_, shade_, shade_);
    return true;
  }
  bool blocksPlayModes() const override { return holdsPlayModes; }
  bool shown() const override { return showing; }

  std::vector<std::string> events;
  int tickCount = 0, timerCount = 0;
  uint32_t tickLength = 0;
  bool ticksCovered = false, holdsPlayModes = false, showing = true;

 private:
  uint8_t shade_;
};

struct Stack {
  int mode = 0;
  ScreenStack stack{mode};
  TestScreen game{10}, hidden{20}, layer{30};
  Stack() {
    stack.setModeScreen(0, game);
    stack.setModeScreen(1, hidden);
  }
};

TEST(ScreenStack, InputGoesToThePushedScreenUntilItCloses) {
  Stack s;
  s.stack.push(s.layer);
  s.stack.mouseDown(MouseButton::Left, 3, 4);
  s.stack.mouseMove(5, 6);
  s.stack.mouseUp(MouseButton::Left, 5, 6);
  s.stack.wheel(-1);
  EXPECT_TRUE(s.stack.key(Key::Escape));
  EXPECT_FALSE(s.stack.key(Key::Enter));  // not taken: left to its common meaning
  EXPECT_EQ(s.layer.events, (std::vector<std::string>{"down 3,4", "move 5,6", "up", "wheel -1", "key", "key"}));
  EXPECT_TRUE(s.game.events.empty());

  s.stack.remove(s.layer);
  s.stack.mouseDown(MouseButton::Left, 1, 1);
  EXPECT_EQ(s.game.events, std::vector<std::string>{"down 1,1"});
  EXPECT_EQ(s.layer.events.size(), 6u);
}

TEST(ScreenStack, TheScreenModeChoosesTheBottomScreen) {
  Stack s;
  s.mode = 1;
  s.stack.mouseDown(MouseButton::Right, 0, 0);
  EXPECT_EQ(s.stack.top(), &s.hidden);
  EXPECT_EQ(s.hidden.events.size(), 1u);
  s.mode = 7;  // a mode without a screen ignores input
  EXPECT_EQ(s.stack.top(), nullptr);
  s.stack.mouseDown(MouseButton::Left, 0, 0);
  EXPECT_FALSE(s.stack.key(Key::Enter));
  s.mode = 42;  // outside the table
  EXPECT_EQ(s.stack.top(), nullptr);
  EXPECT_TRUE(s.game.events.empty());
}

TEST(ScreenStack, ScreensTickAndRepaint) {
  Stack s;
  s.game.tickLength = 40;
  EXPECT_EQ(s.stack.tick(), 40u);
  s.stack.timer();
  EXPECT_EQ(s.game.tickCount, 1);
  EXPECT_EQ(s.game.timerCount, 1);

  // Covered, the game screen stands still; the layer on top ticks and gives the standard length.
  s.stack.push(s.layer);
  EXPECT_EQ(s.stack.tick(), 0u);
  s.stack.timer();
  EXPECT_EQ(s.game.tickCount, 1);
  EXPECT_EQ(s.layer.tickCount, 1);
  EXPECT_EQ(s.layer.timerCount, 1);

  // A screen may ask to tick under another one.
  s.game.ticksCovered = true;
  EXPECT_EQ(s.stack.tick(), 40u);
  EXPECT_EQ(s.game.tickCount, 2);
  EXPECT_EQ(s.layer.tickCount, 2);

  // The mode's screen draws first, the layers over it.
  graphics::Surface window(2, 2);
  EXPECT_TRUE(s.stack.repaint(window));
  EXPECT_EQ(window.pixels[0], 30);
  s.mode = 7;
  s.stack.remove(s.layer);
  EXPECT_FALSE(s.stack.repaint(window));
}

TEST(ScreenStack, APushedScreenBlocksThePlayModesWhenItSaysSo) {
  Stack s;
  EXPECT_FALSE(s.stack.playModesBlocked());
  s.stack.push(s.layer);
  EXPECT_FALSE(s.stack.playModesBlocked());
  s.layer.holdsPlayModes = true;
  EXPECT_TRUE(s.stack.playModesBlocked());
  EXPECT_TRUE(s.stack.isOpen(s.layer));
  s.stack.remove(s.layer);
  EXPECT_FALSE(s.stack.playModesBlocked());
  EXPECT_FALSE(s.stack.layerOpen());
}

TEST(ScreenStack, LayersStackInTheOrderTheyOpen) {
  Stack s;
  TestScreen band{40};
  s.stack.push(s.layer);
  s.stack.push(band);
  EXPECT_EQ(s.stack.top(), &band);
  s.stack.remove(s.layer);  // closing one under the top leaves the top
  EXPECT_EQ(s.stack.top(), &band);
  s.stack.push(s.layer);
  s.stack.push(band);  // pushed again: back on top, once
  s.stack.remove(band);
  EXPECT_EQ(s.stack.top(), &s.layer);
}

// An overlay stands over its mode's screen while it is shown: it takes the input, and the mode's screen
// still ticks under it (it counts as on top) until a layer covers them both.
TEST(ScreenStack, AnOverlayTakesTheInputWhileItsModeScreenTicks) {
  Stack s;
  TestScreen overlay{50};
  overlay.showing = false;
  s.stack.setModeOverlay(0, overlay);
  EXPECT_EQ(s.stack.top(), &s.game);
  EXPECT_EQ(s.stack.modeOverlay(), nullptr);

  overlay.showing = true;
  s.stack.mouseDown(MouseButton::Left, 7, 8);
  EXPECT_TRUE(s.stack.key(Key::Escape));
  EXPECT_EQ(overlay.events, (std::vector<std::string>{"down 7,8", "key"}));
  EXPECT_TRUE(s.game.events.empty());
  s.game.tickLength = 40;
  EXPECT_EQ(s.stack.tick(), 40u);
  s.stack.timer();
  EXPECT_EQ(s.game.tickCount, 1);
  EXPECT_EQ(s.game.timerCount, 1);
  EXPECT_EQ(overlay.tickCount, 1);
  EXPECT_EQ(overlay.timerCount, 1);
  EXPECT_FALSE(s.stack.layerOpen());
  graphics::Surface window(2, 2);
  EXPECT_TRUE(s.stack.repaint(window));
  EXPECT_EQ(window.pixels[0], 50);  // over the mode's screen

  // A layer covers both: neither ticks.
  s.stack.push(s.layer);
  EXPECT_EQ(s.stack.top(), &s.layer);
  EXPECT_FALSE(s.stack.modeOnTop());
  EXPECT_EQ(s.stack.tick(), 0u);
  EXPECT_EQ(s.game.tickCount, 1);
  EXPECT_EQ(overlay.tickCount, 1);
  s.stack.remove(s.layer);

  // It belongs to its mode alone.
  s.mode = 1;
  EXPECT_EQ(s.stack.top(), &s.hidden);
  EXPECT_EQ(s.stack.modeOverlay(), nullptr);
}

// The choice display over a running game: the pointer and the click reach it while the game screen
// under it keeps ticking (one random number drawn per tick), and a layer over both stops the game.
TEST(ScreenStack, TheChoiceDisplayTakesTheClickWhileTheGameTicksUnderIt) {
  fixtures::ScratchDir dir;
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                               {{"main", "*select\n{north\n!V001=1\n{east\n!V001=2\n}\nafter\n"}});
  fixtures::HeadlessGame run(dir.path());
  Engine& engine = run.engine;
  run.runUntil(600);
  ASSERT_EQ(engine.play.choice.kind, text::kChoiceList);
  ASSERT_EQ(engine.screens.top(), &engine.choiceScreen());

  const auto drawsSince = [&engine](script::Random from) {
    int draws = 0;
    while (from.state != engine.random.state && draws < 1000) {
      from.next();
      ++draws;
    }
    return draws;
  };
  const script::Random atChoice = engine.random;
  run.runUntil(900);
  EXPECT_GE(drawsSince(atChoice), 9);  // 300 ms of 30 ms ticks

  TestScreen layer{5};
  engine.screens.push(layer);
  const script::Random covered = engine.random;
  run.runUntil(1200);
  EXPECT_EQ(drawsSince(covered), 0);
  EXPECT_GT(layer.tickCount, 0);
  engine.screens.remove(layer);

  // Two entries centred on row 190: the second one's band starts at row 190.
  engine.onMouseMove(400, 215);
  EXPECT_EQ(engine.play.choice.hovered, 2);
  engine.onMouseDown(MouseButton::Left, 400, 215);
  EXPECT_EQ(engine.play.choice.kind, text::kChoiceNone);
  EXPECT_EQ(engine.screens.top(), engine.screens.modeScreen());
  run.runUntil(2000);
  EXPECT_EQ(engine.game.vars.v(1), 2);
  EXPECT_EQ(fixtures::pageText(engine), "after\n");
}

// The same screen pushed over a running game: it takes the clicks and the ticks, the game waits under
// it, and Shift and Ctrl start nothing while it holds the play modes.
TEST(ScreenStack, AScreenPushedOverTheGame) {
  fixtures::ScratchDir dir;
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "one\n\\\ntwo\n"}});
  fixtures::HeadlessGame run(dir.path());
  Engine& engine = run.engine;
  run.runUntil(900);
  ASSERT_EQ(engine.game.script.clickWaitKind, 1);

  TestScreen screen{77};
  screen.holdsPlayModes = true;
  engine.screens.push(screen);
  engine.onMouseDown(MouseButton::Left, 400, 300);
  engine.onKeyDown({Key::Shift});
  engine.onKeyDown({Key::Ctrl});
  run.runUntil(1500);
  EXPECT_EQ(screen.events, std::vector<std::string>{"down 400,300"});
  EXPECT_EQ(engine.shell.skipLevel, 0);
  EXPECT_EQ(engine.game.vars.s(26), 0);
  EXPECT_GT(screen.tickCount, 15);
  EXPECT_GT(screen.timerCount, 8);
  EXPECT_EQ(engine.game.script.clickWaitKind, 1);  // the game stood still under it
  EXPECT_EQ(fixtures::pageText(engine), "one\n");
  engine.onRepaint();
  EXPECT_EQ(run.host.windowContents().pixels[0], 77);

  screen.holdsPlayModes = false;
  engine.onKeyDown({Key::Ctrl});
  EXPECT_NE(engine.game.vars.s(26), 0);
  engine.onKeyDown({Key::Ctrl});

  engine.screens.remove(screen);
  engine.onMouseDown(MouseButton::Left, 400, 300);
  run.runUntil(2500);
  EXPECT_EQ(fixtures::pageText(engine), "two\n");
  EXPECT_EQ(screen.events.size(), 1u);
}

}  // namespace
}  // namespace tavrin::shell
