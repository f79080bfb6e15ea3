/*
 * Builds a resource archive in memory and writes it. Names are first converted to their stored
 * Shift-JIS form and checked for duplicates that differ only in case. Then the name field width is
 * settled for the layout, and the total size is checked against the signed 32-bit offsets. Only
 * then is the zero-filled image laid out. Each step puts its first fault in the image's error text
 * and ends the chain, so `bytes` stays empty after any failure.
 */
#include "authoring/archive_writer.h"

#include <algorithm>
#include <limits>
#include <set>

#include "persist/atomic_file.h"
#include "base/encoding.h"

namespace tavrin::authoring {
namespace {

using resources::Layout;

constexpr uint64_t kMaxArchiveBytes = std::numeric_limits<int32_t>::max();  // offsets are signed 32-bit

// Writes value little-endian at pos; the caller has already sized `out` to hold all four bytes.
void putInt32(std::vector<uint8_t>& out, uint64_t pos, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[pos + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The stored (Shift-JIS) form of a name, or an error naming it.
std::optional<std::string> storedName(const std::string& name, std::string& error) {
  if (name.empty()) {
    error = "an entry name is empty";
    return std::nullopt;
  }
  if (name.find('\0') != std::string::npos) {
    error = "entry name '" + name + "' contains a NUL byte";
    return std::nullopt;
  }
  // Pure ASCII names are stored unchanged; only names with a byte of 0x80 or above go through the
  // conversion.
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  std::optional<std::string> sjis = ascii ? std::optional<std::string>(name) : text::utf8ToSjis(name);
  if (!sjis) error = "entry name '" + name + "' has no Shift-JIS form";
  return sjis;
}

// Converts every name and refuses a name that a lookup could never reach.
std::optional<std::vector<std::string>> storedNames(std::span<const ArchiveInput> entries, std::string& error) {
  std::vector<std::string> names;
  std::set<std::string> folded;
  for (const ArchiveInput& entry : entries) {
    std::optional<std::string> name = storedName(entry.name, error);
    if (!name) return std::nullopt;
    // The folded form is the set key, so 'Intro.s' after 'INTRO.S' is refused, while the message
    // shows the name as it was given.
    if (!folded.insert(text::foldUpper(*name)).second) {
      error = "entry name '" + entry.name + "' is given twice (names compare blind to the case of a-z)";
      return std::nullopt;
    }
    names.push_back(std::move(*name));
  }
  return names;
}

// The name field width, or an error when a name does not fit it with its NUL.
std::optional<int32_t> fieldWidth(const std::vector<std::string>& names, std::span<const ArchiveInput> entries,
                                  Layout layout, std::optional<int32_t> requested, std::string& error) {
  if (layout == Layout::S && requested && *requested != resources::kLayoutSNameLength) {
    error = "layout S has 16-byte name fields; a name length of " + std::to_string(*requested) + " is not possible";
    return std::nullopt;
  }
  size_t longest = 0;
  for (const std::string& name : names) longest = std::max(longest, name.size());
  // The longest name plus its NUL, never under 16: a longest name of 20 bytes gives 21, and one of
  // 5 bytes gives 16.
  const int32_t automatic = static_cast<int32_t>(std::max<size_t>(longest + 1, resources::kLayoutSNameLength));
  const int32_t width = layout == Layout::S ? resources::kLayoutSNameLength : requested.value_or(automatic);
  // Only a requested width can fall below 1, since layout S and the automatic width are at least
  // 16.
  if (width < 1) {
    error = "name length " + std::to_string(width) + " is not positive";
    return std::nullopt;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    // A name needs one byte beyond its length for the NUL, so a 16-byte field holds at most 15
    // bytes.
    if (names[i].size() + 1 > static_cast<size_t>(width)) {
      error = "entry name '" + entries[i].name + "' is " + std::to_string(names[i].size()) +
              " bytes; a name field of " + std::to_string(width) + " bytes holds at most " +
              std::to_string(width - 1);
      return std::nullopt;
    }
  }
  return width;
}

std::vector<uint8_t> layOut(const std::vector<std::string>& names, std::span<const ArchiveInput> entries,
                            Layout layout, int32_t width, uint64_t tableEnd, uint64_t total) {
  // Zero filling supplies the NUL and padding after each name, as well as the unused header bytes.
  std::vector<uint8_t> out(static_cast<size_t>(total), 0);
  putInt32(out, 0, static_cast<int32_t>(entries.size()));
  // Layout S stores only the count, while layout G also stores its field width, hence the 4- or
  // 8-byte header.
  if (layout == Layout::G) putInt32(out, 4, width);
  uint64_t record = layout == Layout::S ? 4 : 8;
  uint64_t data = tableEnd;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::copy(names[i].begin(), names[i].end(), out.begin() + static_cast<std::ptrdiff_t>(record));
    // Each record is the name field followed by the entry's offset and size, width + 8 bytes in
    // all.
    putInt32(out, record + width, static_cast<int32_t>(data));
    putInt32(out, record + width + 4, static_cast<int32_t>(entries[i].bytes.size()));
    // Entry bytes follow one another from the end of the table, in the order given.
    std::copy(entries[i].bytes.begin(), entries[i].bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(data));
    record += static_cast<uint64_t>(width) + 8;
    data += entries[i].bytes.size();
  }
  return out;
}

}  // namespace

ArchiveImage buildArchiveImage(std::span<const ArchiveInput> entries, Layout layout,
                               std::optional<int32_t> nameLength) {
  ArchiveImage image;
  std::optional<std::vector<std::string>> names = storedNames(entries, image.error);
  if (!names) return image;
  std::optional<int32_t> width = fieldWidth(*names, entries, layout, nameLength, image.error);
  if (!width) return image;
  // The header plus one record per entry: layout G with two entries and width 16 gives 8 + 2 x 24
  // = 56, where the first entry's bytes start.
  const uint64_t tableEnd = (layout == Layout::S ? 4 : 8) + entries.size() * (static_cast<uint64_t>(*width) + 8);
  uint64_t total = tableEnd;
  for (const ArchiveInput& entry : entries) total += entry.bytes.size();
  // Checked before layOut, so every int32 cast of an offset or size there is in range.
  if (total > kMaxArchiveBytes) {
    image.error = "the archive would be " + std::to_string(total) + " bytes; offsets reach only " +
                  std::to_string(kMaxArchiveBytes);
    return image;
  }
  image.nameLength = *width;
  image.bytes = layOut(*names, entries, layout, *width, tableEnd, total);
  return image;
}

std::string writeArchive(const std::filesystem::path& path, std::span<const ArchiveInput> entries, Layout layout,
                         std::optional<int32_t> nameLength) {
  ArchiveImage image = buildArchiveImage(entries, layout, nameLength);
  if (!image.ok()) return image.error;
  std::string error;
  // The write happens only when the image was built without error; the write's own failure text is
  // returned unchanged.
  return persist::writeFileAtomic(path, image.bytes, &error) ? std::string() : error;
}

}  // namespace tavrin::authoring
