/*
 * Checks how placeChar lays Shift-JIS text onto a TextPage grid under the window and novel
 * layouts, and how MessageLog keeps its lines. The put helper converts a UTF-8 line and places it
 * one character at a time, one or two bytes each, always with colour attribute 5. The tests then
 * read back each placement's row, column and wrapped and stored flags, and the bytes left in the
 * page. Edge positions are reached by setting cursorRow and cursorCol directly on a fresh page.
 */
#include "text/text_page.h"

#include <gtest/gtest.h>

#include <string>

#include "base/encoding.h"
#include "text/message_log.h"

namespace tavrin::text {
namespace {

// value() assumes every test string converts to Shift-JIS.
std::string sjis(std::string_view utf8) { return utf8ToSjis(utf8).value(); }

// Puts every character of `utf8` (one line) and returns the placements.
std::vector<Placement> put(TextPage& page, const TextLayout& layout, std::string_view utf8, bool large = false,
                           bool nameLine = false) {
  const std::string s = sjis(utf8);
  std::vector<Placement> out;
  for (size_t i = 0; i < s.size();) {
    // A lead byte opens a two-byte character and any other byte is a character of its own, so each
    // span placeChar gets is one whole character.
    const size_t n = isShiftJisLeadByte(static_cast<uint8_t>(s[i])) ? 2 : 1;
    out.push_back(placeChar(page, layout, std::span(reinterpret_cast<const uint8_t*>(s.data()) + i, n), nameLine,
                            large, 5));
    i += n;
  }
  return out;
}

// A line opening with "「" starts at column 0 and any other line at column 2, both on row 1 of the
// window layout.
TEST(TextPage, DialogueStartsAtColumnZeroOfRowOneAndNarrationIsIndented) {
  TextPage dialogue, narration;
  EXPECT_EQ(put(dialogue, windowLayout(422), "「あ")[0].col, 0);
  EXPECT_EQ(put(dialogue, windowLayout(422), "「あ")[0].row, 1);
  const Placement first = put(narration, windowLayout(422), "あ")[0];
  EXPECT_EQ(first.row, 1);
  EXPECT_EQ(first.col, 2);
  TextPage novel;
  EXPECT_EQ(put(novel, novelLayout(), "あ")[0].col, 0);  // novel mode neither skips row 0 nor indents
  EXPECT_EQ(novel.cursorRow, 0);
}

// Two-byte characters advance two columns: "「" at 0, the 25 "あ" at 2 to 50, so the 27th character
// would need column 52 and wraps to row 2 instead.
TEST(TextPage, WrapsAtColumn52AndLetsClosingPunctuationHang) {
  std::string line = "「";
  for (int i = 0; i < 25; ++i) line += "あ";
  TextPage plain;
  std::vector<Placement> p = put(plain, windowLayout(422), line + "いう");  // 28 characters
  EXPECT_EQ(p[25].col, 50);
  EXPECT_EQ(p[26].row, 2);  // the 27th wraps
  EXPECT_TRUE(p[26].wrapped);
  EXPECT_EQ(p[26].col, 2);  // and is indented as narration

  TextPage hanging;
  // Closing "。" may take column 52 on row 1, and the character after it wraps.
  p = put(hanging, windowLayout(422), line + "。う");
  EXPECT_EQ(p[26].row, 1);  // "。" stays at column 52
  EXPECT_EQ(p[26].col, 52);
  EXPECT_FALSE(p[26].wrapped);
  EXPECT_EQ(p[27].row, 2);
  EXPECT_TRUE(p[27].wrapped);

  TextPage narration;  // from column 2: 25 characters on the first row
  std::string text;
  for (int i = 0; i < 26; ++i) text += "あ";
  p = put(narration, windowLayout(422), text);
  // From column 2, 25 characters end at column 50, so the 26th wraps.
  EXPECT_EQ(p[24].row, 1);
  EXPECT_EQ(p[25].row, 2);
}

// At column 54 even closing punctuation wraps in the window layout. In the novel layout "、" stays
// at column 48, and the "あ" placed after it on the same page wraps.
TEST(TextPage, PunctuationHangsNoFurtherThanTheHardLimit) {
  TextPage page;
  page.cursorRow = 1;
  page.cursorCol = 54;
  EXPECT_TRUE(put(page, windowLayout(422), "。")[0].wrapped);
  TextPage novel;
  novel.cursorCol = 48;
  EXPECT_FALSE(put(novel, novelLayout(), "、")[0].wrapped);
  EXPECT_TRUE(put(novel, novelLayout(), "あ")[0].wrapped);
}

// Large text in the window layout advances three columns per character, so "a" after "「" lands at
// 3 and "あ" at 6; three columns are 36 pixels.
TEST(TextPage, LargeTextAdvancesThreeColumnsEvenForSingleBytes) {
  TextPage page;
  const std::vector<Placement> p = put(page, windowLayout(422), "「aあ", true);
  EXPECT_EQ(p[1].col, 3);
  EXPECT_EQ(p[2].col, 6);
  EXPECT_EQ(windowLayout(422).xOf(p[2].col) - windowLayout(422).xOf(p[1].col), 36);
  TextPage novel;
  EXPECT_EQ(put(novel, novelLayout(), "ab", true)[1].col, 1);  // only the window layout enlarges
}

// A name line goes to row 0. Each byte is stored in pageChars with the colour in pageAttrs at the
// same cell, and a two-byte character counts once in pageCharCount.
TEST(TextPage, StoresBytesWithTheirColourAndNameLinesUseRowZero) {
  TextPage page;
  put(page, windowLayout(422), "葵", false, true);
  EXPECT_EQ(page.cursorRow, 0);
  const std::string name = sjis("葵");
  EXPECT_EQ(page.pageChars[0][0], static_cast<uint8_t>(name[0]));
  EXPECT_EQ(page.pageChars[0][1], static_cast<uint8_t>(name[1]));
  EXPECT_EQ(page.pageAttrs[0][1], 5);
  EXPECT_EQ(page.pageCharCount, 1);
  EXPECT_EQ(pageRows(page), std::vector<std::string>{name});
}

// Row 20 lies outside the grid, so nothing is stored. At column 99 a two-byte character would
// spill past the last column, and none of its bytes is written.
TEST(TextPage, CharactersOutsideTheGridAreNotStored) {
  TextPage page;
  page.cursorRow = 20;
  page.cursorCol = 4;
  EXPECT_FALSE(put(page, windowLayout(422), "あ")[0].stored);
  page.cursorRow = 19;
  page.cursorCol = 99;
  EXPECT_FALSE(put(page, novelLayout(), "あ")[0].stored);  // would need columns 99 and 100
  EXPECT_EQ(page.pageChars[19][99], 0);
}

// The 1001st line pushes out the oldest, so the count stays 1000, index 0 now reads "1", and
// logPos stays at 1000 slots.
TEST(MessageLog, KeepsTheLast1000LinesAnd69BytesOfEach) {
  MessageLog log;
  for (int i = 0; i < 1001; ++i) {
    for (char c : std::to_string(i)) log.logAppendByte(static_cast<uint8_t>(c));
    log.logEndLine();
  }
  EXPECT_EQ(log.logCount, 1000);
  EXPECT_EQ(log.line(0), "1");  // line "0" was dropped
  EXPECT_EQ(log.line(999), "1000");
  EXPECT_EQ(log.logPos, 1000 * kLogSlotBytes);

  MessageLog longLine;
  // 100 bytes are appended, but only 69 stay on the line.
  for (int i = 0; i < 100; ++i) longLine.logAppendByte('x');
  longLine.logVoice("V001");  // the marker follows on the full line, and closes it
  EXPECT_EQ(longLine.line(0), std::string(69, 'x'));
  longLine.logVoice("V002");
  EXPECT_EQ(longLine.line(1), "@V002");
}

}  // namespace
}  // namespace tavrin::text
