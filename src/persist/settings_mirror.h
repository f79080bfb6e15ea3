#pragma once
// The engine's copy of the settings it reads at start-up, with their names and defaults.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/settings_store.h"

namespace tavrin::persist {

// The default player names (UTF-8); also the defaults of "PlayerName" and "PlayerName2". A game
// may choose its own in GAME_DIR/game.ini, section [game].
inline constexpr std::string_view kDefaultFamilyName = "高瀬";
inline constexpr std::string_view kDefaultGivenName = "悠人";
inline constexpr std::string_view kGameInfoFile = "game.ini";
inline constexpr std::string_view kGameInfoSection = "game";

struct DefaultNames {
  std::string familyName{kDefaultFamilyName};
  std::string givenName{kDefaultGivenName};
};

// The game's default names from its game.ini ("DefaultFamilyName", "DefaultGivenName"), or ours.
DefaultNames readDefaultNames(const SettingsStore& gameInfo);
inline constexpr std::string_view kDefaultFontName = "ＭＳ ゴシック";

// The ranges of the numbers a settings file may hold where they feed arithmetic; a value outside its
// range counts as the nearest end of it (the file itself is left as it is).
inline constexpr int32_t kMinFontSize = 1;  // FONTSIZE, points
inline constexpr int32_t kMaxFontSize = 200;
inline constexpr int32_t kMaxSkipMode = 2;                                // SkipMode 0, 1, 2
inline constexpr int32_t kMinWindowPosition = -32768;                     // Left, Top: a desktop's coordinates
inline constexpr int32_t kMaxWindowPosition = 32767;
inline constexpr int32_t kMinVolume = -10000, kMaxVolume = 0;             // Vol1 … Vol4, hundredths of a dB
inline constexpr int32_t kMaxSoundLevel = 9;                              // SE_LVL0 … 4: −9 … 9

struct SettingsMirror {
  std::string cdDir;         // "CDDir"
  std::string gameDir;       // "GameDir"
  std::string cdAudioDrive;  // "CDDA_DRV"
  int32_t left = 0, top = 0;
  int32_t bgm = 0, wave = 0, delay = 0, gMode = 0, sMode = 0, clear = 0, seen = 1, skipMode = 0;
  int32_t breakOnSelect = 1;
  std::string fontName;  // UTF-8
  int32_t directSoundGlobal = 0, animQuality = 0, txwStyle = 0;
  std::array<int32_t, 5> se{1, 1, 1, 1, 1};
  std::array<int32_t, 5> seLevel{};
  std::array<int32_t, 4> volume{0, 0, -1200, -800};  // Vol1 … Vol4
  int32_t fontAa = 1, fontSize = 19, fontBold = 0;  // fontSize within kMinFontSize–kMaxFontSize
  std::string playerName, playerName2;  // UTF-8
  std::array<int32_t, 10> globalValues{};  // GV00 … GV09
  int32_t textBgRed = 66, textBgGreen = 62, textBgBlue = 249, textBgAlpha = 170;
};

// What start-up needs to know to compute the defaults that depend on the machine.
struct StartupGeometry {
  std::string currentDirectory;  // without a trailing separator
  int screenWidth = 0, screenHeight = 0;
  int windowWidth = 0, windowHeight = 0;
  DefaultNames names;
};

// Reads "CDDir", "GameDir" and "CDDA_DRV" (the first read of start-up).
void readInstallSettings(const SettingsStore& store, const StartupGeometry& geometry, SettingsMirror& mirror);
// Reads the remaining keys in start-up order, applying the screen-width rule for "SMode".
void readRuntimeSettings(const SettingsStore& store, const StartupGeometry& geometry, SettingsMirror& mirror);

}  // namespace tavrin::persist
