/*
 * Whole-file reads and atomic writes go through the platform file layer. The if-changed write
 * first reads the current file and skips the write when its bytes already match. The string_view
 * overloads view the text as bytes and forward to the span versions.
 */
#include "persist/atomic_file.h"

#include <algorithm>

#include "platform/files/file_io.h"

namespace tavrin::persist {

std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path, uintmax_t maxBytes,
                                                  std::string* error) {
  return platform::readRegularFile(path, maxBytes, error);
}

bool writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error,
                     bool throughLink) {
  return platform::writeFileAtomic(path, bytes, error, platform::WriteOptions{throughLink});
}

bool writeFileAtomic(const std::filesystem::path& path, std::string_view text, std::string* error, bool throughLink) {
  return writeFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error,
                         throughLink);
}

bool writeFileIfChanged(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error,
                        bool throughLink) {
  std::error_code code;
  const bool link = std::filesystem::is_symlink(std::filesystem::symlink_status(path, code));
  // The comparison is only tried when the link status could be read and the path is not a link
  // that is about to be replaced. In any other case the write goes ahead, so such a link is
  // replaced even when its target already holds these bytes.
  if (!code && (throughLink || !link)) {
    // The read limit is bytes.size(), so a longer current file comes back as nullopt and is
    // rewritten.
    if (const auto current = readWholeFile(path, bytes.size());
        current && std::equal(current->begin(), current->end(), bytes.begin(), bytes.end())) {
      return true;
    }
  }
  return writeFileAtomic(path, bytes, error, throughLink);
}

bool writeFileIfChanged(const std::filesystem::path& path, std::string_view text, std::string* error, bool throughLink) {
  return writeFileIfChanged(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error,
                            throughLink);
}

}  // namespace tavrin::persist
