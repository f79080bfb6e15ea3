#pragma once
// The picture's sections of the state dump: the scene, the objects, the last animation.
#include <cstdint>

#include "base/json_writer.h"
#include "graphics/animation.h"
#include "graphics/objects.h"
#include "graphics/scene.h"

namespace tavrin::graphics {

// "scene": its pictures by name and the filter number (S023).
void dumpScene(base::JsonWriter& json, const SceneRecord& scene, int32_t filter);
void dumpObjects(base::JsonWriter& json, const ObjectSet& objects);      // "objects"
void dumpAnimation(base::JsonWriter& json, const AnimationRun& run);      // "animation"

}  // namespace tavrin::graphics
