#pragma once
// What the engine takes from the process environment, resolved here so that engine code never reads it.
#include <filesystem>
#include <string>

namespace tavrin::app {

// The default settings file: $XDG_CONFIG_HOME/tavrin/settings.ini, else $HOME/.config/tavrin/settings.ini,
// else ./tavrin-settings.ini when neither variable is usable.
std::filesystem::path defaultSettingsPath();

// The directory for temporary files, ending in '/': TEMP, TMP or TMPDIR, else /tmp/.
std::string temporaryDirectory();

}  // namespace tavrin::app
