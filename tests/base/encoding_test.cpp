#include "base/encoding.h"

#include <gtest/gtest.h>

namespace tavrin::text {
namespace {

TEST(Encoding, ShiftJisRoundTripsJapanese) {
  const std::string utf8 = "ゲームデータを読み込めません。";
  auto sjis = utf8ToSjis(utf8);
  ASSERT_TRUE(sjis);
  EXPECT_EQ(static_cast<unsigned char>((*sjis)[0]), 0x83);  // katakana lead byte
  EXPECT_EQ(sjisToUtf8(*sjis), utf8);
}

TEST(Encoding, UnmappableCharacterIsRefusedExactlyAndReplacedForDisplay) {
  EXPECT_FALSE(utf8ToSjis("snow \xE2\x98\x83"));           // U+2603 has no Shift-JIS form
  EXPECT_EQ(sjisToUtf8("A\x81"), "A\xEF\xBF\xBD");          // a lone lead byte at the end
}

TEST(Encoding, GbkSystemTextsConvert) {
  EXPECT_EQ(gbkToUtf8("\xC8\xB7\xC8\xCF"), "确认");
}

TEST(Encoding, FoldingTouchesOnlyLatinLetters) {
  EXPECT_EQ(foldUpper("main\x82\xa0z"), "MAIN\x82\xa0Z");
  EXPECT_TRUE(equalsFolded("Start", "START"));
  EXPECT_FALSE(equalsFolded("start ", "start"));
}

}  // namespace
}  // namespace tavrin::text

namespace tavrin::text {
namespace {

TEST(Encoding, TrailBytesThatLookLikeLettersAreNotFolded) {
  EXPECT_EQ(foldUpper("\x83\x61z"), "\x83\x61Z");          // ヂ keeps its trail byte 0x61
  EXPECT_FALSE(equalsFolded("\x83\x61", "\x83\x41"));      // ヂ is not ア
  EXPECT_TRUE(startsWithFolded("\x83\x61xy", "\x83\x61X"));
  EXPECT_FALSE(startsWithFolded("\x83\x41x", "\x83\x61x"));
}

}  // namespace
}  // namespace tavrin::text
