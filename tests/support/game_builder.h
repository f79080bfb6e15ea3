#pragma once
// Builds small games for tests: scripts written as UTF-8 text, packed into script archives.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/surface.h"
#include "platform/headless/headless_host.h"
#include "persist/settings_store.h"
#include "shell/engine.h"
#include "support/archive_builder.h"

namespace tavrin::fixtures {

struct ScriptSource {
  std::string name;
  std::string text;  // UTF-8, or raw bytes for writeRawScriptArchive
};

// The stored form of a UTF-8 script (fails the test when it does not encode).
std::vector<uint8_t> storedScript(const std::string& utf8);

// Writes `archive` (zr_data.qar or zr_data2.qar) into `dir` holding the given scripts.
void writeScriptArchive(const std::filesystem::path& dir, const std::string& archive,
                        const std::vector<ScriptSource>& scripts);

// The same for scripts given as Shift-JIS bytes (or any bytes), lines separated by '\n'.
void writeRawScriptArchive(const std::filesystem::path& dir, const std::string& archive,
                           const std::vector<ScriptSource>& scripts);

struct PictureSource {
  std::string name;
  graphics::Surface picture;
};

// Writes a graphic archive (zr_gra.qar …) holding the pictures in the engine's packed format.
void writePictureArchive(const std::filesystem::path& dir, const std::string& archive,
                         const std::vector<PictureSource>& pictures);

// A picture of one colour.
graphics::Surface solidPicture(int width, int height, uint8_t blue, uint8_t green, uint8_t red);

// An engine on the headless host, run in-process.
struct HeadlessGame {
  // `settingsIni` is the text of the player's settings file before start-up.
  // `debug` runs it as --debug does (the debug panel offered).
  HeadlessGame(const std::filesystem::path& gameDir, const std::string& replay = "", uint32_t seed = 1,
               const std::string& settingsIni = "", bool debug = false);

  // Runs the main loop until the engine closes or the virtual clock reaches `ms`.
  void runUntil(uint32_t ms);

  ScratchDir configDir;
  platform::HeadlessHost host;
  persist::SettingsStore settings;
  shell::Engine engine;
};

// The text page's rows that hold characters, as UTF-8 without the indent, each ended by '\n'.
std::string pageText(const shell::Engine& engine);
// The completed message-log lines as UTF-8, each ended by '\n': all the text read so far.
std::string loggedText(const shell::Engine& engine);

}  // namespace tavrin::fixtures
