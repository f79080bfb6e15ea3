#pragma once
// The script's sections of the state dump: the variable banks and flags, the reader's place and calls.
#include "base/json_writer.h"
#include "persist/global_state.h"
#include "script/script_state.h"
#include "script/variables.h"

namespace tavrin::script {

// "V", "P", "S", "G" (every cell), "E", "F", "T" (the numbers of the flags set) and "strings".
void dumpVariables(base::JsonWriter& json, const VariableTable& vars, const persist::GlobalFlags& e);
// `name`: the numbers of the flags set.
template <int Bits>
void dumpFlags(base::JsonWriter& json, const char* name, const BitArray<Bits>& bits) {
  json.key(name).beginArray();
  for (int i = 0; i < Bits; ++i) {
    if (bits.get(i)) json.value(static_cast<int64_t>(i));
  }
  json.endArray();
}
// "script": the scripts loaded, the reading position and the call stack.
void dumpScript(base::JsonWriter& json, const ScriptState& s);

}  // namespace tavrin::script
