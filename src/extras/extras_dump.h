#pragma once
// The extra screens' sections of the state dump: the end roll, the movie, the slot screen, the town map
// and its chart, the selection tree.
#include "base/json_writer.h"
#include "extras/map_screen.h"
#include "extras/movie_playback.h"
#include "extras/roll.h"
#include "extras/selection_tree.h"
#include "extras/slot_screen.h"

namespace tavrin::extras {

void dumpRoll(base::JsonWriter& json, const RollState& roll);              // "roll"
void dumpMovie(base::JsonWriter& json, const MovieState& movie);           // "movie"
void dumpSlotScreen(base::JsonWriter& json, const SlotScreen& screen);     // "slotScreen"
void dumpMap(base::JsonWriter& json, const MapState& map);                 // "map"
void dumpTree(base::JsonWriter& json, const TreeState& tree);              // "tree"

}  // namespace tavrin::extras
