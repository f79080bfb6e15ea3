/*
 * Turns UTF-8 scripts and pictures into archive files a game directory can load, and runs an
 * engine on the headless host with scripted input. Scripts are packed in layout S and pictures in
 * layout G with 32-byte names. HeadlessGame builds its members in declaration order: scratch
 * config directory, host fed with the parsed replay, settings store, then engine. pageText and
 * loggedText read the engine's text back as UTF-8 for assertions.
 */
#include "support/game_builder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "authoring/image_encoder.h"
#include "authoring/script_codec.h"
#include "shell/main_loop.h"
#include "base/encoding.h"
#include "text/text_page.h"

namespace tavrin::fixtures {
namespace {

std::vector<platform::ReplayEvent> replayEvents(const std::string& text) {
  platform::ReplayParse parsed = platform::parseReplay(text);
  // A replay that fails to parse fails the test here, but the parsed events are still returned.
  EXPECT_EQ(parsed.error, "");
  return parsed.events;
}

}  // namespace

std::vector<uint8_t> storedScript(const std::string& utf8) {
  authoring::EncodedScript encoded = authoring::encodeScript(utf8);
  // EXPECT, not ASSERT: the test goes on with whatever bytes the encoder returned.
  EXPECT_TRUE(encoded.ok()) << encoded.error;
  return encoded.bytes;
}

void writeScriptArchive(const std::filesystem::path& dir, const std::string& archive,
                        const std::vector<ScriptSource>& scripts) {
  std::vector<FixtureEntry> entries;
  for (const ScriptSource& s : scripts) entries.push_back({s.name, storedScript(s.text)});
  std::vector<uint8_t> image = buildArchive(resources::Layout::S, entries);
  // The temporary stream is flushed and closed at the end of the statement.
  std::ofstream(dir / archive, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                       static_cast<std::streamsize>(image.size()));
}

void writeRawScriptArchive(const std::filesystem::path& dir, const std::string& archive,
                           const std::vector<ScriptSource>& scripts) {
  std::vector<FixtureEntry> entries;
  for (const ScriptSource& s : scripts) {
    std::vector<uint8_t> bytes(s.text.begin(), s.text.end());
    // Each '\n' becomes 0 and every other byte its negation modulo 256 (0x41 becomes 0xBF). This
    // bypasses encodeScript, so bytes it would reject can still be stored.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(b == '\n' ? 0 : -b);
    entries.push_back({s.name, bytes});
  }
  std::vector<uint8_t> image = buildArchive(resources::Layout::S, entries);
  std::ofstream(dir / archive, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                       static_cast<std::streamsize>(image.size()));
}

void writePictureArchive(const std::filesystem::path& dir, const std::string& archive,
                         const std::vector<PictureSource>& pictures) {
  std::vector<FixtureEntry> entries;
  for (const PictureSource& p : pictures) {
    auto packed = authoring::encodePackedImage(p.picture);
    EXPECT_TRUE(packed.has_value()) << p.name;
    // A picture that fails to pack fails the test and is stored as an empty entry.
    entries.push_back({p.name, packed.value_or(std::vector<uint8_t>{})});
  }
  std::vector<uint8_t> image = buildArchive(resources::Layout::G, entries, 32);
  std::ofstream(dir / archive, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                       static_cast<std::streamsize>(image.size()));
}

graphics::Surface solidPicture(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
  graphics::Surface s(width, height);
  s.fill(blue, green, red);
  return s;
}

namespace {

std::filesystem::path settingsFile(const ScratchDir& dir, const std::string& ini) {
  const std::filesystem::path file = dir.path() / "settings.ini";
  // Empty text writes nothing, so the store starts without a settings file. The path is returned
  // either way.
  if (!ini.empty()) std::ofstream(file) << ini;
  return file;
}

}  // namespace

// configDir is declared before settings, so the directory exists when settingsFile writes into it.
// host and settings are built before the engine that is given them.
HeadlessGame::HeadlessGame(const std::filesystem::path& gameDir, const std::string& replay, uint32_t seed,
                           const std::string& settingsIni, bool debug)
    : host(replayEvents(replay)),
      settings(settingsFile(configDir, settingsIni)),
      engine(host, settings, {gameDir, seed, {}, {}, "/tmp/", debug}) {
  // The form is created once here, so a test can call runUntil straight away.
  engine.formCreate();
}

void HeadlessGame::runUntil(uint32_t ms) {
  // The predicate reads the host's own tick count, not wall time.
  shell::runMainLoop(host, engine, [&] { return host.ticks() >= ms; });
}

std::string pageText(const shell::Engine& engine) {
  std::string text;
  for (const std::string& row : text::pageRows(engine.game.text.page)) {
    const size_t start = row.find_first_not_of(' ');
    // Rows that are empty or hold only spaces are skipped. Kept rows lose their leading spaces.
    if (start == std::string::npos) continue;
    text += text::sjisToUtf8(row.substr(start));
    text += '\n';
  }
  return text;
}

std::string loggedText(const shell::Engine& engine) {
  std::string text;
  for (int i = 0; i < engine.game.log.logCount; ++i) text += text::sjisToUtf8(engine.game.log.line(i)) + '\n';
  return text;
}

}  // namespace tavrin::fixtures
