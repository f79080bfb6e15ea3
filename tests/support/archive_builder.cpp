/*
 * Writes archive images and scratch files for tests. buildArchive sizes the table with
 * offsetFieldPos and fills each entry's name, offset and size with putInt32. It appends each
 * entry's data as it goes, so every offset points where that data lands. ScratchDir owns a
 * temporary directory that tests write into and that its destructor removes. fileText and filesIn
 * read results back.
 */
#include "support/archive_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace tavrin::fixtures {

using resources::Layout;

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

void putInt32(std::vector<uint8_t>& image, size_t pos, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  // Little-endian. at() throws std::out_of_range when the four bytes run past the image.
  for (size_t i = 0; i < 4; ++i) image.at(pos + i) = static_cast<uint8_t>(v >> (8 * i));
}

size_t offsetFieldPos(Layout layout, int32_t nameLength, int index) {
  const size_t width = layout == Layout::S ? resources::kLayoutSNameLength : static_cast<size_t>(nameLength);
  const size_t header = layout == Layout::S ? 4 : 8;
  // Each entry takes its name field plus 8 bytes of offset and size. The header is 4 bytes for S
  // and 8 for G, which also stores the name width. For G with width 32, entry 1's offset field is
  // at 8 + 40 + 32 = 80.
  return header + static_cast<size_t>(index) * (width + 8) + width;
}

std::vector<uint8_t> buildArchive(Layout layout, const std::vector<FixtureEntry>& entries, int32_t nameLength) {
  const int32_t width = layout == Layout::S ? resources::kLayoutSNameLength : nameLength;
  // The offset field of one past the last entry, minus its name field, is the table's end. With no
  // entries that is just the header.
  const size_t tableEnd = offsetFieldPos(layout, width, static_cast<int>(entries.size())) - width;
  std::vector<uint8_t> image(tableEnd, 0);
  putInt32(image, 0, static_cast<int32_t>(entries.size()));
  if (layout == Layout::G) putInt32(image, 4, width);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t field = offsetFieldPos(layout, width, static_cast<int>(i));
    const std::string& name = entries[i].name;
    // Shorter names leave the rest of the field zero. A name that fills the field gets no
    // terminator.
    std::copy_n(name.begin(), std::min(name.size(), static_cast<size_t>(width)), image.begin() + (field - width));
    // Data is appended as each entry is written, so the image's current size is this entry's
    // offset.
    putInt32(image, field, static_cast<int32_t>(image.size()));
    putInt32(image, field + 4, static_cast<int32_t>(entries[i].data.size()));
    image.insert(image.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return image;
}

ScratchDir::ScratchDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  // Up to 100 random names are tried. create_directory returns false when the name already exists.
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = base / ("tavrin-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) return;
  }
  throw std::runtime_error("cannot create a scratch directory under " + base.string());
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as "<missing>" instead of raising an error.
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

std::set<std::string> filesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace tavrin::fixtures
