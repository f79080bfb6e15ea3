#pragma once
// The game directory a tool reads (lint, coverage): its archives loaded as the engine loads them.
#include <filesystem>
#include <optional>
#include <string>

#include "resources/archive.h"

namespace tavrin::app {

// The archives of `gameDir`; nullopt after printing "tavrin COMMAND: …" when it is not a directory or
// holds no readable zr_data.qar (exit code 2).
std::optional<resources::ArchiveSet> loadGameArchives(const std::string& command, const std::filesystem::path& gameDir);

}  // namespace tavrin::app
