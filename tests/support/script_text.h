#pragma once
// A running script made straight from plain (already decoded) text; '|' stands for the NUL line end.
#include <string>

#include "script/script_store.h"

namespace tavrin::fixtures {

inline script::ScriptState scriptOf(std::string text) {
  script::ScriptState state;
  for (char& c : text) {
    if (c == '|') c = '\0';
  }
  script::setScriptBytes(state, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return state;
}

}  // namespace tavrin::fixtures
