#pragma once
// Builds resource archives: the table of named entries in either layout, followed by the entries'
// bytes in the order given.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/archive.h"

namespace tavrin::authoring {

struct ArchiveInput {
  std::string name;  // ASCII or UTF-8; stored as Shift-JIS
  std::vector<uint8_t> bytes;
};

struct ArchiveImage {
  std::vector<uint8_t> bytes;
  int32_t nameLength = 0;  // the width of the name fields used
  std::string error;       // empty on success; otherwise names the entry at fault
  bool ok() const { return error.empty(); }
};

// Layout S always has 16-byte name fields (`nameLength` must be absent or 16). Layout G uses
// `nameLength` when given, else the smallest width that holds the longest name and its NUL, at least 16.
// Names must convert to Shift-JIS, fit their field with the NUL, and differ blind to the case of a–z
// (a later duplicate could never be found).
ArchiveImage buildArchiveImage(std::span<const ArchiveInput> entries, resources::Layout layout,
                               std::optional<int32_t> nameLength = std::nullopt);

// Builds the image and writes it to `path` through a temporary file renamed over the old one.
// Returns an empty string on success, otherwise "PATH: REASON".
std::string writeArchive(const std::filesystem::path& path, std::span<const ArchiveInput> entries,
                         resources::Layout layout, std::optional<int32_t> nameLength = std::nullopt);

}  // namespace tavrin::authoring
