/*
 * Resolves a script's file name to a regular file directly inside the game directory. gameFilePath
 * converts the Shift-JIS name to UTF-8 and rejects any name isPlainFileName refuses. It then tries
 * the exact path, and after that a directory entry whose name matches when A–Z is folded.
 */
#include "resources/game_files.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "base/encoding.h"

namespace tavrin::resources {
namespace {

// Only ASCII letters are folded; every other byte, including those of UTF-8 sequences, must match
// exactly.
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

}  // namespace

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
  });
}

std::filesystem::path gameFilePath(const std::filesystem::path& gameDir, std::string_view name) {
  // Checked as the file system sees it: a Shift-JIS trail byte may be 0x5C, which is no separator there.
  const std::string utf8 = base::sjisToUtf8(name);
  if (!isPlainFileName(utf8)) return {};
  std::error_code error;
  const std::filesystem::path exact = gameDir / utf8;
  if (std::filesystem::is_regular_file(exact, error)) return exact;
  // If the directory cannot be opened, the loop does not run and the result is empty.
  for (const auto& entry : std::filesystem::directory_iterator(gameDir, error)) {
    if (sameIgnoringCase(entry.path().filename().string(), utf8) && entry.is_regular_file(error)) return entry.path();
  }
  return {};
}

}  // namespace tavrin::resources
