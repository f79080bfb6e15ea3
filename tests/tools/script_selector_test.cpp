// The script selector's model: the mask's filter, its delay on the 100 ms timer, and what it hands over.
#include "tools/script_selector.h"

#include <gtest/gtest.h>

namespace tavrin::tools {
namespace {

using Names = std::vector<std::string>;
// The order matters: the filter keeps survivors in this order.
const Names kNames{"A01", "B01", "MAIN", "MAIN2", "SUB_A", "TEST_MAIN"};

// Runs the timer `n` times.
void tick(ScriptSelector& s, int n) {
  // Each call is one 100 ms timer tick, and its return value is ignored.
  for (int i = 0; i < n; ++i) s.timer();
}

// A name is kept when it contains the mask. The mask is trimmed of spaces and tabs and matched
// without regard to a-z case. Survivors keep their order. A mask longer than any match, such as
// "MAIN2X", leaves nothing.
TEST(script_selector, TheMaskKeepsTheNamesHoldingItInTheirOrder) {
  const struct {
    const char* mask;
    Names listed;
  } cases[] = {
      {"", kNames},
      {"MAIN", {"MAIN", "MAIN2", "TEST_MAIN"}},
      {"  main\t", {"MAIN", "MAIN2", "TEST_MAIN"}},  // trimmed, blind to the case of a-z
      {"01", {"A01", "B01"}},
      {"_", {"SUB_A", "TEST_MAIN"}},
      {"MAIN2X", {}},
      {"zzz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(filterNames(kNames, c.mask), c.listed) << c.mask;
}

TEST(script_selector, TheFilterRunsAboutSevenTicksAfterTheLastKeystroke) {
  ScriptSelector s(kNames, "");
  // After "M", three ticks pass, then "MA" restarts the count. Six more ticks still leave the full
  // list. The seventh tick filters and returns true, and the next returns false because nothing is
  // pending.
  s.input("mask", "M");
  tick(s, 3);
  s.input("mask", "MA");  // restarts the delay
  tick(s, 6);
  EXPECT_EQ(s.state().listed, kNames);
  EXPECT_TRUE(s.timer());
  EXPECT_EQ(s.state().listed, (Names{"MAIN", "MAIN2", "TEST_MAIN"}));
  EXPECT_FALSE(s.timer());
  s.input("mask", "MAIN2");  // every keystroke lists everything again at once
  EXPECT_EQ(s.state().listed, kNames);
}

TEST(script_selector, AnEmptyMaskLeavesTheListAndANonMatchingOneEmptiesIt) {
  ScriptSelector s(kNames, "");
  s.input("mask", "SUB");
  tick(s, 7);
  EXPECT_EQ(s.state().listed, Names{"SUB_A"});
  // An empty mask neither resets the list nor filters it, even after 20 ticks. It stays as "SUB"
  // left it.
  s.input("mask", "");
  tick(s, 20);
  EXPECT_EQ(s.state().listed, Names{"SUB_A"});
  s.input("mask", "NOTHING");
  tick(s, 7);
  EXPECT_TRUE(s.state().listed.empty());
}

TEST(script_selector, AMaskKeptFromTheLastOpeningFiltersAtTheFirstTick) {
  // A mask given at construction leaves the list full but filters on the very first tick.
  ScriptSelector s(kNames, "B0");
  EXPECT_EQ(s.state().listed, kNames);
  EXPECT_TRUE(s.timer());
  EXPECT_EQ(s.state().listed, Names{"B01"});
}

TEST(script_selector, ExecuteHandsTheSelectedNameOverAndCloseAnEmptyOne) {
  std::vector<std::pair<std::string, std::string>> handed;
  // Each close reports the chosen name and the current mask to the handover.
  auto handover = [&](const std::string& chosen, const std::string& mask) { handed.emplace_back(chosen, mask); };
  ScriptSelector s(kNames, "", handover);
  EXPECT_EQ(s.input("execute", ""), DialogOutcome::Ignored);  // nothing selected
  // Selecting is refused for a name that is not known or no longer listed.
  EXPECT_EQ(s.input("select", "NOPE"), DialogOutcome::Ignored);
  s.input("mask", "SUB");
  tick(s, 7);
  EXPECT_EQ(s.input("select", "MAIN"), DialogOutcome::Ignored);  // no longer listed
  EXPECT_EQ(s.input("select", "SUB_A"), DialogOutcome::Changed);
  EXPECT_EQ(s.input("execute", ""), DialogOutcome::Closed);
  EXPECT_EQ(s.chosen(), "SUB_A");

  // "close" hands over "" even though A01 was selected. It still passes the mask "X", although
  // that mask never filtered.
  ScriptSelector closed(kNames, "X", handover);
  closed.input("select", "A01");
  EXPECT_EQ(closed.input("close", ""), DialogOutcome::Closed);
  EXPECT_EQ(closed.chosen(), "");
  EXPECT_EQ(handed, (std::vector<std::pair<std::string, std::string>>{{"SUB_A", "SUB"}, {"", "X"}}));
}

TEST(script_selector, AFilterDropsASelectionItNoLongerLists) {
  ScriptSelector s(kNames, "");
  s.input("select", "A01");
  s.input("mask", "MAIN");
  tick(s, 7);
  // Filtering to "MAIN" drops A01, so nothing is selected and execute is refused.
  EXPECT_EQ(s.state().selected, "");
  EXPECT_EQ(s.input("execute", ""), DialogOutcome::Ignored);
}

}  // namespace
}  // namespace tavrin::tools
