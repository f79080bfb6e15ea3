#include "text/message_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/fake_font_service.h"
#include "base/encoding.h"

namespace tavrin::text {
namespace {

std::string sjis(std::string_view utf8) { return utf8ToSjis(utf8).value(); }

class RecordingActions final : public MessageActions {
 public:
  void graphicTag(std::string_view a) override { calls.push_back("gra:" + std::string(a)); }
  void clearPictureTag(std::string_view a) override { calls.push_back("clrb:" + std::string(a)); }
  void voiceTag(std::string_view name) override { calls.push_back("voice:" + std::string(name)); }
  int32_t evaluateTag(std::string_view e) override {
    calls.push_back("eval:" + std::string(e));
    return 144;
  }
  void refresh() override { ++refreshes; }
  void lineTyped(std::string_view text, bool nameLine) override {
    lines.push_back((nameLine ? ">" : "") + sjisToUtf8(text));
  }
  std::vector<std::string> calls, lines;
  int refreshes = 0;
};

class ReaderTest : public testing::Test {
 protected:
  ReaderTest() {
    initGlyphs(glyphs, fonts, GlyphSettings{}, graphics::Surface());
    strings[0] = sjis("高瀬");
    strings[3] = sjis("三番");
  }
  // Hands the line to the reader as the interpreter does: `line` (UTF-8) into the line buffer.
  bool start(std::string_view utf8, bool nameLine = false) { return startBytes(sjis(utf8), nameLine); }
  bool startBytes(const std::string& s, bool nameLine = false) {
    std::memcpy(script.lineBuffer.data(), s.data(), s.size());
    script.lineBuffer[s.size()] = '\0';
    script.nameLine = nameLine;
    script.linePos = nameLine ? 1 : 0;
    script.needLine = nameLine;
    return again();
  }
  bool again() {
    TextWindowContext window{text, pictures, glyphs, surfaces, screen, novel, 8, skipLevel};
    MessageReader reader{window, script, log, strings, tame, skipLevel != 0, typingOn, autoSpeed, actions};
    return readMessageLine(reader);
  }
  // Reads the whole line, calling again after every typing pause; returns the number of pauses.
  int finish() {
    int pauses = 0;
    while (!script.needLine && script.clickWaitKind == 0) {
      if (!again()) break;
      ++pauses;
    }
    return pauses;
  }
  std::string row(int r) const {
    std::vector<std::string> rows = pageRows(text.page);
    return r < static_cast<int>(rows.size()) ? sjisToUtf8(rows[static_cast<size_t>(r)]) : "";
  }

  fixtures::FakeFontService fonts;
  GlyphRenderer glyphs;
  TextState text;
  TextWindowPictures pictures;
  graphics::SurfaceSet surfaces;
  graphics::Surface screen{800, 600};
  script::ScriptState script;
  MessageLog log;
  std::array<std::string, script::kStringSlots> strings;
  RecordingActions actions;
  bool novel = false, tame = false, typingOn = false;
  int skipLevel = 0, autoSpeed = 0;
};

TEST_F(ReaderTest, TypingPausesAfterEachCharacterUnlessItIsOffOrTheLineIsANameLine) {
  EXPECT_FALSE(start(">葵", true));  // a name line is put whole, on row 0 of a fresh page
  EXPECT_EQ(row(0), "葵");
  typingOn = true;
  EXPECT_TRUE(start("あいう"));
  EXPECT_EQ(text.page.pageCharCount, 2);
  EXPECT_EQ(text.waitTicks, 0);  // charDelay 1: the next character comes at the next game tick
  EXPECT_EQ(finish(), 2);
  EXPECT_TRUE(script.needLine);
  EXPECT_EQ(log.line(1), sjis("あいう"));

  typingOn = false;  // Delay = 1: the whole line at once…
  EXPECT_FALSE(start("えお"));
  EXPECT_EQ(text.page.pageCharCount, 6);
  EXPECT_TRUE(start("か%7き"));  // …but "%" still waits
  EXPECT_EQ(text.waitTicks, 7);
  EXPECT_FALSE(again());
  EXPECT_TRUE(start("く[wait 12]け"));  // and so does [wait]
  EXPECT_EQ(text.waitTicks, 12);
}

TEST_F(ReaderTest, DelayAndClicksAndAutomaticAdvanceSetThePace) {
  typingOn = true;
  EXPECT_TRUE(start("[delay 4]あい"));
  EXPECT_EQ(text.waitTicks, 3);
  script.finishLine = true;  // the player clicked: the rest comes at once
  EXPECT_FALSE(again());
  EXPECT_EQ(text.page.pageCharCount, 2);
  typingOn = false;
  autoSpeed = 2;  // automatic advance types even with typing off
  text.charDelay = 1;
  EXPECT_TRUE(start("う"));
  text.charDelay = 0;
  EXPECT_FALSE(start("えお"));
}

TEST_F(ReaderTest, PercentWithoutDigitsWaitsTenTicksAndSkippingWaitsNot) {
  EXPECT_TRUE(start("あ%い"));
  EXPECT_EQ(text.waitTicks, 10);
  EXPECT_FALSE(script.needLine);  // the rest is read on the next call
  EXPECT_FALSE(again());
  EXPECT_EQ(log.line(0), sjis("あい"));
  text.waitTicks = 0;
  skipLevel = 2;
  EXPECT_TRUE(start("う%30"));
  EXPECT_EQ(text.waitTicks, 0);
}

TEST_F(ReaderTest, TagsAndSubstitutions) {
  tame = true;
  start("[col 9]あ[gra A01,3][clrb 5L][voice V001][?V001+2][$3][zz]＄０＄３[1]");
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"gra: A01,3", "clrb: 5L", "voice:V001", "eval:V001+2"}));
  EXPECT_EQ(text.textColour, 9);
  EXPECT_EQ(text.page.pageAttrs[1][2], 9);
  EXPECT_EQ(text.currentVoice, "V001");
  EXPECT_EQ(log.line(0), sjis("あ144三番へたれ三番"));  // F028 renames slots 0 and 1 only
  EXPECT_EQ(actions.lines, std::vector<std::string>{"あ144三番へたれ三番"});

  start("[2]あ[1]い");
  EXPECT_FALSE(text.largeText);
  EXPECT_EQ(text.page.pageChars[2][5], static_cast<uint8_t>(sjis("い")[0]));  // large "あ" took three columns
  EXPECT_EQ(glyphs.plainSize, 18);
}

