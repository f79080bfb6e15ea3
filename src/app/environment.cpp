#include "app/environment.h"

#include <cstdlib>
#include <optional>

namespace tavrin::app {
namespace {

namespace fs = std::filesystem;

// Environment values that are set and not empty.
std::optional<fs::path> envPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

}  // namespace

fs::path defaultSettingsPath() {
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules say.
  if (auto config = envPath("XDG_CONFIG_HOME"); config && config->is_absolute()) {
    return *config / "tavrin" / "settings.ini";
  }
  if (auto home = envPath("HOME")) return *home / ".config" / "tavrin" / "settings.ini";
  return fs::path(".") / "tavrin-settings.ini";
}

std::string temporaryDirectory() {
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    if (const char* value = std::getenv(name); value && *value) {
      std::string dir = value;
      return dir.back() == '/' ? dir : dir + "/";
    }
  }
  return "/tmp/";
}

}  // namespace tavrin::app
