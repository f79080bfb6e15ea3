/*
 * Checks the bit layout of the flag banks: bit n lives in byte n/8 at bit n%8, least significant
 * first. Indices below 0 or past the bank's size are ignored by set, clear and get alike.
 */
#include "script/variables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrin::script {
namespace {

TEST(VariablesTest, BitNLivesInByteNOver8LeastSignificantFirst) {
  VariableTable vars;
  vars.f.set(9);
  vars.t.set(9999);
  // 9 is byte 1, bit 1, giving 0x02. 9999 is byte 1249, bit 7, giving 0x80.
  EXPECT_EQ(vars.f.bytes[1], 0x02);
  EXPECT_EQ(vars.t.bytes[1249], 0x80);
  EXPECT_TRUE(vars.f.get(9));
  vars.f.clear(9);
  EXPECT_FALSE(vars.f.get(9));
  EXPECT_EQ(vars.f.bytes[1], 0x00);
}

TEST(VariablesTest, IndicesBelowZeroOrPastTheSizeAreIgnored) {
  VariableTable vars;
  // T holds indices 0 to 9999, so 10000 and beyond fall outside it like the negatives do.
  for (const int n : {-1, -8, 10000, 10007, 1 << 30}) vars.t.set(n);
  EXPECT_TRUE(std::all_of(vars.t.bytes.begin(), vars.t.bytes.end(), [](uint8_t b) { return b == 0; }));

  vars.t.bytes.fill(0xFF);
  for (const int n : {-1, -8, 10000, 10007, 1 << 30}) {
    EXPECT_FALSE(vars.t.get(n)) << n;
    vars.t.clear(n);
  }
  EXPECT_TRUE(std::all_of(vars.t.bytes.begin(), vars.t.bytes.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(vars.t.get(9999));
}

}  // namespace
}  // namespace tavrin::script