TEST_F(ReaderTest, PageMarksWaitClearOrDropTheRest) {
  text.charDelay = 0;  // no typing pauses
  autoSpeed = 4;
  start("あいう▼えお");
  EXPECT_EQ(script.clickWaitKind, 1);
  EXPECT_TRUE(script.needLine);  // "えお" is dropped
  EXPECT_EQ(text.autoWait, 3 / 10 + 3 * 4 + 3);
  EXPECT_EQ(log.logCount, 1);

  script.clickWaitKind = 0;
  start("か〓き");
  EXPECT_EQ(script.clickWaitKind, 2);
  EXPECT_EQ(log.logCount, 1);  // a wait within the page keeps the log line open

  script.clickWaitKind = 0;
  EXPECT_FALSE(start("く▽け"));
  EXPECT_TRUE(text.page.pageEmpty);
  EXPECT_EQ(text.page.pageCharCount, 0);
  EXPECT_EQ(log.line(1), sjis("かく"));
}

TEST_F(ReaderTest, PictureMarksAreDrawnButNotLogged) {
  startBytes(sjis("あ") + "\x81\x9F\x81\x98\x81\xE3" + sjis("い"));
  EXPECT_EQ(text.page.pageCharCount, 5);
  EXPECT_EQ(log.line(0), sjis("あい"));
}

TEST_F(ReaderTest, AWrapClosesTheLogLine) {
  std::string line = "「";
  for (int i = 0; i < 29; ++i) line += "あ";
  start(line);
  EXPECT_EQ(log.logCount, 2);
  EXPECT_EQ(log.line(0).size(), 26u * 2);
  EXPECT_EQ(row(2), "  ああああ");
}

TEST_F(ReaderTest, AWaitInANameLineDropsItsRest) {
  EXPECT_TRUE(start(">葵%5陽菜", true));
  EXPECT_TRUE(script.needLine);
  EXPECT_EQ(row(0), "葵");
  EXPECT_EQ(actions.lines, std::vector<std::string>{">葵"});
}

TEST_F(ReaderTest, ARedrawKeepsEachCharactersColour) {
  fonts.textCalls.clear();
  glyphs.settings.fontAa = 1;  // plain method: the text calls show the colours
  start("[col 2]あ[col 4]い");
  fonts.textCalls.clear();
  TextWindowContext window{text, pictures, glyphs, surfaces, screen, novel, 8, skipLevel};
  redrawWindow(window);
  ASSERT_EQ(fonts.textCalls.size(), 4u);  // shadow and colour of each
  EXPECT_EQ(fonts.textCalls[1].colour.red, 255);
  EXPECT_EQ(fonts.textCalls[1].colour.green, 0);
  EXPECT_EQ(fonts.textCalls[3].colour.green, 255);  // yellow
  EXPECT_EQ(fonts.textCalls[3].x, 44 + 12 * 4);
}

}  // namespace
}  // namespace tavrin::text
