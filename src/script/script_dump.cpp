/*
 * Writes the script's part of the state dump through a JsonWriter. dumpVariables emits each number
 * bank cell by cell, the flag banks as lists of set indices, and the string slots. dumpScript
 * emits the reader's position and the live call frames. Every Shift-JIS name or string is
 * converted to UTF-8 first.
 */
#include "script/script_dump.h"

#include "base/encoding.h"

namespace tavrin::script {
namespace {

void dumpBank(base::JsonWriter& json, const char* name, const VariableTable& vars, int first, int count) {
  json.key(name).beginArray();
  // Cells `first` to `first` + `count` − 1 of the shared cells array, widened to int64.
  for (int i = 0; i < count; ++i) json.value(static_cast<int64_t>(vars.cells[static_cast<size_t>(first + i)]));
  json.endArray();
}

}  // namespace

void dumpVariables(base::JsonWriter& json, const VariableTable& vars, const persist::GlobalFlags& e) {
  dumpBank(json, "V", vars, kBankV, 1000);
  dumpBank(json, "P", vars, kBankP, 1000);
  dumpBank(json, "S", vars, kBankS, 1000);
  dumpBank(json, "G", vars, kBankG, 10);
  dumpFlags(json, "E", e);
  dumpFlags(json, "F", vars.f);
  dumpFlags(json, "T", vars.t);
  json.key("strings").beginArray();
  for (const std::string& slot : vars.strings) json.value(text::sjisToUtf8(slot));
  json.endArray();
}

void dumpScript(base::JsonWriter& json, const ScriptState& s) {
  json.key("script").beginObject();
  json.key("current").value(text::sjisToUtf8(s.currentScriptName));
  json.key("loaded").value(text::sjisToUtf8(s.loadedScriptName));
  json.key("readPos").value(static_cast<int64_t>(s.readPos));
  json.key("lineStart").value(static_cast<int64_t>(s.lineStart));
  json.key("scriptSize").value(static_cast<int64_t>(s.scriptSize));
  json.key("needLine").value(s.needLine);
  json.key("callDepth").value(static_cast<int64_t>(s.callDepth));
  json.key("callStack").beginArray();
  // Bounded by the array as well as by callDepth, so an out-of-range depth never reads past the
  // nine frames.
  for (int i = 0; i < s.callDepth && i < kCallStackFrames; ++i) {
    const CallFrame& frame = s.callStack[static_cast<size_t>(i)];
    json.beginObject();
    json.key("name").value(text::sjisToUtf8(frame.name));
    json.key("returnPos").value(static_cast<int64_t>(frame.returnPos));
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

}  // namespace tavrin::script
