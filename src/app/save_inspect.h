#pragma once
// What `tavrin save` shows of a save, global or recollection file: every field as a small tree (printed
// as JSON), the differences between two such trees, and the problems the load rules find. The parsing
// and the rules are the engine's own (persist/save_file.h, persist/global_data.h).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persist/save_file.h"

namespace tavrin::app {

enum class SaveKind { Save, Global, Recollection };

// By the file name: save0.dat global, kaiso.dat recollection, anything else a save.
SaveKind kindOfFile(std::string_view fileName);
std::optional<SaveKind> parseKind(std::string_view name);
const char* kindName(SaveKind kind);

struct Field {
  enum class Type { Object, Array, Int, Bool, String, Set };
  Type type = Type::Object;
  std::string name;  // inside an object
  int64_t number = 0;
  bool flag = false;
  std::string text;              // UTF-8
  std::vector<int64_t> members;  // a set of indices
  std::vector<Field> children;   // object members or array elements, in order

  const Field* child(std::string_view key) const;
};

// The file as a tree, ending in "problems" (the load rules, and texts that are not Shift-JIS).
Field describeFile(SaveKind kind, std::span<const uint8_t> bytes, const persist::ScriptSizeLookup* game = nullptr);
std::string fieldJson(const Field& root);

// The problems of a file as the load rules see them (no text-conversion notes), optionally against a game.
std::vector<std::string> checkFile(SaveKind kind, std::span<const uint8_t> bytes, const persist::ScriptSizeLookup* game);

struct Difference {
  std::string path;
  bool isSet = false;
  std::string a, b;                   // JSON values ("null" when one side lacks the element)
  std::vector<int64_t> added, removed;  // sets: in B not A, in A not B
};
// Every difference in field order; "problems" are not compared.
std::vector<Difference> diffFields(const Field& a, const Field& b);
// "PATH: A -> B", or "F: -12" and "F: +40" per index for sets (ascending, removals and additions merged).
std::vector<std::string> differenceLines(const std::vector<Difference>& differences);
std::string differencesJson(const std::vector<Difference>& differences);

}  // namespace tavrin::app
