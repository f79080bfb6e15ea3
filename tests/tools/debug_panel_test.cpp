// The debug panel's model: the watch list, its values, the settings that keep it, the buttons.
#include "tools/debug_panel.h"

#include <gtest/gtest.h>

#include "support/archive_builder.h"

namespace tavrin::tools {
namespace {

using persist::kMainSection;

// Records each engine request that the panel's buttons make as a short tag, in order. A test can
// then compare the whole sequence and see that a button meant to do nothing adds no tag.
struct RecordingActions final : DebugActions {
  void replayScript() override { calls.push_back("replay"); }
  void openFlagEditor() override { calls.push_back("editor"); }
  void openScriptSelector() override { calls.push_back("selector"); }
  std::vector<std::string> calls;
};

// Each test gets a fresh scratch directory whose settings.ini backs the store, so watch entries
// saved by one test never reach another. vars and eventFlags start empty, so any entry a test
// leaves unset reads as 0.
class debug_panel : public ::testing::Test {
 protected:
  debug_panel() : store(dir.path() / "settings.ini") {}
  // Collects only the watch rows' names, in list order, so tests can check order and case without
  // the values.
  std::vector<std::string> names(const DebugPanel& p) const {
    std::vector<std::string> out;
    for (const WatchItem& item : p.watch()) out.push_back(item.name);
    return out;
  }
  fixtures::ScratchDir dir;
  persist::SettingsStore store;
  RecordingActions actions;
  script::VariableTable vars;
  persist::GlobalFlags eventFlags;
};

TEST_F(debug_panel, AWatchedNameShowsItsFlagOrVariable) {
  // One entry is set in each bank the parser reads. V and S hold signed numbers; F and E hold
  // bits, shown as "1" when set and "0" when clear.
  vars.v(12) = -40;
  vars.s(999) = 7;
  vars.f.set(5);
  eventFlags.set(100);
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"V012", "-40"}, {"V12", "-40"}, {"S999", "7"},  {"V000", "0"},  {"F005", "1"}, {"F006", "0"},
      {"E100", "1"},   {"E1000", "1"},  // the number is the three characters after the letter
      {"P001", ""},    {"G1", ""},      {"V", ""},     {"VABC", ""},  {"V1X", ""},   {"V-01", ""},
      {"", ""},        {"v012", ""},    // names are stored in upper case
  };
  // watchValue takes the tables directly, so it is tested without a panel. "E1000" reads only
  // "100" after the letter, and E100 is set, so it shows "1". A bad letter, a bad or missing
  // number, or a lower-case name gives "".
  for (const auto& c : cases) EXPECT_EQ(watchValue(c.name, vars, eventFlags), c.value) << c.name;
}

TEST_F(debug_panel, AddAndDelKeepTheListInTheSettings) {
  DebugPanel p(store, actions);
  // "v012" comes back as "V012", so adding upper-cases the name.
  p.input("watch-add", "v012");
  p.input("watch-text", "f005");
  // An empty value falls back to the text last sent by "watch-text", which adds F005.
  p.input("watch-add", "");  // the edit box's text
  p.input("watch-add", "s010");
  EXPECT_EQ(names(p), (std::vector<std::string>{"V012", "F005", "S010"}));
  // The value is a row index, so "0" removes V012, the first row.
  p.input("watch-del", "0");
  EXPECT_EQ(names(p), (std::vector<std::string>{"F005", "S010"}));
  // A second store reads the same file, which shows the list reached disk. The rows are renumbered
  // after the delete, so F005 moves to Watch00.
  persist::SettingsStore disk(store.path());
  EXPECT_EQ(disk.readInt(kMainSection, "WatchCount", -1), 2);
  EXPECT_EQ(disk.readString(kMainSection, "Watch00", ""), "F005");
  EXPECT_EQ(disk.readString(kMainSection, "Watch01", ""), "S010");
  // An index past the end is dropped and the list keeps both rows.
  p.input("watch-del", "5");  // no such row
  EXPECT_EQ(p.watch().size(), 2u);

  DebugPanel reopened(disk, actions);  // read back when the panel opens
  EXPECT_EQ(names(reopened), (std::vector<std::string>{"F005", "S010"}));
}

// Only ticks on a sixteen-tick step refresh, and only while the watcher is on. Tick 16 is skipped
// because the watcher is off. Tick 17 is skipped because it is off the step. Tick 32 refreshes and
// returns true.
TEST_F(debug_panel, TheWatcherRefreshesEverySixteenthTimerTickWhileEnabled) {
  DebugPanel p(store, actions);
  p.input("watch-add", "V001");
  p.input("watch-add", "F002");
  vars.v(1) = 3;
  vars.f.set(2);
  EXPECT_FALSE(p.timer(16, vars, eventFlags));  // not enabled
  // "" means the row has never been read, which is different from a value of 0.
  EXPECT_EQ(p.watch()[0].value, "");
  p.input("watcher", "on");
  EXPECT_FALSE(p.timer(17, vars, eventFlags));
  EXPECT_TRUE(p.timer(32, vars, eventFlags));
  EXPECT_EQ(p.watch()[0].value, "3");
  EXPECT_EQ(p.watch()[1].value, "1");
  p.input("watcher", "off");
  vars.v(1) = 4;
  // Turning the watcher off freezes the last values rather than clearing them, so V001 still shows
  // 3 after it becomes 4.
  EXPECT_FALSE(p.timer(48, vars, eventFlags));
  EXPECT_EQ(p.watch()[0].value, "3");
}

TEST_F(debug_panel, TheButtonsAskTheEngineAndCheckSeenDoesNothing) {
  DebugPanel p(store, actions);
  // "check-seen" is pressed with the others but adds no tag, so only three calls are recorded.
  for (const char* button : {"replay-script", "flag-editor", "script-selector", "check-seen"}) p.input(button, "");
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"replay", "editor", "selector"}));
  EXPECT_EQ(p.input("check-seen", ""), DialogOutcome::Ignored);
  EXPECT_EQ(p.input("unknown", ""), DialogOutcome::Ignored);
  // Pressing buttons saves no watch list, so WatchCount is never written.
  EXPECT_FALSE(store.has(kMainSection, "WatchCount"));
}

}  // namespace
}  // namespace tavrin::tools
