#pragma once
// A running script made straight from plain (already decoded) text; '|' stands for the NUL line end.
#include <cstring>
#include <string>

#include "script/script_state.h"

namespace tavrin::fixtures {

inline script::ScriptState scriptOf(std::string text) {
  script::ScriptState state;
  for (char& c : text) {
    if (c == '|') c = '\0';
  }
  std::memcpy(state.scriptBuffer.data(), text.data(), text.size());
  state.scriptSize = static_cast<int32_t>(text.size());
  return state;
}

}  // namespace tavrin::fixtures
