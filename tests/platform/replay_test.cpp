/*
 * Exercises the replay text parser. Each line holds a time and an event. Shorthand events expand
 * into several primitive ones, and the result is sorted by time. A bad line leaves no events and
 * an error that names its line. Key names map to key events and back.
 */
#include "platform/headless/replay.h"

#include <gtest/gtest.h>

namespace tavrin::platform {
namespace {

using Type = ReplayEvent::Type;

TEST(Replay, ExpandsShorthandsAndSortsByTime) {
  // The lines are out of order. The click at 100 gives Move, Down and Up, the wheel at 150 gives
  // one event, and the key at 200 gives KeyDown and KeyUp: six events once sorted. Comments are
  // dropped.
  ReplayParse r = parseReplay("# comment\n200 key Enter\n100 click 10 20  # trailing\n150 wheel -2\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.events.size(), 6u);
  EXPECT_EQ(r.events[0].type, Type::Move);
  EXPECT_EQ(r.events[1].type, Type::Down);
  EXPECT_EQ(r.events[2].type, Type::Up);
  EXPECT_EQ(r.events[2].x, 10);
  EXPECT_EQ(r.events[3].wheel, -2);
  EXPECT_EQ(r.events[4].type, Type::KeyDown);
  EXPECT_EQ(r.events[4].key.key, Key::Enter);
  EXPECT_EQ(r.events[5].type, Type::KeyUp);
}

TEST(Replay, KeyNames) {
  EXPECT_EQ(keyFromName("F12")->key, Key::F12);
  // A letter name reads as the lowercase character.
  EXPECT_EQ(keyFromName("A")->character, U'a');
  EXPECT_FALSE(keyFromName("F13"));
  EXPECT_FALSE(keyFromName("Hyper"));
}

TEST(Replay, EveryKeyNameReadsBackAndKeyRepeatsKeepTheirFlag) {
  for (const char* name : {"Enter", "Escape", "PageDown", "Delete", "F1", "F12", "a", "7", "["}) {
    auto key = keyFromName(name);
    ASSERT_TRUE(key) << name;
    EXPECT_EQ(keyName(*key), name);
  }
  // A character without a name gives an empty name rather than a failure.
  EXPECT_EQ(keyName(KeyEvent{Key::Character, U'あ'}), "");
  ReplayParse r = parseReplay("10 keydown Ctrl repeat\n20 keydown Ctrl\n");
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.events[0].key.repeat);
  EXPECT_FALSE(r.events[1].key.repeat);
  // The repeat flag is accepted only on keydown.
  EXPECT_NE(parseReplay("10 keyup Ctrl repeat").error, "");
}

TEST(Replay, MenuCommandsAndTheMiddleButton) {
  // Each menu line gives one Menu event, with an optional value. mclick expands to three events,
  // so the middle-button Down is the fourth.
  ReplayParse r = parseReplay("10 menu SpeedButton7\n20 menu TrackBar1 4\n30 mclick 5 6\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.events.size(), 5u);
  EXPECT_EQ(r.events[0].type, Type::Menu);
  EXPECT_EQ(r.events[0].menu, MenuCommand::SpeedButton7);
  EXPECT_EQ(r.events[1].menu, MenuCommand::TrackBar1);
  EXPECT_EQ(r.events[1].menuValue, 4);
  EXPECT_EQ(r.events[3].button, MouseButton::Middle);
}

// The value is the rest of the line, blanks inside it kept.
TEST(Replay, DialogEventsTakeTheRestOfTheLineAsTheirValue) {
  ReplayParse r = parseReplay("10 dialog settings FontName ＭＳ  ゴシック \n20 dialog nameEntry ok\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[0].type, Type::Dialog);
  EXPECT_EQ(r.events[0].dialog.dialog, "settings");
  EXPECT_EQ(r.events[0].dialog.control, "FontName");
  // The trailing blank is trimmed, but the double blank inside the value is kept.
  EXPECT_EQ(r.events[0].dialog.value, "ＭＳ  ゴシック");
  EXPECT_EQ(r.events[1].dialog.control, "ok");
  EXPECT_EQ(r.events[1].dialog.value, "");
  // A dialog event needs both a dialog and a control.
  EXPECT_NE(parseReplay("5 dialog settings").error, "");
}

// A debug event is input to the panel "debug"; its argument is the rest of the line.
TEST(Replay, DebugEventsAreInputToTheDebugPanel) {
  // Blanks between the control and the argument are dropped, as are blanks after it.
  ReplayParse r = parseReplay("10 debug watch-add  v012 \n20 debug replay-script\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[0].type, Type::Debug);
  EXPECT_EQ(r.events[0].dialog.dialog, "debug");
  EXPECT_EQ(r.events[0].dialog.control, "watch-add");
  EXPECT_EQ(r.events[0].dialog.value, "v012");
  EXPECT_EQ(r.events[1].dialog.control, "replay-script");
  EXPECT_EQ(r.events[1].dialog.value, "");
  EXPECT_NE(parseReplay("5 debug").error, "");
}

TEST(Replay, BadLinesAreReportedWithTheirNumber) {
  for (auto [text, error] : {std::pair{"10 click 1\n", "line 1:"}, {"\n\nx move 1 2\n", "line 3:"},
                             {"5 down sideways 1 2", "line 1: unknown button"}, {"5 answer maybe", "line 1:"},
                             {"5 menu SpeedButton9", "line 1: unknown menu command"}, {"5 menu N7 x", "line 1: bad"}}) {
    ReplayParse r = parseReplay(text);
    // rfind with position 0 succeeds only at 0, so this tests that the error starts with the
    // prefix.
    EXPECT_EQ(r.error.rfind(error, 0), 0u) << text << " → " << r.error;
    EXPECT_TRUE(r.events.empty());
  }
}

}  // namespace
}  // namespace tavrin::platform
