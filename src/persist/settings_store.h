#pragma once
// The per-user settings store: named text values grouped in sections, kept in one INI file.
// Section and value names compare without regard to case. Every write is immediate and atomic; a file
// that already holds the text is left as it is.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin::persist {

inline constexpr std::string_view kMainSection = "Software\\Korvadelle\\ZENFO";
inline constexpr std::string_view kClearCountSection = "Software\\Nachtvel\\tesk";

class SettingsStore {
 public:
  // Opens the store kept in `file` (read now; a missing file is an empty store). A file that exists but
  // cannot be read is never overwritten: writes then stay in memory and report false.
  explicit SettingsStore(std::filesystem::path file);


  const std::filesystem::path& path() const { return file_; }
  // Why the file could not be loaded ("PATH: REASON"), or "" when it loaded or does not exist.
  const std::string& loadError() const { return loadError_; }

  // From now on writes stay in memory (for a run whose settings folder cannot be written).
  void keepInMemory() { inMemoryOnly_ = true; }

  // Values are UTF-8 text.
  bool has(std::string_view section, std::string_view name) const;
  std::string readString(std::string_view section, std::string_view name, std::string_view fallback) const;
  // Decimal text; the fallback when the value is missing or not a number. A number is an optional '+' or
  // '-' and decimal digits, with blanks (space, tab) allowed around it, within the range of int32.
  int32_t readInt(std::string_view section, std::string_view name, int32_t fallback) const;

  // Writes the value and rewrites the file at once. False when the file cannot be written (the value is
  // still kept in memory for this run).
  bool writeString(std::string_view section, std::string_view name, std::string_view value);
  bool writeInt(std::string_view section, std::string_view name, int32_t value);
  // Several values of one section, the file rewritten once after all of them.
  using NamedInt = std::pair<std::string, int32_t>;
  bool writeInts(std::string_view section, std::span<const NamedInt> values);

  // The INI text for the current contents, and the reverse (parse replaces the contents): used for the file
  // and for tests. parse(serialize()) gives back every section, name and value byte for byte.
  std::string serialize() const;
  void parse(std::string_view text);

 private:
  struct Value {
    std::string name;  // as first written
    std::string text;
  };
  struct Section {
    std::string name;
    std::vector<Value> values;
    std::unordered_map<std::string, size_t> index;  // folded name -> position in values
  };
  Section* findSection(std::string_view name);
  const Section* findSection(std::string_view name) const;
  const Value* findValue(std::string_view section, std::string_view name) const;
  void put(std::string_view section, std::string_view name, std::string_view value);
  bool save() const;

  std::filesystem::path file_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> sectionIndex_;  // folded name -> position in sections_
  bool loadFailed_ = false;
  bool inMemoryOnly_ = false;
  std::string loadError_;
};

}  // namespace tavrin::persist
