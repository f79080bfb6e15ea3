#pragma once
// Choices: the list of `select`, the areas of `clickmap` and the decisions of `switch`, read from the
// case lines ("{" … up to the "}" line) that follow the command; hover hit-testing, click-map labels and
// the record of the player's decisions. Nothing here draws on the screen or plays a sound: the shell
// does that with the state built here.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/surface.h"
#include "script/script_state.h"

namespace tavrin::text {

enum ChoiceKind : int { kChoiceNone = 0, kChoiceList = 1, kChoiceNovelList = 2, kChoiceMap = 4, kChoiceTree = 6 };

inline constexpr int kMaxChoices = 32;
inline constexpr size_t kListTextBytes = 63;  // a longer case text drops the case
inline constexpr size_t kMapTextBytes = 64;   // a longer area text is cut
// Window layout: each entry's band is 50 rows, of which the plate covers the first 48.
inline constexpr int kChoicePitch = 50;
inline constexpr int kPlateHeight = 48;
inline constexpr int kListCentreY = 190;
// Novel layout: an entry's rectangle, from the text cursor's row.
inline constexpr int kNovelLeft = 100;
inline constexpr int kNovelTop = 32;
inline constexpr int kNovelRowPitch = 32;
inline constexpr int kNovelRowHeight = 24;
inline constexpr int kHalfWidthPixels = 12;
// Click-map labels.
inline constexpr int kLabelHeight = 24;
inline constexpr int kLabelFontHeight = 16;
inline constexpr int kLabelPadding = 32;  // 16 columns of fade on either side of the text
inline constexpr int kLabelTextX = 16;
inline constexpr int kLabelTextY = 4;

struct ChoiceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  // The outer edges themselves are outside.
  bool strictlyContains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};

struct ChoiceEntry {
  std::string text;    // Shift-JIS
  int32_t target = 0;  // script position to continue at
  ChoiceRect rect;
  ChoiceRect label;    // click maps: where the label is drawn (24 rows)
  bool enabled = true;
};

struct ChoiceState {
  int kind = kChoiceNone;
  int count = 0;
  std::array<ChoiceEntry, kMaxChoices> entries{};  // entry i (1-based) is entries[i − 1]
  int hovered = 0;  // 0 none; −1 forces the first redraw
  int listLeft = 0, listTop = 0, plateWidth = 0;
  int32_t choiceEnd = 0;  // the closing "}" line

  ChoiceEntry& entry(int i) { return entries[static_cast<size_t>(i - 1)]; }
  const ChoiceEntry& entry(int i) const { return entries[static_cast<size_t>(i - 1)]; }
};

// Evaluates a condition written "(" … ")".
using ConditionTest = std::function<bool(std::string_view condition)>;
using StringSlots = std::array<std::string, 10>;

// A case line after its "{": "(" condition ")" text, "$" digit (a string slot; any other byte is slot 0),
// or text. `counts` is false when the condition is false or has no ")".
struct CaseLine {
  bool counts = true;
  bool hasCondition = false;
  std::string text;
};
CaseLine readCaseLine(std::string_view afterBrace, const ConditionTest& test, const StringSlots& slots);

// `select`: the cases after `from` (the line after the command) in `state`'s running script, at most
// 32 case lines; false conditions and texts over 63 bytes drop their case. Sets kind (list), count,
// entries' text and target, and choiceEnd; geometry is laid out separately.
void buildChoiceList(ChoiceState& choice, const script::ScriptState& state, int32_t from, const ConditionTest& test,
                     const StringSlots& slots);
// Window layout: listLeft, listTop and plateWidth from the plate's width, and every entry's plate.
void layoutWindowList(ChoiceState& choice, int plateWidth);
// Novel layout: rectangles from the text cursor's row, one row per entry; returns the row after them.
int layoutNovelList(ChoiceState& choice, int cursorRow);

// A click-map area as the "map" data script gives it.
struct MapArea {
  std::string text;
  ChoiceRect rect;  // corners ordered
};
// The section ":" name of a "map" data script (NUL-ended lines): a line with the number of areas, then
// one line per area "text,x1,y1,x2,y2". Empty when there is no such section. At most 32 areas.
std::vector<MapArea> parseMapSection(std::string_view data, std::string_view name);
// `clickmap`: the areas, then the case lines after `from`, one per area in order — a false condition
// disables it, a non-empty text replaces its text. An area without a case line has nowhere to go and
// stays disabled. Sets kind (map), count, entries and choiceEnd; labels are laid out separately.
void buildClickMap(ChoiceState& choice, const std::vector<MapArea>& areas, const script::ScriptState& state,
                   int32_t from, const ConditionTest& test, const StringSlots& slots);
// The label rectangle of an area whose text is `textWidth` pixels wide at font height 16.
ChoiceRect labelRect(const ChoiceRect& area, int textWidth);
// Shades a label picture (its width w, 24 rows) column by column: a dark blue band fading out over
// 16 columns at either end.
void shadeLabel(graphics::Surface& label);
// What an area shows under the pointer, by the first byte of its text.
enum class AreaStyle { Highlight, Nothing, Label };
AreaStyle areaStyle(const ChoiceEntry& entry);

// The entry under the pointer, 0 for none. Lists: the window layout's band (strict at the outer edges
// of the list; the two rows between plates are no entry), the novel layout's rectangles; click maps:
// the first enabled area that strictly contains the point.
int entryAt(const ChoiceState& choice, int x, int y);

// `switch`: the position reading continues at. With a name the cases are the "{:" name lines up to
// "}:" name; without one, the "{" lines up to the next "}" line. A header followed by "(" is taken when
// its condition holds, one with nothing after the name is taken at once, one with other text belongs to
// another switch. The line after the taken header, or the end line when none is taken.
int32_t decideSwitch(const script::ScriptState& state, int32_t from, std::string_view name,
                     const ConditionTest& test);

// The player's decisions, recorded while S151 = 1 and replayed while S151 = 2: one byte per decision
// (the chosen entry, 1-based), S152 of them recorded, S153 the next one replayed.
inline constexpr int kDecisionRecordBytes = 1024;
struct DecisionRecord {
  std::array<uint8_t, kDecisionRecordBytes> bytes{};
};
enum DecisionMode : int { kDecisionsOff = 0, kDecisionsRecording = 1, kDecisionsReplaying = 2 };
// Appends `index` at position `count` (S152) and advances it; a full record keeps its decisions.
void recordDecision(DecisionRecord& record, int32_t& count, int index);
// The decision at `position` (S153) when one is left before `count` (S152), advancing the position;
// 0 when the replay has run out.
int nextReplayedDecision(const DecisionRecord& record, int32_t count, int32_t& position);

}  // namespace tavrin::text
