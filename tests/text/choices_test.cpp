// Building choice lists and click maps from case lines, hover hit-testing, labels, switch decisions and
// the decision record.
#include "text/choices.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/script_text.h"

namespace tavrin::text {
namespace {

using fixtures::scriptOf;

// "(yes)" holds, every other condition does not.
const ConditionTest kTest = [](std::string_view condition) { return condition == "(yes)"; };

// Only slots 0 and 3 hold text. In the list test "{$3" shows "three" and "{$x" shows "zero", so
// text after "$" that is no number picks slot 0 there.
StringSlots slots() {
  StringSlots s;
  s[0] = "zero";
  s[3] = "three";
  return s;
}

std::vector<std::string> texts(const ChoiceState& c) {
  std::vector<std::string> out;
  for (int i = 1; i <= c.count; ++i) out.push_back(c.entry(i).text);
  return out;
}

TEST(ChoiceList, CasesConditionsSlotsAndTargets) {
  const std::string script = "*select|{North|go north|{(no)Hidden|x|{(yes)East|{$3|{$x|}|after|";
  const script::ScriptState s = scriptOf(script);
  ChoiceState c;
  // Reading starts at byte 8, just past "*select" and its NUL. A case's target is the byte after
  // its own line even when that is the next case line, as for "East". The "(no)" case is dropped
  // and "(yes)" is not shown.
  buildChoiceList(c, s, 8, kTest, slots());
  EXPECT_EQ(c.kind, kChoiceList);
  EXPECT_EQ(texts(c), (std::vector<std::string>{"North", "East", "three", "zero"}));
  EXPECT_EQ(c.entry(1).target, static_cast<int32_t>(script.find("go north")));
  EXPECT_EQ(c.entry(2).target, static_cast<int32_t>(script.find("{$3")));
  EXPECT_EQ(c.entry(3).target, static_cast<int32_t>(script.find("{$x")));  // the line after the "$" case
  EXPECT_EQ(c.choiceEnd, static_cast<int32_t>(script.find('}')));
}

TEST(ChoiceList, TextLimitAndAtMostThirtyTwoCaseLines) {
  const std::string fits(63, 'a'), tooLong(64, 'b');
  ChoiceState c;
  // A 63-byte text is kept, while a 64-byte one drops its whole case rather than being cut.
  buildChoiceList(c, scriptOf("{" + fits + "|{" + tooLong + "|{ok|}|"), 0, kTest, slots());
  EXPECT_EQ(texts(c), (std::vector<std::string>{fits, "ok"}));

  std::string many;
  for (int i = 0; i < 34; ++i) many += "{" + std::to_string(i) + "|";
  // Of 34 case lines numbered 0 to 33, only the first 32 are read, so the last entry shows "31".
  buildChoiceList(c, scriptOf(many + "}|"), 0, kTest, slots());
  EXPECT_EQ(c.count, 32);
  EXPECT_EQ(c.entry(32).text, "31");
  // A dropped case still uses up one of the 32 case lines.
  buildChoiceList(c, scriptOf("{(no)x|" + many + "}|"), 0, kTest, slots());
  EXPECT_EQ(c.count, 31);
}

TEST(ChoiceList, NoCasesBeforeTheEndLine) {
  ChoiceState c;
  // An end line at byte 0 leaves the list empty and sets choiceEnd to that byte; the case after it
  // is never read.
  buildChoiceList(c, scriptOf("}|{later|"), 0, kTest, slots());
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.choiceEnd, 0);
}

TEST(ChoiceList, WindowLayoutBandsAndHover) {
  ChoiceState c;
  buildChoiceList(c, scriptOf("{a|{b|{c|}|"), 0, kTest, slots());
  // With 400 passed in, the list's left edge is 200 and its top 115, and each entry's rectangle
  // starts 50 pixels below the one before.
  layoutWindowList(c, 400);
  EXPECT_EQ(c.listLeft, 200);
  EXPECT_EQ(c.listTop, 115);
  EXPECT_EQ(c.entry(2).rect.top, 165);
  EXPECT_EQ(c.entry(3).rect.top, 215);
  struct Case {
    int x, y, entry;
  };
  // Entry 1 answers for y from 116 to 162 only. Row 115 and the gap rows 163 and 164 give 0, rows
  // 165 and 215 belong to the entries below, and x must lie strictly between 200 and 600.
  const Case cases[] = {
      {300, 115, 0}, {300, 116, 1}, {300, 162, 1}, {300, 163, 0}, {300, 164, 0},  // top edge, gap rows
      {300, 165, 2}, {300, 215, 3}, {300, 262, 3}, {300, 265, 0},                  // inner edges belong below
      {200, 140, 0}, {201, 140, 1}, {599, 140, 1}, {600, 140, 0},                  // side edges are strict
  };
  for (const Case& k : cases) EXPECT_EQ(entryAt(c, k.x, k.y), k.entry) << k.x << "," << k.y;
}

TEST(ChoiceList, NovelLayoutFromTheCursorRow) {
  ChoiceState c;
  buildChoiceList(c, scriptOf("{abcd|{ef|}|"), 0, kTest, slots());
  // From cursor row 3 the entries start at y 128, 32 pixels apart and 24 high, from x 100 with 12
  // pixels per byte of text. So "abcd" ends at 148 and "ef" at 124, and the call returns 5.
  EXPECT_EQ(layoutNovelList(c, 3), 5);
  EXPECT_EQ(c.kind, kChoiceNovelList);
  const ChoiceRect first{100, 128, 148, 152}, second{100, 160, 124, 184};
  EXPECT_EQ(c.entry(1).rect.right, first.right);
  EXPECT_EQ(c.entry(1).rect.top, first.top);
  EXPECT_EQ(c.entry(2).rect.bottom, second.bottom);
  EXPECT_EQ(entryAt(c, 120, 140), 1);
  EXPECT_EQ(entryAt(c, 120, 156), 0);  // between the rows
  EXPECT_EQ(entryAt(c, 130, 170), 0);  // past the shorter text
  EXPECT_EQ(entryAt(c, 110, 170), 2);
}

// Each section starts with a ":" name line and a count line, and each area line holds its text and
// two corners. The "School" corners come in reverse order and "@Gate" has spaces around its
// numbers.
const char kMapData[] =
    "; areas\0:other\0" "1\0x,0,0,1,1\0"
    ":Town\0" "3\0" "School,300,200,100,100\0" "*Park,400,400,500,450\0" "@Gate, 10 , 20 ,30,40\0";

TEST(ClickMap, ParsesTheNamedSection) {
  const std::string_view data(kMapData, sizeof kMapData - 1);
  // The lookup uses "TOWN" yet finds ":Town", so section names match regardless of case.
  const std::vector<MapArea> areas = parseMapSection(data, "TOWN");
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(areas[0].text, "School");
  EXPECT_EQ(areas[0].rect.left, 100);  // corners ordered
  EXPECT_EQ(areas[0].rect.top, 100);
  EXPECT_EQ(areas[0].rect.right, 300);
  EXPECT_EQ(areas[0].rect.bottom, 200);
  EXPECT_EQ(areas[2].rect.top, 20);
  EXPECT_TRUE(parseMapSection(data, "nowhere").empty());
  std::string longLine = ":a|1|" + std::string(70, 'x') + ",0,0,5,5|";
  std::replace(longLine.begin(), longLine.end(), '|', '\0');
  // A 70-byte area name is cut to kMapTextBytes bytes instead of being dropped.
  EXPECT_EQ(parseMapSection(longLine, "a").at(0).text, std::string(kMapTextBytes, 'x'));
}

TEST(ClickMap, CaseLinesDisableOrRenameAreas) {
  const std::string_view data(kMapData, sizeof kMapData - 1);
  const std::string script = "*clickmap Town|{|school|{(no)|park|{Main gate|gate|}|";
  ChoiceState c;
  // Reading starts at byte 15, past "*clickmap Town" and its NUL. An empty case text keeps the
  // area's name, a failing condition disables the area but keeps its text, and other text renames
  // it. Each target is the byte after its case line.
  buildClickMap(c, parseMapSection(data, "Town"), scriptOf(script), 15, kTest, slots());
  EXPECT_EQ(c.kind, kChoiceMap);
  EXPECT_EQ(texts(c), (std::vector<std::string>{"School", "*Park", "Main gate"}));
  EXPECT_TRUE(c.entry(1).enabled);
  EXPECT_FALSE(c.entry(2).enabled);
  EXPECT_EQ(c.entry(1).target, static_cast<int32_t>(script.find("school")));
  EXPECT_EQ(c.entry(3).target, static_cast<int32_t>(script.find("|gate|") + 1));
  EXPECT_EQ(entryAt(c, 200, 150), 1);
  EXPECT_EQ(entryAt(c, 450, 420), 0);  // disabled
  EXPECT_EQ(entryAt(c, 100, 150), 0);  // the edge itself

  // Areas past the last case line have nowhere to go.
  buildClickMap(c, parseMapSection(data, "Town"), scriptOf("{|}|{late|"), 0, kTest, slots());
  EXPECT_TRUE(c.entry(1).enabled);
  EXPECT_FALSE(c.entry(2).enabled);
  EXPECT_FALSE(c.entry(3).enabled);
}

TEST(ClickMap, AreaStyles) {
  ChoiceEntry e;
  e.text = "*Park";
  EXPECT_EQ(areaStyle(e), AreaStyle::Highlight);
  e.text = "@Gate";
  EXPECT_EQ(areaStyle(e), AreaStyle::Nothing);
  e.text = "School";
  EXPECT_EQ(areaStyle(e), AreaStyle::Label);
}

TEST(ClickMap, LabelGeometryAndShading) {
  // The label is 80 by 24, centred in the 200 by 100 area: 60 pixels in from the left and 38 down
  // from the top.
  const ChoiceRect label = labelRect({100, 100, 300, 200}, 48);
  EXPECT_EQ(label.left, 100 + (200 - 80) / 2);
  EXPECT_EQ(label.width(), 80);
  EXPECT_EQ(label.top, 100 + (100 - 24) / 2);
  EXPECT_EQ(label.height(), 24);

  graphics::Surface s(80, 24);
  s.fill(200, 200, 200);
  // Every channel starts at 200 and only row 23, the surface's last, is checked. The middle
  // columns halve 200 to 100, and blue then gains 0x80, giving 228.
  shadeLabel(s);
  struct Case {
    int column, blue, greenRed;
  };
  const Case cases[] = {
      {0, 200, 200}, {15, 106 + 120, 106},  // fading in
      {16, 100 | 0x80, 100}, {63, 228, 100},  // the middle: halved, blue's top bit set
      {64, 100 + 120, 100}, {79, 193, 193},  // fading out
  };
  for (const Case& k : cases) {
    const uint8_t* p = s.row(23) + k.column * 3;
    EXPECT_EQ(p[0], k.blue) << k.column;
    EXPECT_EQ(p[1], k.greenRed) << k.column;
    EXPECT_EQ(p[2], k.greenRed) << k.column;
  }
}

TEST(Switch, TakesTheFirstHeaderThatHolds) {
  struct Case {
    const char* script;
    const char* name;
    const char* continuesAt;  // the text of the line reading continues at
  };
  const Case cases[] = {
      {"{:a(no)|1|{:ab|2|{:a(yes)|3|{:a|4|}:a|", "a", "3|"},   // "{:ab" is another switch's header
      {"{:a(no)|1|{:a|4|}:a|", "a", "4|"},                     // nothing after the name: taken at once
      {"{:a(no)|1|{:a(no)|2|}:a|after|", "a", "}:a|after"},    // none taken: the end line
      {"{:A(yes)|1|}:a|", "a", "1|"},                          // blind to case
      {"{:a(yes)|1|}:a|{:a|2|}:a|", "b", nullptr},             // no such switch: the end of the script
      {"{(no)|1|{(yes)|2|}|{|3|", "", "2|"},
      {"{(no)|1|{|2|}|", "", "2|"},
      {"{(no)|1|}|{|2|", "", "}|{|2"},                         // the first "}" ends an unnamed switch
  };
  for (const Case& k : cases) {
    std::string script = k.script;
    const script::ScriptState s = scriptOf(script);
    // The result is the byte where reading continues, checked below as a prefix of the rest of the
    // script.
    const int32_t pos = decideSwitch(s, 0, k.name, kTest);
    if (!k.continuesAt) {
      EXPECT_EQ(pos, s.scriptSize) << k.script;
      continue;
    }
    EXPECT_EQ(script.substr(static_cast<size_t>(pos)).rfind(k.continuesAt, 0), 0u) << k.script << " → " << pos;
  }
}

TEST(Decisions, RecordThenReplay) {
  DecisionRecord record;
  int32_t count = 0, position = 0;
  recordDecision(record, count, 2);
  recordDecision(record, count, 1);
  EXPECT_EQ(count, 2);
  // Replay hands back the decisions in the order recorded, moving position on by one each time.
  // Once position reaches count it returns 0, and position stays at 2.
  EXPECT_EQ(nextReplayedDecision(record, count, position), 2);
  EXPECT_EQ(nextReplayedDecision(record, count, position), 1);
  EXPECT_EQ(nextReplayedDecision(record, count, position), 0);  // run out
  EXPECT_EQ(position, 2);

  count = kDecisionRecordBytes;  // full: further decisions are not kept
  recordDecision(record, count, 3);
  EXPECT_EQ(count, kDecisionRecordBytes);
  int32_t corrupt = -5;
  EXPECT_EQ(nextReplayedDecision(record, count, corrupt), 0);
}

}  // namespace
}  // namespace tavrin::text
