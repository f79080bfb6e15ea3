#pragma once
// Whole-file reads and crash-safe writes: a write goes to a temporary file beside the target, is
// flushed, and is renamed over the old file, so a crash never leaves half a file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::persist {

// The file's bytes; nullopt when it cannot be read or is larger than `maxBytes`.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                  uintmax_t maxBytes = UINTMAX_MAX);

// Creates the parent directory when missing. On failure returns false and fills `error` when given.
bool writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error = nullptr);
bool writeFileAtomic(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr);

}  // namespace tavrin::persist
