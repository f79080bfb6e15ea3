/*
 * Builds the choice state for the list, click-map and switch commands from the NUL-separated case
 * lines that follow them in the running script, and hit-tests the pointer against it.
 * buildChoiceList or buildClickMap fill the entries and choiceEnd. Afterwards layoutWindowList,
 * layoutNovelList or labelRect place the geometry that entryAt tests, returning a 1-based entry.
 * decideSwitch only returns a position to continue at and builds no state. recordDecision and
 * nextReplayedDecision keep one byte per decision in a fixed buffer, with the counters held by the
 * caller.
 */
#include "text/choices.h"

#include <algorithm>
#include <cstdlib>

#include "script/command_args.h"
#include "script/command_table.h"
#include "script/script_store.h"
#include "base/encoding.h"

namespace tavrin::text {
namespace {

// Corners far outside the screen are kept there, so that widths and centres cannot overflow.
constexpr int32_t kMaxMapCoordinate = 65535;

std::string_view scriptText(const script::ScriptState& state) {
  return {reinterpret_cast<const char*>(state.scriptBuffer.data()), static_cast<size_t>(state.scriptSize)};
}

// The line that starts at `pos` (without its NUL) and the start of the line after it.
struct Line {
  std::string_view text;
  int32_t next = 0;
};

Line lineAt(std::string_view script, int32_t pos) {
  // A negative pos reads from 0, and a pos past the end yields an empty line.
  const size_t start = std::min(static_cast<size_t>(std::max(pos, 0)), script.size());
  size_t end = script.find('\0', start);
  if (end == std::string_view::npos) end = script.size();
  // For "ab\0cd", pos 0 gives "ab" with next 3, and pos 3 gives "cd" with next capped at 5.
  // Because of the cap, loops that test next against the size always end.
  return {script.substr(start, end - start), static_cast<int32_t>(std::min(end + 1, script.size()))};
}

// The next "{" line before the "}" line that ends the case list, or −1.
int32_t nextCaseLine(const script::ScriptState& state, int32_t from, int32_t& listEnd) {
  const int32_t open = script::findLineStartingWith(state, from, '{');
  listEnd = script::findLineStartingWith(state, from, '}');
  // A "{" lying at or after the closing "}" belongs to something else, so the result is −1.
  return open < listEnd ? open : -1;
}

int slotIndex(std::string_view text) {
  // An empty text or a non-digit first byte picks slot 0; "7" picks slot 7.
  return !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0;
}

// The case line at `pos` of the running script, with the position reading continues at when it is
// chosen: the start of the following line.
struct ScriptCase {
  CaseLine line;
  int32_t target = 0;
};

ScriptCase readScriptCase(const script::ScriptState& state, int32_t pos, const ConditionTest& test,
                          const StringSlots& slots) {
  const Line line = lineAt(scriptText(state), pos);
  // substr(1) drops the "{" before the case is read.
  return {readCaseLine(line.text.substr(1), test, slots), line.next};
}

ChoiceEntry& resetEntry(ChoiceState& choice, int i) {
  ChoiceEntry& e = choice.entry(i);
  // Clears text, target, rectangles and enabled left over from an earlier choice.
  e = ChoiceEntry{};
  return e;
}

}  // namespace

CaseLine readCaseLine(std::string_view afterBrace, const ConditionTest& test, const StringSlots& slots) {
  CaseLine c;
  if (!afterBrace.empty() && afterBrace[0] == '(') {
    c.hasCondition = true;
    const size_t close = afterBrace.find(')');
    if (close == std::string_view::npos) {
      c.counts = false;
      return c;
    }
    // The condition is passed with both parentheses; the text is whatever follows ")".
    c.counts = test(afterBrace.substr(0, close + 1));
    c.text = std::string(afterBrace.substr(close + 1));
  } else if (!afterBrace.empty() && afterBrace[0] == '$') {
    c.text = slots[static_cast<size_t>(slotIndex(afterBrace.substr(1)))];
  } else {
    c.text = std::string(afterBrace);
  }
  return c;
}

void buildChoiceList(ChoiceState& choice, const script::ScriptState& state, int32_t from, const ConditionTest& test,
                     const StringSlots& slots) {
  choice.kind = kChoiceList;
  choice.count = 0;
  int32_t pos = from, listEnd = 0;
  // Dropped cases still count towards the 32 lines examined.
  for (int n = 0; n < kMaxChoices; ++n) {
    const int32_t open = nextCaseLine(state, pos, listEnd);
    if (open < 0) break;
    const ScriptCase c = readScriptCase(state, open, test, slots);
    // Reading advances past every case, including dropped ones, so the next search starts after
    // it.
    pos = c.target;
    if (!c.line.counts || c.line.text.size() > kListTextBytes) continue;
    // count only grows for kept cases, so kept entries stay numbered 1..count with no gaps.
    ChoiceEntry& e = resetEntry(choice, ++choice.count);
    e.text = c.line.text;
    e.target = c.target;
  }
  choice.choiceEnd = script::findLineStartingWith(state, pos, '}');
}

void layoutWindowList(ChoiceState& choice, int plateWidth) {
  choice.plateWidth = plateWidth;
  choice.listLeft = (graphics::kScreenWidth - plateWidth) / 2;
  // The list is centred on y = 190: 3 entries give listTop = 190 − 25 · 3 = 115, plates at
  // 115–163, 165–213 and 215–263.
  choice.listTop = kListCentreY - kChoicePitch / 2 * choice.count;
  for (int i = 1; i <= choice.count; ++i) {
    const int top = choice.listTop + kChoicePitch * (i - 1);
    choice.entry(i).rect = {choice.listLeft, top, choice.listLeft + plateWidth, top + kPlateHeight};
  }
}

int layoutNovelList(ChoiceState& choice, int cursorRow) {
  choice.kind = kChoiceNovelList;
  for (int i = 1; i <= choice.count; ++i, ++cursorRow) {
    ChoiceEntry& e = choice.entry(i);
    // Width is 12 pixels per byte: a 10-byte text on row 2 gives (100, 96, 220, 120).
    const int width = kHalfWidthPixels * static_cast<int>(e.text.size());
    e.rect = {kNovelLeft, kNovelTop + kNovelRowPitch * cursorRow, kNovelLeft + width,
              kNovelTop + kNovelRowHeight + kNovelRowPitch * cursorRow};
  }
  return cursorRow;
}

std::vector<MapArea> parseMapSection(std::string_view data, std::string_view name) {
  std::vector<MapArea> areas;
  int32_t pos = 0;
  const auto size = static_cast<int32_t>(data.size());
  while (pos < size) {  // the section's label line
    const Line line = lineAt(data, pos);
    pos = line.next;
    if (!line.text.empty() && line.text[0] == ':' && equalsFolded(line.text.substr(1), name)) break;
    // Reaching the end without the label returns no areas.
    if (pos >= size) return areas;
  }
  const Line countLine = lineAt(data, pos);
  const int count = std::clamp(script::parseDecimal(countLine.text), 0, kMaxChoices);
  pos = countLine.next;
  for (int i = 0; i < count && pos < size; ++i) {
    const Line line = lineAt(data, pos);
    pos = line.next;
    const std::vector<std::string_view> parts = script::splitCommas(line.text);
    std::array<int32_t, 4> v{};
    for (size_t k = 0; k < v.size(); ++k) {
      // parts[0] is the text, so the coordinates are fields 1–4.
      v[k] = std::clamp(script::decimalAt(parts, k + 1), -kMaxMapCoordinate, kMaxMapCoordinate);
    }
    MapArea area;
    area.text = truncateShiftJis(parts[0], kMapTextBytes);
    // "a,10,50,5,60" becomes left 5, top 50, right 10, bottom 60.
    area.rect = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    areas.push_back(std::move(area));
  }
  return areas;
}

void buildClickMap(ChoiceState& choice, const std::vector<MapArea>& areas, const script::ScriptState& state,
                   int32_t from, const ConditionTest& test, const StringSlots& slots) {
  choice.kind = kChoiceMap;
  choice.count = static_cast<int>(std::min<size_t>(areas.size(), kMaxChoices));
  int32_t pos = from, listEnd = 0;
  bool casesLeft = true;
  for (int i = 1; i <= choice.count; ++i) {
    ChoiceEntry& e = resetEntry(choice, i);
    e.text = areas[static_cast<size_t>(i - 1)].text;
    e.rect = areas[static_cast<size_t>(i - 1)].rect;
    // Once a case line is missing, none is sought for later areas. Those areas stay disabled with
    // target 0.
    const int32_t open = casesLeft ? nextCaseLine(state, pos, listEnd) : -1;
    casesLeft = open >= 0;
    e.enabled = casesLeft;
    if (!casesLeft) continue;
    const ScriptCase c = readScriptCase(state, open, test, slots);
    // Each area consumes one case line, and the next search starts after it.
    pos = e.target = c.target;
    if (!c.line.counts) e.enabled = false;
    if (!c.line.text.empty()) e.text = truncateShiftJis(c.line.text, kMapTextBytes);
  }
  // When no case was consumed, the "}" is sought from `from`.
  choice.choiceEnd = script::findLineStartingWith(state, pos, '}');
}

ChoiceRect labelRect(const ChoiceRect& area, int textWidth) {
  const int w = textWidth + kLabelPadding;
  // For area (100, 100, 300, 200) and a text 80 wide, w is 112, giving the label (144, 138, 256,
  // 162).
  const int left = area.left + (area.width() - w) / 2;
  const int top = area.top + (area.height() - kLabelHeight) / 2;
  return {left, top, left + w, top + kLabelHeight};
}

void shadeLabel(graphics::Surface& label) {
  const int w = label.width;
  for (int y = 0; y < label.height; ++y) {
    uint8_t* p = label.row(y);
    for (int c = 0; c < w; ++c, p += 3) {
      // Channels are scaled by (32 − c) / 32 and 8·c is added to the first byte. Column 0 is
      // unchanged, and column 15 is scaled by 17/32 with 120 added, meeting the middle columns.
      if (c < 16) {
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] * (32 - c) / 32);
        p[0] = static_cast<uint8_t>(p[0] + 8 * c);
      } else if (c < w - 16) {
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] / 2);
        p[0] |= 0x80;
      } else {
        // Mirrors the left edge: l = 0 scales by 16/32 and adds 120, and l = 15 scales by 31/32
        // and adds 0.
        const int l = c - (w - 16);
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] * (l + 16) / 32);
        p[0] = static_cast<uint8_t>(p[0] - 8 * l + 120);
      }
    }
  }
}

