/*
 * Checks how the menu bar turns S000, the lock and the slot screen into enabled buttons, which
 * captions it shows, and which commands accepts() lets through. enabledAfter reads the speed
 * buttons in the roles used here: 1 exit, 4 load, 3 save, 5 save-edit, 2 settings and 7
 * auto-advance.
 */
#include "shell/menu_bar.h"

#include <gtest/gtest.h>

namespace tavrin::shell {
namespace {

using platform::MenuCommand;

struct Enabled {
  bool bar, exit, load, save, saveEdit, settings, autoAdvance;
};

// The bar is taken by value, so a caller can pass one already set by an earlier applyState.
Enabled enabledAfter(int32_t s000, bool locked, bool slotScreenOpen, MenuBar bar = {}) {
  bar.applyState(s000, locked, slotScreenOpen);
  auto on = [&](MenuCommand c) { return bar.button(c)->enabled; };
  return {bar.view().enabled,           on(MenuCommand::SpeedButton1), on(MenuCommand::SpeedButton4),
          on(MenuCommand::SpeedButton3), on(MenuCommand::SpeedButton5), on(MenuCommand::SpeedButton2),
          on(MenuCommand::SpeedButton7)};
}

TEST(MenuBar, StateFromS000TheLockAndTheSlotScreen) {
  struct Case {
    int32_t s000;
    bool locked, slotScreen;
    Enabled expected;
  };
  // S000 1 turns off save, while 2 and 3 also turn off load and save-edit. The lock turns off
  // everything, the bar included. An open slot screen turns off load, save, save-edit and
  // settings.
  const Case cases[] = {
      {0, false, false, {true, true, true, true, true, true, true}},
      {1, false, false, {true, true, true, false, true, true, true}},
      {2, false, false, {true, true, false, false, false, true, true}},
      {3, false, false, {true, true, false, false, false, true, true}},
      {0, true, false, {false, false, false, false, false, false, false}},
      {0, false, true, {true, true, false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    const Enabled e = enabledAfter(c.s000, c.locked, c.slotScreen);
    const Enabled& x = c.expected;
    EXPECT_EQ(std::tuple(e.bar, e.exit, e.load, e.save, e.saveEdit, e.settings, e.autoAdvance),
              std::tuple(x.bar, x.exit, x.load, x.save, x.saveEdit, x.settings, x.autoAdvance))
        << "S000 " << c.s000 << " locked " << c.locked << " slot screen " << c.slotScreen;
  }
}

TEST(MenuBar, OtherS000ValuesLeaveTheThreeButtonsAsTheyWere) {
  MenuBar bar;
  bar.applyState(2, false, false);
  // S000 7 is none of 0 to 3, so load and save keep the state that S000 2 gave them.
  const Enabled e = enabledAfter(7, false, false, bar);
  EXPECT_FALSE(e.save);
  EXPECT_FALSE(e.load);
  EXPECT_TRUE(e.exit);
}

TEST(MenuBar, CaptionsHiddenEntriesAndWhatAClickMayDo) {
  MenuBar bar;
  EXPECT_EQ(bar.button(MenuCommand::SpeedButton1)->caption, "終了");
  EXPECT_EQ(bar.button(MenuCommand::SpeedButton7)->caption, "自動送り");
  EXPECT_EQ(bar.view().popupItems[0].caption, "タイトルへ戻る");
  // accepts() refuses hidden entries such as SpeedButton5, TrackBar1 and N1, and refuses every
  // button while the bar is locked.
  EXPECT_FALSE(bar.accepts(MenuCommand::SpeedButton5));  // hidden
  EXPECT_FALSE(bar.accepts(MenuCommand::TrackBar1));
  EXPECT_FALSE(bar.accepts(MenuCommand::N1));
  EXPECT_TRUE(bar.accepts(MenuCommand::N7));
  bar.applyState(0, true, false);
  EXPECT_FALSE(bar.accepts(MenuCommand::SpeedButton1));  // locked
  bar.applyState(0, false, false);
  EXPECT_TRUE(bar.accepts(MenuCommand::SpeedButton1));
  // Turning auto-advance on shows its caption in kCaptionBlue.
  bar.setAutoAdvanceCaption(true);
  EXPECT_EQ(bar.button(MenuCommand::SpeedButton7)->captionColour, kCaptionBlue);
}

}  // namespace
}  // namespace tavrin::shell
