// The readers of the town map's day table ("mapctrl") and of the selection trees ("seltree"), and the
// map's date arithmetic.
#include <gtest/gtest.h>

#include <string>

#include "text/day_table.h"
#include "support/script_text.h"
#include "text/tree_definitions.h"

namespace tavrin::text {
namespace {

using fixtures::nulLines;

// Each row holds five comma-separated numbers. The empty line adds no row, and ":END" stops
// reading, so the "9,9,9,9,9" after it is never stored.
TEST(map_day_table, ReadsFiveCardsPerLineSkipsEmptyLinesAndStopsAtEnd) {
  const DayTable table = readDayTable(nulLines({"1,2,3,4,5", "", "6,0,x7,-2", ":END", "9,9,9,9,9"}));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0], (DayRow{1, 2, 3, 4, 5}));
  EXPECT_EQ(table[1], (DayRow{6, 0, 0, -2, 0}));  // what is not a number, or missing, is 0
}

// 1200 identical lines go in, and the table is cut off at kMaxDayLines rows.
TEST(map_day_table, KeepsAtMostAThousandLines) {
  std::string data;
  for (int i = 0; i < 1200; ++i) data += "1,1,1,1,1\n";
  EXPECT_EQ(readDayTable(data).size(), kMaxDayLines);
}

// The cases fit date − 1015 for 1015 to 1050 and date − 1084 from 1101, so 1031 (16) and 1101 (17)
// are adjacent indices.
TEST(map_day_table, DatesAndDayIndices) {
  struct Case {
    int32_t date;
    int day;
  };
  for (const Case& c : {Case{1015, 0}, Case{1031, 16}, Case{1101, 17}, Case{1050, 35}, Case{1231, 147}}) {
    EXPECT_EQ(dayIndexOfDate(c.date), c.day) << c.date;
  }
  EXPECT_EQ(dateOfDayIndex(0), 1015);
  EXPECT_EQ(dateOfDayIndex(16), 1031);
  EXPECT_EQ(dateOfDayIndex(17), 1101);
}

// The 7 comes back for a day and column inside the table. Negative days, days past the last row (2
// here) and days past 17 all give 0.
TEST(map_day_table, DaysOutsideTheMapOrPastTheTableAreClosed) {
  const DayTable table(3, DayRow{7, 7, 7, 7, 7});
  EXPECT_EQ(dayCard(table, 2, 4), 7);
  for (int day : {-1, 3, 17, 35, 147}) EXPECT_EQ(dayCard(table, day, 0), 0) << day;
  // With forty rows the table itself would reach day 18, so the 0 there comes from the cutoff
  // after day 17 (1101), not from the table's end.
  const DayTable long_(40, DayRow{7, 7, 7, 7, 7});
  EXPECT_EQ(dayCard(long_, 17, 0), 7);
  EXPECT_EQ(dayCard(long_, 18, 0), 0);  // beyond 1 November, even where the table goes on
}

// Depth comes from leading blanks, an empty line is skipped, "END" closes a tree and starts the
// next, and "ALLEND" stops reading, so "Ignored" lands in no tree. "Sea,1," gives an empty target.
TEST(tree_definitions, ReadsTreesEntriesDepthsAndFields) {
  const TreeDefinitions trees = readTrees(nulLines(
      {"Sea,1,", " Beach,2,s_beach", "", "            Deep,3,s_deep", "Stay,4,s_stay", "END", "Night,9,x", "END",
       "ALLEND", "Ignored,5,y"}));
  const TreeDefinition& t = trees[0];
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t.entryTexts, (std::vector<std::string>{"Sea", "Beach", "Deep", "Stay"}));
  EXPECT_EQ(t.entryTargets, (std::vector<std::string>{"", "s_beach", "s_deep", "s_stay"}));
  EXPECT_EQ(t.entryBits, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(t.entryDepths, (std::vector<int32_t>{0, 1, 9, 0}));  // twelve blanks count as nine
  ASSERT_EQ(trees[1].size(), 1u);
  EXPECT_EQ(trees[1].entryTexts[0], "Night");
  // Only two trees were read; every later tree up to kTreeCount stays empty.
  for (int n = 2; n < kTreeCount; ++n) EXPECT_EQ(trees[static_cast<size_t>(n)].size(), 0u);
}

// The first tree gets 600 entries but keeps kMaxTreeEntries. Each "END" starts a new tree holding
// one "x" entry, so trees[4], opened by the fourth "END", has one.
TEST(tree_definitions, KeepsAtMostFiveHundredEntriesATreeAndFiveTrees) {
  std::string data;
  for (int i = 0; i < 600; ++i) data += "e,1,s\n";
  for (int t = 0; t < 7; ++t) data += "END\nx,1,s\n";
  const TreeDefinitions trees = readTrees(data);
  EXPECT_EQ(trees[0].size(), kMaxTreeEntries);
  EXPECT_EQ(trees[4].size(), 1u);
}

}  // namespace
}  // namespace tavrin::text
