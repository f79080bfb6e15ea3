/*
 * Splits the view data script into trimmed lines and walks them with one cursor. seekPage places
 * the cursor just past a ":name" header, and each readBlock call then consumes one block up to its
 * "}", so a page's blocks must be read in order. The free helpers split an entry's value into
 * fields, numbers and item CG names. buildCgList uses the reader to collect the gallery page's CG
 * names in script order and in upper case, and cgListIndex looks a name up in that list.
 */
#include "text/view_script.h"

#include "base/encoding.h"
#include "script/command_table.h"
#include "text/scrolling_screens.h"

namespace tavrin::text {
namespace {

// Strips spaces, tabs and carriage returns from both ends, and an empty or all-blank view gives an
// empty view. Once `first` is found, find_last_not_of also finds a character, so the length is at
// least 1.
std::string_view trimmed(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r";
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

ViewScriptReader::ViewScriptReader(std::string_view data) {
  for (std::string_view line : dataScriptLines(data)) lines_.push_back(trimmed(line));
}

bool ViewScriptReader::seekPage(std::string_view name) {
  const std::string_view page = trimmed(name);
  // The search restarts at the top on every call, so an earlier page can be sought again. When
  // nothing matches, next_ ends at lines_.size() and later readBlock calls return nothing.
  for (next_ = 0; next_ < lines_.size(); ++next_) {
    const std::string_view line = lines_[next_];
    // The size check makes ":VIEW_1" match "VIEW_1" but keeps ":VIEW_10" from matching it. The
    // comparison is exact and case-sensitive.
    if (line.size() == page.size() + 1 && line[0] == ':' && line.substr(1) == page) {
      ++next_;
      return true;
    }
  }
  return false;
}

std::vector<ViewEntry> ViewScriptReader::readBlock(size_t maxEntries) {
  std::vector<ViewEntry> entries;
  while (next_ < lines_.size()) {
    const std::string_view line = lines_[next_++];
    if (line == "}") break;
    // No opening "{" is required: a block is everything up to the next "}", and a "{" anywhere
    // inside it is passed over.
    if (line.empty() || line == "{" || entries.size() >= maxEntries) continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // A line without ':' becomes a key with an empty value. The key needs no trimming because
      // the constructor already trimmed the line.
      entries.push_back({line, {}});
    } else {
      entries.push_back({trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))});
    }
  }
  return entries;
}

// Always returns at least one field. An empty value gives one empty field, "a,,b" gives "a", ""
// and "b", and a trailing comma adds an empty last field.
std::vector<std::string_view> viewFields(std::string_view value) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = value.find(',', start);
    // For the last field `comma` is npos, so substr takes the rest of the value.
    fields.push_back(trimmed(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

int32_t viewNumber(const std::vector<std::string_view>& fields, size_t index) {
  return index < fields.size() ? script::parseDecimal(fields[index]) : 0;
}

// For example "07" gives 7 and "30" gives 30, while "31", "0", "7a" and "123" give 0.
int viewItemNumber(std::string_view key) {
  if (key.empty() || key.size() > 2) return 0;
  int n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= kViewItems ? n : 0;
}

std::vector<std::string_view> itemCgNames(std::string_view value) {
  std::vector<std::string_view> names;
  for (std::string_view field : viewFields(value)) {
    // Stopping at the first empty field means "A,,B" yields only "A", and a trailing comma ends
    // the list there too.
    if (field.empty() || names.size() == kMaxItemCgs) break;
    names.push_back(field);
  }
  return names;
}

std::vector<std::string> buildCgList(std::string_view data) {
  std::vector<std::string> list;
  ViewScriptReader reader(data);
  if (!reader.seekPage(kGalleryPage)) return list;
  int sets = 0;
  // The last "SET" in the header block wins, and other keys are ignored. Without a "SET", sets
  // stays 0 and no set block is read.
  for (const ViewEntry& e : reader.readBlock()) {
    if (e.key == "SET") sets = script::parseDecimal(e.value);
  }
  // A negative SET reads no sets, and a SET above kMaxViewSets reads only that many.
  for (int set = 0; set < std::min(sets, kMaxViewSets); ++set) {
    for (const ViewEntry& e : reader.readBlock(kMaxSetEntries)) {
      // Only keys that start with a digit give CG names. The kMaxSetEntries cap counts every kept
      // entry, these skipped ones included.
      if (e.key.empty() || e.key[0] < '0' || e.key[0] > '9') continue;
      for (std::string_view name : itemCgNames(e.value)) {
        // Ends the whole build, not only this set, once kMaxCgListNames names are held. Duplicates
        // are kept.
        if (list.size() == kMaxCgListNames) return list;
        list.push_back(foldUpper(name));
      }
    }
  }
  return list;
}

int cgListIndex(const std::vector<std::string>& cgList, std::string_view name) {
  // The name is folded the same way buildCgList folded the entries, and the first match is
  // returned, so a duplicated name gives its earliest position.
  const std::string folded = foldUpper(name);
  for (size_t i = 0; i < cgList.size(); ++i) {
    if (cgList[i] == folded) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tavrin::text
