/*
 * Writes the text side of the state dump as JSON, one function per section. Each function writes
 * its own key and closes every object or array it opens, so the functions can follow one another
 * inside an enclosing object. Strings go through the encoding helpers to UTF-8, and integer fields
 * are widened to int64_t for the writer.
 */
#include "text/text_dump.h"

#include "base/encoding.h"
#include "text/text_page.h"

namespace tavrin::text {

void dumpTextPage(base::JsonWriter& json, const TextState& t) {
  json.key("text").beginObject();
  json.key("page").beginArray();
  // pageRows drops trailing blanks and every row after the last one that holds a character, so an
  // empty page gives an empty array.
  for (const std::string& row : pageRows(t.page)) json.value(sjisToUtf8(row));
  json.endArray();
  json.key("cursorRow").value(static_cast<int64_t>(t.page.cursorRow));
  json.key("cursorCol").value(static_cast<int64_t>(t.page.cursorCol));
  json.key("pageCharCount").value(static_cast<int64_t>(t.page.pageCharCount));
  json.key("windowVisible").value(t.windowVisible);
  json.key("windowY").value(static_cast<int64_t>(t.windowY));
  json.key("largeText").value(t.largeText);
  json.key("textColour").value(static_cast<int64_t>(t.textColour));
  json.key("charDelay").value(static_cast<int64_t>(t.charDelay));
  json.key("currentVoice").value(sjisToUtf8(t.currentVoice));
  json.endObject();
}

void dumpChoice(base::JsonWriter& json, const ChoiceState& c) {
  json.key("choice").beginObject();
  json.key("kind").value(static_cast<int64_t>(c.kind));
  json.key("count").value(static_cast<int64_t>(c.count));
  json.key("hovered").value(static_cast<int64_t>(c.hovered));
  json.key("texts").beginArray();
  // Choice entries are numbered from 1 to count inclusive; a count of 0 writes an empty array.
  for (int i = 1; i <= c.count; ++i) json.value(sjisToUtf8(c.entry(i).text));
  json.endArray();
  json.endObject();
}

// The completed log lines; a voice marker reads "@NAME".
void dumpLog(base::JsonWriter& json, const MessageLog& log) {
  json.key("backlog").beginArray();
  // Log lines are indexed from 0 up to logCount − 1.
  for (int i = 0; i < log.logCount; ++i) json.value(sjisToUtf8(log.line(i)));
  json.endArray();
}

void dumpConfirmBand(base::JsonWriter& json, const ConfirmBand& band) {
  json.key("confirm").beginObject();
  json.key("open").value(band.open);
  json.key("action").value(static_cast<int64_t>(band.action));
  json.key("question").value(gbkToUtf8(band.question));
  json.key("yes").value(band.yes);
  json.endObject();
}

void dumpBacklogPage(base::JsonWriter& json, const BacklogPage& page, const MessageLog& log) {
  json.key("backlogPage").beginObject();
  json.key("open").value(page.logOpen);
  json.key("scroll").value(int64_t{page.logScroll});
  json.key("hoverRow").value(int64_t{page.hoverRow});
  json.key("dragMode").value(int64_t{page.dragMode});
  json.key("rows").beginArray();
  // Only the rows visible at the page's current scroll are written, as visibleRows returns them
  // for this log.
  for (const std::string& row : page.visibleRows(log)) json.value(sjisToUtf8(row));
  json.endArray();
  json.endObject();
}

void dumpQuickButtons(base::JsonWriter& json, const script::VariableTable& vars, const QuickButtons& buttons) {
  json.key("quickButtons").beginObject();
  json.key("states").beginArray();
  // Slot s reads variable kQuickFirstStateVariable + s, so slot 1 is the variable just after that
  // base.
  for (int s = 1; s <= kQuickSlots; ++s) json.value(int64_t{vars.s(kQuickFirstStateVariable + s)});
  json.endArray();
  json.key("hover").value(int64_t{buttons.hover});
  json.endObject();
}

void dumpDayTable(base::JsonWriter& json, const DayTable& table) {
  json.key("dayTable").beginArray();
  // Each day row becomes a nested array of its card numbers, so the section is an array of arrays.
  for (const DayRow& row : table) {
    json.beginArray();
    for (int32_t card : row) json.value(int64_t{card});
    json.endArray();
  }
  json.endArray();
}

}  // namespace tavrin::text
