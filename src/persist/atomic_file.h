#pragma once
// Whole-file reads and crash-safe writes for the engine and the tools, through the file layer: a read
// accepts only a regular file and never blocks; a write goes to a unique temporary file beside the
// target, is checked and flushed, and is renamed over the old file, so a crash never leaves half a file
// and a planted link never redirects it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::persist {

// The file's bytes; nullopt when it cannot be read, is not a regular file or is larger than `maxBytes`.
// `error` gets "PATH: REASON".
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                  uintmax_t maxBytes = UINTMAX_MAX, std::string* error = nullptr);

// Creates the parent directory when missing. On failure returns false and fills `error` ("PATH: REASON")
// when given. A link at `path` is replaced by the new file unless `throughLink`, which writes the file
// the link names (for settings kept elsewhere by the user).
bool writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error = nullptr,
                     bool throughLink = false);
bool writeFileAtomic(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr,
                     bool throughLink = false);

// As writeFileAtomic, but leaves the file alone when it already holds exactly these bytes (and is itself
// the regular file that would be written, not a link to be replaced): an unchanged file costs a read
// instead of a write and a flush to the disk.
bool writeFileIfChanged(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr,
                        bool throughLink = false);
bool writeFileIfChanged(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error = nullptr,
                        bool throughLink = false);

}  // namespace tavrin::persist
