/*
 * Checks two readers of command arguments. splitCommas cuts text at commas and keeps empty parts,
 * and once the part limit is reached it leaves the rest, commas included, in the last part.
 * decimalAt reads a number from one part.
 */
#include "script/command_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin::script {
namespace {

TEST(CommandArgs, SplitCommas) {
  struct Case {
    std::string_view text;
    size_t maxParts;
    std::vector<std::string_view> parts;
  };
  // Even empty text gives one empty part. With a limit of 4, "name,1,2,x,y" is cut three times and
  // the fourth part keeps "x,y".
  const Case cases[] = {
      {"", std::string_view::npos, {""}},
      {"a", std::string_view::npos, {"a"}},
      {"a,,b,", std::string_view::npos, {"a", "", "b", ""}},
      {"name,1,2,x,y", 4, {"name", "1", "2", "x,y"}},
      {"first,second,third", 2, {"first", "second,third"}},
      {"one,two", 1, {"one,two"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCommas(c.text, c.maxParts), c.parts) << c.text;
}

TEST(CommandArgs, DecimalAtReadsUpToTheNextNonDigitAndDefaultsToZero) {
  // " 12" skips its blank and reads 12, "-3abc" stops at 'a' and gives -3, and "x" and the missing
  // index 3 both give 0.
  const std::vector<std::string_view> parts = splitCommas("x, 12,-3abc", 3);
  EXPECT_EQ(decimalAt(parts, 0), 0);
  EXPECT_EQ(decimalAt(parts, 1), 12);
  EXPECT_EQ(decimalAt(parts, 2), -3);
  EXPECT_EQ(decimalAt(parts, 3), 0);
}

}  // namespace
}  // namespace tavrin::script
