/*
 * Encodes UTF-8 script text into the stored form and decodes it back: each line becomes Shift-JIS,
 * every byte is negated, and a NUL ends each line. Encoding errors name the line, the column and
 * the character. Decoding marks lines whose bytes were not Shift-JIS.
 */
#include "authoring/script_codec.h"

#include <gtest/gtest.h>

namespace tavrin::authoring {
namespace {

TEST(ScriptCodec, EncodesLinesAsNegatedShiftJisWithNul) {
  EncodedScript e = encodeScript("*go\r\nあ\n");
  ASSERT_TRUE(e.ok()) << e.error;
  // Worked through: '*' 0x2A negates to 0xD6, 'g' 0x67 to 0x99, 'o' 0x6F to 0x91. あ (82 A0)
  // becomes 7E 60. "\r\n" turns into one NUL line end.
  EXPECT_EQ(e.bytes, (std::vector<uint8_t>{0xD6, 0x99, 0x91, 0x00, 0x7E, 0x60, 0x00}));  // あ = 82 A0
  EXPECT_EQ(decodeScript(e.bytes).text, "*go\nあ\n");
}

TEST(ScriptCodec, WaveDashFromOtherInputMethodsEncodes) {
  EncodedScript e = encodeScript("〜");  // U+301C
  ASSERT_TRUE(e.ok()) << e.error;
  // U+301C maps to the Shift-JIS pair 81 60, stored negated.
  EXPECT_EQ(e.bytes[0], static_cast<uint8_t>(-0x81));
  EXPECT_EQ(e.bytes[1], static_cast<uint8_t>(-0x60));
}

TEST(ScriptCodec, ErrorsNameTheLineTheColumnAndTheCharacter) {
  // "snow " takes five columns, so the snowman is column 6.
  EXPECT_EQ(encodeScript("ok\nsnow \xE2\x98\x83\n").error, "line 2: column 6: U+2603 '\xE2\x98\x83' has no Shift-JIS form");
  // A NUL would end the stored line early: the rest of the line would become a line of its own.
  EXPECT_EQ(encodeScript("ok\n漢a" + std::string(1, '\0') + "b\n").error,
            "line 2: column 3: U+0000 (NUL) would end the line in the stored form");
  EXPECT_EQ(encodeScript("x\xFFy\n").error, "line 1: column 2: bytes that are not UTF-8");
  EXPECT_TRUE(encodeScript(std::string(2047, 'a')).ok());
  EXPECT_EQ(encodeScript("a\n" + std::string(2048, 'a')).error.substr(0, 7), "line 2:");
  std::string big;
  for (int i = 0; i < 200; ++i) big += std::string(1400, 'b') + "\n";
  // 200 lines of 1401 bytes give 280200, over the 262144 the error names.
  EXPECT_NE(encodeScript(big).error.find("262144"), std::string::npos);
}

TEST(ScriptCodec, DecodeReportsBytesThatAreNotShiftJis) {
  std::vector<uint8_t> stored{static_cast<uint8_t>(-'a'), 0, static_cast<uint8_t>(-0x81), 0};
  DecodedScript d = decodeScript(stored);
  EXPECT_EQ(d.lossyLines, std::vector<int>{2});
  EXPECT_EQ(d.text, "a\n\xEF\xBF\xBD\n");
}

}  // namespace
}  // namespace tavrin::authoring
