/*
 * Turns save, global and recollection files into a tree of Field values (integers, booleans,
 * strings, index sets, objects and arrays), which is then written as JSON or compared field by
 * field. describeFile picks the describer by kind, and each root ends with a "problems" array
 * built from the file's rule check. TextReader shares that problems vector with the describer, so
 * text that is not Shift-JIS is reported next to rule faults. diffFields walks two trees side by
 * side, matching object members by name and array items by position. It yields added and removed
 * indices for Set fields and before/after JSON text for everything else.
 */
#include "app/save_inspect.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "base/json_writer.h"
#include "persist/global_data.h"
#include "base/encoding.h"

namespace tavrin::app {

using base::JsonWriter;

namespace {

using Type = Field::Type;

Field intField(std::string name, int64_t value) {
  Field f;
  f.type = Type::Int;
  f.name = std::move(name);
  f.number = value;
  return f;
}

Field boolField(std::string name, bool value) {
  Field f;
  f.type = Type::Bool;
  f.name = std::move(name);
  f.flag = value;
  return f;
}

// Sets only the type and name; callers fill in children, members or text.
Field container(Type type, std::string name) {
  Field f;
  f.type = type;
  f.name = std::move(name);
  return f;
}

// The indices of the set bits among the first `bits`.
Field setField(std::string name, std::span<const uint8_t> bytes, size_t bits) {
  Field f = container(Type::Set, std::move(name));
  for (size_t i = 0; i < bits; ++i) {
    if (persist::bitSet(bytes, i)) f.members.push_back(static_cast<int64_t>(i));
  }
  return f;
}

template <typename Range>
Field intArray(std::string name, const Range& values) {
  Field f = container(Type::Array, std::move(name));
  for (auto v : values) f.children.push_back(intField("", v));
  return f;
}

// Texts: Shift-JIS converted for display; a byte that is no Shift-JIS becomes U+FFFD and a problem.
class TextReader {
 public:
  explicit TextReader(std::vector<std::string>& problems) : problems_(problems) {}

  // path is the location quoted in the problem, such as "backlog[3]". A failed strict conversion
  // still gives readable text through the lossy converter.
  Field field(std::string name, std::string_view path, std::string_view sjis) {
    Field f = container(Type::String, std::move(name));
    if (auto utf8 = text::convert(sjis, text::CodePage::ShiftJis, text::CodePage::Utf8)) {
      f.text = *utf8;
    } else {
      f.text = text::sjisToUtf8(sjis);
      problems_.push_back(std::string(path) + ": not Shift-JIS");
    }
    return f;
  }

