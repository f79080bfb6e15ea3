/*
 * Writes the picture's state into the JSON dump as three named objects. Scene picture names are
 * converted from Shift-JIS to UTF-8. The object section lists only the slots that are loaded, with
 * the size of each one's work surface. The animation section copies the run's fields. Each
 * function opens and closes its own keyed object, so the callers' writer must be inside an object.
 */
#include "graphics/graphics_dump.h"

#include "base/encoding.h"

namespace tavrin::graphics {

void dumpScene(base::JsonWriter& json, const SceneRecord& scene, int32_t filter) {
  json.key("scene").beginObject();
  json.key("background").value(text::sjisToUtf8(scene.backgroundName));
  json.key("char").value(text::sjisToUtf8(scene.charName));
  json.key("rightChar").value(text::sjisToUtf8(scene.rightCharName));
  // The filter number is written under the key "S023".
  json.key("S023").value(static_cast<int64_t>(filter));
  json.endObject();
}

void dumpObjects(base::JsonWriter& json, const ObjectSet& objects) {
  json.key("objects").beginObject();
  json.key("slots").beginArray();
  // Each entry carries its slot index, so the gaps left by unloaded slots can still be seen.
  for (int n = 0; n < kObjectSlots; ++n) {
    const ObjectSlot& slot = objects.slots[static_cast<size_t>(n)];
    if (!slot.loaded) continue;
    json.beginObject();
    json.key("slot").value(static_cast<int64_t>(n));
    // The work surface's size: the sheet's width and half its height, as loadObject makes it.
    json.key("width").value(static_cast<int64_t>(slot.work.width));
    json.key("height").value(static_cast<int64_t>(slot.work.height));
    json.endObject();
  }
  json.endArray();
  json.key("buffer").value(objects.bufferExists);
  json.endObject();
}

void dumpAnimation(base::JsonWriter& json, const AnimationRun& run) {
  json.key("animation").beginObject();
  json.key("played").value(run.played);
  // Written without conversion, unlike the scene's names.
  json.key("name").value(run.name);
  json.key("doubled").value(run.doubled);
  json.key("framesDrawn").beginArray();
  for (int frame : run.framesDrawn) json.value(static_cast<int64_t>(frame));
  json.endArray();
  json.key("skipped").value(run.skipped);
  json.key("durationMs").value(static_cast<int64_t>(run.durationMs));
  json.endObject();
}

}  // namespace tavrin::graphics