AreaStyle areaStyle(const ChoiceEntry& entry) {
  // An empty text shows a label.
  if (entry.text.empty()) return AreaStyle::Label;
  if (entry.text[0] == '*') return AreaStyle::Highlight;
  return entry.text[0] == '@' ? AreaStyle::Nothing : AreaStyle::Label;
}

int entryAt(const ChoiceState& choice, int x, int y) {
  switch (choice.kind) {
    case kChoiceList: {
      const int bottom = choice.listTop + kChoicePitch * choice.count;
      // The outer edges of the list are excluded.
      if (!(choice.listLeft < x && x < choice.listLeft + choice.plateWidth && choice.listTop < y && y < bottom)) {
        return 0;
      }
      const int offset = y - choice.listTop;
      // Offsets 48 and 49 within a 50-row band fall between plates. With listTop 115, y = 170 is
      // entry 2 and y = 164 is none.
      return offset % kChoicePitch < kPlateHeight ? offset / kChoicePitch + 1 : 0;
    }
    case kChoiceNovelList:
    case kChoiceMap:
      for (int i = 1; i <= choice.count; ++i) {
        const ChoiceEntry& e = choice.entry(i);
        // Disabled entries are skipped, and the lowest-numbered match wins where areas overlap.
        if (e.enabled && e.rect.strictlyContains(x, y)) return i;
      }
      return 0;
    // Tree and none kinds never hit.
    default: return 0;
  }
}

