/*
 * Writes the state of the end roll, the movie, the slot screen, the map and the tree as named
 * sub-objects of a JSON dump. Each function writes its own key and closes what it opens, so it
 * must be called while an object is open in the writer. Text fields go through text::sjisToUtf8,
 * because the writer passes bytes through and expects UTF-8.
 */
#include "extras/extras_dump.h"

#include "base/encoding.h"

namespace tavrin::extras {

// The end roll: while it runs, or as the last one left it.
void dumpRoll(base::JsonWriter& json, const RollState& roll) {
  // The roll object is written whether or not a roll is running; active and paused give its
  // status.
  json.key("roll").beginObject();
  json.key("active").value(roll.active);
  json.key("file").value(text::sjisToUtf8(roll.file));
  json.key("textRect").beginArray();
  // Wrapping each number in int64_t{} picks the int64_t overload of value; a plain int would be
  // ambiguous between it and the bool one.
  for (int v : {roll.textRect.x1, roll.textRect.y1, roll.textRect.x2, roll.textRect.y2}) json.value(int64_t{v});
  json.endArray();
  json.key("align").value(int64_t{roll.layout.align});
  json.key("centreVertically").value(roll.layout.centreVertically);
  json.key("paused").value(roll.paused);
  json.endObject();
}

void dumpMovie(base::JsonWriter& json, const MovieState& movie) {
  json.key("movie").beginObject();
  json.key("playing").value(movie.playing);
  json.key("file").value(text::sjisToUtf8(movie.file));
  json.key("framesShown").value(int64_t{movie.framesShown});
  json.key("lastEnd").value(movieEndName(movie.lastEnd));
  json.endObject();
}

void dumpSlotScreen(base::JsonWriter& json, const SlotScreen& screen) {
  const SlotScreenState& st = screen.state();
  json.key("slotScreen").beginObject();
  json.key("open").value(st.open);
  json.key("mode").value(int64_t{st.mode});
  json.key("page").value(int64_t{st.page});
  json.key("hover").value(int64_t{st.hover});
  json.key("copyMode").value(st.copyMode);
  json.key("dragging").value(st.dragging);
  json.key("slots").beginArray();
  // One object per slot entry, in the order entries() gives them.
  for (const SlotEntry& entry : screen.entries()) {
    json.beginObject();
    json.key("slot").value(int64_t{entry.slot});
    json.key("used").value(entry.used);
    json.key("text").value(text::sjisToUtf8(entry.text));
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

void dumpMap(base::JsonWriter& json, const MapState& map) {
  json.key("map").beginObject();
  json.key("open").value(map.open);
  json.key("chart").value(map.chart);
  json.key("chartButton").value(map.chartButton);
  json.key("cards").beginArray();
  for (int32_t card : map.cards) json.value(int64_t{card});
  json.endArray();
  json.key("hover").value(int64_t{map.hover});
  json.key("scroll").value(int64_t{map.scroll});
  json.key("dragging").value(map.draggingThumb);
  json.endObject();
}

void dumpTree(base::JsonWriter& json, const TreeState& tree) {
  json.key("tree").beginObject();
  json.key("open").value(tree.open);
  json.key("tree").value(int64_t{tree.tree});
  json.key("column").value(int64_t{tree.column});
  json.key("columns").beginArray();
  // Only the first columnsDrawn columns are written, each as a nested array of its slot entries.
  for (int c = 0; c < tree.columnsDrawn; ++c) {
    json.beginArray();
    for (int entry : tree.slots[static_cast<size_t>(c)]) json.value(int64_t{entry});
    json.endArray();
  }
  json.endArray();
  json.key("hoveredTarget").value(text::sjisToUtf8(tree.hoveredTarget));
  json.endObject();
}

}  // namespace tavrin::extras
