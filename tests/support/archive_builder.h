#pragma once
// Writes archive images for tests byte by byte, independently of the engine's own writer, so tests can
// also make the damaged tables and odd names that the writer refuses to produce.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "resources/archive.h"

namespace tavrin::fixtures {

struct FixtureEntry {
  std::string name;  // stored bytes as they are (Shift-JIS), not checked
  std::vector<uint8_t> data;
};

std::vector<uint8_t> bytesOf(std::string_view text);

// A table followed by the entries' data in order. Layout S ignores `nameLength` (always 16); a name longer
// than its field is cut to the field.
std::vector<uint8_t> buildArchive(resources::Layout layout, const std::vector<FixtureEntry>& entries,
                                  int32_t nameLength = resources::kLayoutSNameLength);

// Position of entry `index`'s offset field in the table; its size field follows 4 bytes later.
size_t offsetFieldPos(resources::Layout layout, int32_t nameLength, int index);
void putInt32(std::vector<uint8_t>& image, size_t pos, int32_t value);

// A fresh directory under the system's temporary directory, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to path()/name and returns the full path.
  std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

// A file's bytes as text, or "<missing>"; the names in a directory.
std::string fileText(const std::filesystem::path& path);
std::set<std::string> filesIn(const std::filesystem::path& dir);

}  // namespace tavrin::fixtures