int32_t decideSwitch(const script::ScriptState& state, int32_t from, std::string_view name,
                     const ConditionTest& test) {
  const std::string_view script = scriptText(state);
  const bool named = !name.empty();
  // The end is fixed once from `from`; headers at or past it are not considered.
  const int32_t end = named ? script::findBlockEnd(state, from, name) : script::findLineStartingWith(state, from, '}');
  int32_t pos = from;
  for (;;) {
    const int32_t header = named ? script::findBlockStart(state, pos, name) : script::findLineStartingWith(state, pos, '{');
    if (header == script::kBlockNotFound || header >= end) return end;
    const Line line = lineAt(script, header);
    // Skips "{" or "{:" plus the name; min guards a header shorter than that.
    const std::string_view after = line.text.substr(std::min(line.text.size(), named ? 2 + name.size() : 1));
    // A bare header is taken unconditionally, so it acts as a default when reached.
    if (after.empty()) return line.next;
    if (after[0] == '(') {
      const size_t close = after.find(')');
      // A false condition, or one with no ")", moves on to the next header.
      if (close != std::string_view::npos && test(after.substr(0, close + 1))) return line.next;
    }
    pos = line.next;
  }
}

void recordDecision(DecisionRecord& record, int32_t& count, int index) {
  // A count outside the buffer records nothing, so a full record keeps its earlier decisions.
  if (count < 0 || count >= kDecisionRecordBytes) return;
  record.bytes[static_cast<size_t>(count)] = static_cast<uint8_t>(index);
  ++count;
}

int nextReplayedDecision(const DecisionRecord& record, int32_t count, int32_t& position) {
  // 0 can mean the end because recorded entries are 1-based.
  if (position < 0 || position >= count || position >= kDecisionRecordBytes) return 0;
  return record.bytes[static_cast<size_t>(position++)];
}

}  // namespace tavrin::text