 private:
  std::vector<std::string>& problems_;
};

// For example, ("strings", 2) gives "strings[2]".
std::string indexed(std::string_view path, size_t i) { return std::string(path) + "[" + std::to_string(i) + "]"; }

// Builds one Int or Bool child for each record field, in the order written below, plus a
// "reserved" object.
Field describeState(const persist::SaveStateRecord& r) {
  Field s = container(Type::Object, "state");
  auto add = [&s](Field f) { s.children.push_back(std::move(f)); };
  add(intField("callDepth", r.callDepth));
  add(intArray("returnPos", r.returnPos));
  add(boolField("windowVisible", r.windowVisible));
  add(intField("waitTicks", r.waitTicks));
  add(intField("charDelay", r.charDelay));
  add(intField("clickWaitKind", r.clickWaitKind));
  add(intField("screenMode", r.screenMode));
  add(boolField("loadOnly", r.loadOnly));
  add(boolField("word16", r.word16));
  add(intField("cursorCol", r.cursorCol));
  add(intField("cursorRow", r.cursorRow));
  add(intField("largeText", r.largeText));
  add(intField("textColour", r.textColour));
  add(intField("logCount", r.logCount));
  add(intField("logPos", r.logPos));
  add(boolField("interpreterRunning", r.interpreterRunning));
  add(boolField("needLine", r.needLine));
  add(intField("lineStart", r.lineStart));
  add(intField("readPos", r.readPos));
  add(intField("scriptSize", r.scriptSize));
  add(intField("linePos", r.linePos));
  add(intField("novelMode", r.novelMode));
  add(boolField("pageEmpty", r.pageEmpty));
  Field reserved = container(Type::Object, "reserved");
  for (size_t w = 0; w < persist::kStateWords; ++w) {
    // Only reserved words that are nonzero are listed, keyed by their word index, so an all-zero
    // reserved area shows as an empty object.
    if (persist::isReservedStateWord(w) && r.reserved[w] != 0) reserved.children.push_back(intField(std::to_string(w), r.reserved[w]));
  }
  add(std::move(reserved));
  return s;
}

Field describeBacklog(const persist::SaveFile& file, TextReader& reader) {
  Field f = container(Type::Array, "backlog");
  // A negative logCount gives 0 lines and a larger one is capped at kBacklogLines, so the reads
  // stay inside the backlog buffer.
  const size_t lines = static_cast<size_t>(std::clamp<int32_t>(file.state.logCount, 0, persist::kBacklogLines));
  for (size_t i = 0; i < lines; ++i) {
    const char* start = file.backlog.data() + i * persist::kBacklogLineBytes;
    // strnlen stops at the line width, so a line without a terminating NUL ends at its slot
    // boundary instead of running into the next line.
    f.children.push_back(reader.field("", indexed("backlog", i), {start, strnlen(start, persist::kBacklogLineBytes)}));
  }
  return f;
}

Field describeNames(const persist::SaveNamesRecord& names, TextReader& reader) {
  Field f = container(Type::Object, "names");
  Field stack = container(Type::Array, "callStack");
  for (size_t k = 0; k < names.callStack.size(); ++k) {
    stack.children.push_back(reader.field("", indexed("names.callStack", k), names.callStack[k]));
  }
  f.children.push_back(std::move(stack));
  for (const persist::NameField& field : persist::nameFields()) {
    const std::string_view path = field.path;
    // The JSON key is the part after the first dot. If the path has no dot, npos + 1 wraps to 0
    // and the whole path is used.
    f.children.push_back(reader.field(std::string(path.substr(path.find('.') + 1)), path, names.*field.member));
  }
  return f;
}

// A row of the page: a NUL reads as a blank, trailing blanks are dropped.
std::string pageRow(const std::array<uint8_t, persist::kPageColumns>& row) {
  // For example, the row "AB\0\0C\0" becomes "AB  C". An all-NUL row gives npos from
  // find_last_not_of, and npos + 1 = 0 erases everything.
  std::string out(row.begin(), row.end());
  std::replace(out.begin(), out.end(), '\0', ' ');
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

Field describePage(const persist::SaveFile& file, TextReader& reader) {
  Field f = container(Type::Object, "page");
  Field chars = container(Type::Array, "chars");
  Field attrs = container(Type::Array, "attrs");
  // "chars" and "attrs" are filled row by row, so index r in one matches index r in the other.
  for (size_t r = 0; r < file.pageChars.size(); ++r) {
    chars.children.push_back(reader.field("", indexed("page.chars", r), pageRow(file.pageChars[r])));
    attrs.children.push_back(intArray("", file.pageAttrs[r]));
  }
  f.children.push_back(std::move(chars));
  f.children.push_back(std::move(attrs));
  return f;
}

Field problemsField(const std::vector<std::string>& problems) {
  Field f = container(Type::Array, "problems");
  for (const std::string& p : problems) {
    Field s = container(Type::String, "");
    s.text = p;
    f.children.push_back(std::move(s));
  }
  return f;
}

// The problems list starts with checkFile's result, which includes the script checks when game is
// given. The TextReader then appends each text field that is not Shift-JIS as it is read.
Field describeSave(std::span<const uint8_t> bytes, const persist::ScriptSizeLookup* game) {
  const persist::SaveParse parse = persist::parseSaveFile(bytes);
  const persist::SaveFile& s = parse.file;
  std::vector<std::string> problems = checkFile(SaveKind::Save, bytes, game);
  TextReader reader(problems);
  Field root;
  auto add = [&root](Field f) { root.children.push_back(std::move(f)); };
  add(reader.field("kind", "kind", "save"));
  add(intField("size", static_cast<int64_t>(bytes.size())));
  add(reader.field("description", "description", s.description));
  add(setField("F", s.f, 1024));
  add(intArray("workArea", s.decisions));
  add(intArray("V", s.v));
  add(intArray("S", s.s));
  add(setField("readMarks", s.readMarks, 81920));
  add(setField("T", s.t, 10000));
  add(describeState(s.state));
  add(describeBacklog(s, reader));
  // The line buffer is cut at its first NUL or at its full size, whichever comes first.
  add(reader.field("lineBuffer", "lineBuffer", {s.lineBuffer.data(), strnlen(s.lineBuffer.data(), s.lineBuffer.size())}));
  add(describeNames(s.names, reader));
  Field strings = container(Type::Array, "strings");
  for (size_t i = 0; i < s.strings.size(); ++i) strings.children.push_back(reader.field("", indexed("strings", i), s.strings[i]));
  add(std::move(strings));
  add(describePage(s, reader));
  add(problemsField(problems));
  return root;
}

Field describeGlobal(std::span<const uint8_t> bytes) {
  persist::GlobalState global;
  // Merged into a default-constructed GlobalState. The only problem reported is checkFile's size
  // test.
  persist::mergeGlobalFile(bytes, global);
  Field root;
  Field kind = container(Type::String, "kind");
  kind.text = "global";
  root.children.push_back(std::move(kind));
  root.children.push_back(intField("size", static_cast<int64_t>(bytes.size())));
  root.children.push_back(setField("E", global.e.bytes, 1024));
  root.children.push_back(setField("cgSeen", global.cgSeen.bytes, 2048));
  root.children.push_back(setField("sceneSeen", global.sceneSeen.bytes, 2048));
  root.children.push_back(setField("readMarks", global.readMarks.bytes, 81920));
  root.children.push_back(problemsField(checkFile(SaveKind::Global, bytes, nullptr)));
  return root;
}

Field describeRecollection(std::span<const uint8_t> bytes) {
  const persist::RecollectionParse parse = persist::parseRecollectionFile(bytes);
  std::vector<std::string> problems = parse.problems;
  TextReader reader(problems);
  Field root;
  root.children.push_back(reader.field("kind", "kind", "recollection"));
  root.children.push_back(intField("size", static_cast<int64_t>(bytes.size())));
  Field records = container(Type::Array, "records");
  Field names = container(Type::Array, "recordNames");
  for (size_t i = 0; i < parse.records.records.size(); ++i) {
    const auto& record = parse.records.records[i];
    // Each record is cut before its first zero: {5, 7, 0, 9} is shown as [5, 7], and a record with
    // no zero is shown whole.
    records.children.push_back(intArray("", std::span(record.begin(), std::find(record.begin(), record.end(), 0))));
    names.children.push_back(reader.field("", indexed("recordNames", i), parse.records.names[i]));
  }
  root.children.push_back(std::move(records));
  root.children.push_back(std::move(names));
  // The recollection rules already name a name that is not Shift-JIS; keep one line per fault.
  std::vector<std::string> unique;
  for (const std::string& p : problems) {
    // Duplicates are dropped while the first-seen order is kept.
    if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(p);
  }
  root.children.push_back(problemsField(unique));
  return root;
}

// named controls whether a key comes first: members of an Object are written with keys, items of
// an Array and the root without.
void writeField(JsonWriter& json, const Field& f, bool named) {
  if (named) json.key(f.name);
  switch (f.type) {
    case Type::Int: json.value(f.number); break;
    case Type::Bool: json.value(f.flag); break;
    case Type::String: json.value(f.text); break;
    case Type::Set:
      json.beginArray();
      for (int64_t m : f.members) json.value(m);
      json.endArray();
      break;
    case Type::Object:
    case Type::Array:
      f.type == Type::Object ? json.beginObject() : json.beginArray();
      for (const Field& c : f.children) writeField(json, c, f.type == Type::Object);
      f.type == Type::Object ? json.endObject() : json.endArray();
      break;
  }
}

// A missing field reads as "null", so a field present on only one side compares as null against
// its value. Trailing newlines are stripped so the text can be compared and embedded as is.
std::string leafJson(const Field* f) {
  if (!f) return "null";
  JsonWriter json;
  writeField(json, *f, false);
  std::string out = json.text();
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void diffSets(const std::string& path, const Field& a, const Field& b, std::vector<Difference>& out) {
  Difference d;
  d.path = path;
  d.isSet = true;
  // added holds the members only in b, removed those only in a. Both ranges must be sorted. For a
  // {1, 4} and b {4, 9}, added is [9] and removed is [1].
  std::set_difference(b.members.begin(), b.members.end(), a.members.begin(), a.members.end(), std::back_inserter(d.added));
  std::set_difference(a.members.begin(), a.members.end(), b.members.begin(), b.members.end(), std::back_inserter(d.removed));
  if (!d.added.empty() || !d.removed.empty()) out.push_back(std::move(d));
}

void diffAt(const std::string& path, const Field* a, const Field* b, std::vector<Difference>& out);

// Object members are matched by name, walking a's children and looking each one up in b. The
// root's "problems" member is skipped. Arrays are walked by position up to the longer length, and
// a missing item on either side is passed as null.
void diffChildren(const std::string& path, const Field& a, const Field& b, std::vector<Difference>& out) {
  if (a.type == Type::Object) {
    for (const Field& c : a.children) {
      if (path.empty() && c.name == "problems") continue;
      // At the root the path is the bare name, with no leading dot.
      diffAt(path.empty() ? c.name : path + "." + c.name, &c, b.child(c.name), out);
    }
    return;
  }
  const size_t n = std::max(a.children.size(), b.children.size());
  for (size_t i = 0; i < n; ++i) {
    diffAt(indexed(path, i), i < a.children.size() ? &a.children[i] : nullptr,
           i < b.children.size() ? &b.children[i] : nullptr, out);
  }
}

void diffAt(const std::string& path, const Field* a, const Field* b, std::vector<Difference>& out) {
  // Recurses only when both sides exist and share a type. Anything else, including a type
  // mismatch, is compared as whole JSON text. An Int of 3 against 5 at "state.callDepth" gives a =
  // "3" and b = "5".
  if (a && b && a->type == b->type) {
    if (a->type == Type::Set) return diffSets(path, *a, *b, out);
    if (a->type == Type::Object || a->type == Type::Array) return diffChildren(path, *a, *b, out);
  }
  const std::string left = leafJson(a), right = leafJson(b);
  if (left != right) out.push_back({path, false, left, right, {}, {}});
}

}  // namespace

// A linear search that returns the first child with that name, or nullptr.
const Field* Field::child(std::string_view key) const {
  for (const Field& c : children) {
    if (c.name == key) return &c;
  }
  return nullptr;
}

// Only '/' splits off the directory, and the base name is upper-cased before comparing. For
// example, "dir/Kaiso.dat" is a recollection file.
SaveKind kindOfFile(std::string_view fileName) {
  const size_t slash = fileName.find_last_of('/');
  const std::string base = text::foldUpper(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  if (base == "SAVE0.DAT") return SaveKind::Global;
  if (base == "KAISO.DAT") return SaveKind::Recollection;
  return SaveKind::Save;
}

// Matches exact lowercase words only, unlike kindOfFile's folded comparison, so "Save" is
// rejected.
std::optional<SaveKind> parseKind(std::string_view name) {
  if (name == "save") return SaveKind::Save;
  if (name == "global") return SaveKind::Global;
  if (name == "recollection") return SaveKind::Recollection;
  return std::nullopt;
}

const char* kindName(SaveKind kind) {
  // Any value other than Save or Global is named "recollection".
  return kind == SaveKind::Save ? "save" : kind == SaveKind::Global ? "global" : "recollection";
}

std::vector<std::string> checkFile(SaveKind kind, std::span<const uint8_t> bytes, const persist::ScriptSizeLookup* game) {
  if (kind == SaveKind::Recollection) return persist::parseRecollectionFile(bytes).problems;
  if (kind == SaveKind::Global) {
    // A global file is checked only for its exact size.
    if (bytes.size() == persist::kGlobalFileSize) return {};
    return {"size: " + std::to_string(bytes.size()) + ", not " + std::to_string(persist::kGlobalFileSize)};
  }
  persist::SaveParse parse = persist::parseSaveFile(bytes);
  // The game lookup adds its problems to the parser's list.
  if (game) persist::checkSaveAgainstGame(parse.file, *game, true, parse.problems);
  return parse.problems;
}

// Save breaks out of the switch so that the save path runs after it. A value not listed in the
// switch also reaches describeSave.
Field describeFile(SaveKind kind, std::span<const uint8_t> bytes, const persist::ScriptSizeLookup* game) {
  switch (kind) {
    case SaveKind::Global: return describeGlobal(bytes);
    case SaveKind::Recollection: return describeRecollection(bytes);
    case SaveKind::Save: break;
  }
  return describeSave(bytes, game);
}

std::string fieldJson(const Field& root) {
  JsonWriter json;
  writeField(json, root, false);
  return json.text();
}

std::vector<Difference> diffFields(const Field& a, const Field& b) {
  std::vector<Difference> out;
  // Starts with an empty path, so top-level names have no prefix and the root's problems list is
  // skipped.
  diffChildren("", a, b, out);
  return out;
}

std::vector<std::string> differenceLines(const std::vector<Difference>& differences) {
  std::vector<std::string> lines;
  for (const Difference& d : differences) {
    if (!d.isSet) {
      // a and b are the JSON texts from leafJson, so a missing side shows as null.
      lines.push_back(d.path + ": " + d.a + " -> " + d.b);
      continue;
    }
    // The std::set orders a set difference by index and expands it into one line per index. Path
    // "F" with added {9} and removed {1} gives "F: -1" and then "F: +9".
    std::set<std::pair<int64_t, bool>> changes;  // (index, added)
    for (int64_t i : d.added) changes.insert({i, true});
    for (int64_t i : d.removed) changes.insert({i, false});
    for (const auto& [index, added] : changes) lines.push_back(d.path + ": " + (added ? "+" : "-") + std::to_string(index));
  }
  return lines;
}

std::string differencesJson(const std::vector<Difference>& differences) {
  JsonWriter json;
  json.beginArray();
  for (const Difference& d : differences) {
    json.beginObject();
    json.key("path").value(d.path);
    if (d.isSet) {
      // Set entries always carry both arrays, even when one is empty.
      for (const auto& [key, list] : {std::pair{"added", &d.added}, {"removed", &d.removed}}) {
        json.key(key).beginArray();
        for (int64_t i : *list) json.value(i);
        json.endArray();
      }
    } else {
      // Written raw because a and b are already JSON text from leafJson.
      json.key("a").raw(d.a);
      json.key("b").raw(d.b);
    }
    json.endObject();
  }
  json.endArray();
  return json.text();
}

}  // namespace tavrin::app
