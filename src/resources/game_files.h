#pragma once
// Files the engine reads from the game directory itself rather than from an archive (movies). A name
// from a script reaches only a plain file inside that directory.
#include <filesystem>
#include <string_view>

namespace tavrin::resources {

// One plain file name: no folder part ("/" or "\"), not "." or "..", no drive (":"), no control bytes.
bool isPlainFileName(std::string_view name);

// The file `name` (Shift-JIS, as scripts hold it) names in `gameDir`: the exact name, else one that
// differs only in the case of a–z (the games were made where file names ignore case). Empty when the name
// is not plain or no such regular file is there.
std::filesystem::path gameFilePath(const std::filesystem::path& gameDir, std::string_view name);

}  // namespace tavrin::resources
