/*
 * Checks that a tool's game directory exists and loads its archives, printing a command-prefixed
 * error and returning nullopt when zr_data.qar is missing or unreadable.
 */
#include "app/game_dir.h"

#include <cstdio>
#include <system_error>

#include "app/cli.h"

namespace tavrin::app {

std::optional<resources::ArchiveSet> loadGameArchives(const std::string& command, const std::filesystem::path& gameDir) {
  // The error_code overload keeps a failing status check from throwing; such a path then counts as
  // not a directory.
  std::error_code ec;
  if (!std::filesystem::is_directory(gameDir, ec)) {
    usageError(command, gameDir.string() + " is not a directory");
    return std::nullopt;
  }
  resources::ArchiveSet archives = resources::loadArchiveSet(gameDir);
  if (archives.data.status == resources::ArchiveStatus::Missing) {
    commandError(command, "no zr_data.qar in " + gameDir.string());
    return std::nullopt;
  }
  if (archives.data.status == resources::ArchiveStatus::Unreadable) {
    commandError(command, archives.data.error);
    return std::nullopt;
  }
  return archives;
}

}  // namespace tavrin::app
