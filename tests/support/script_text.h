#pragma once
// A running script made straight from plain (already decoded) text; '|' stands for the NUL line end.
#include <initializer_list>
#include <string>
#include <string_view>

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

// Data-script text: each line followed by the NUL that ends a line in the archives.
inline std::string nulLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view l : lines) {
    out += l;
    out += '\0';
  }
  return out;
}

}  // namespace tavrin::fixtures
