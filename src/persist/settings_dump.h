#pragma once
// The settings' section of the state dump.
#include <cstdint>
#include <span>

#include "base/json_writer.h"
#include "persist/settings_mirror.h"

namespace tavrin::persist {

// "settings": every key of the settings table under ZENFO as the engine holds it now; GV00–GV09 are the
// global values given.
void dumpSettings(base::JsonWriter& json, const SettingsMirror& m, int64_t onMemoryMode,
                  std::span<const int32_t> globalValues);

}  // namespace tavrin::persist
