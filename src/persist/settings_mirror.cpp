/*
 * Fills a SettingsMirror from a SettingsStore in two passes, readInstallSettings and then
 * readRuntimeSettings. Each key is read from the main section, with a fallback when it is absent
 * or not a decimal number. Fallbacks that depend on the machine come from StartupGeometry: window
 * centring, the screen-width rule, player names and the game directory. readDefaultNames can take
 * those player names from game.ini. Values that feed arithmetic are clamped to the header's ranges
 * as they are read.
 */
#include "persist/settings_mirror.h"

#include <algorithm>
#include <string>

namespace tavrin::persist {
namespace {

// Builds key names such as "SE0" or "Vol4", with no padding.
std::string indexed(std::string_view prefix, int i) { return std::string(prefix) + std::to_string(i); }

std::string globalValueName(int i) {
  std::string n = std::to_string(i);
  // Pads to two digits: 7 gives "GV07" and 10 gives "GV10".
  return "GV" + std::string(n.size() < 2 ? 2 - n.size() : 0, '0') + n;
}

}  // namespace

DefaultNames readDefaultNames(const SettingsStore& gameInfo) {
  DefaultNames names;
  // The fallback is the struct's own default, so a missing key keeps the built-in name.
  names.familyName = gameInfo.readString(kGameInfoSection, "DefaultFamilyName", names.familyName);
  names.givenName = gameInfo.readString(kGameInfoSection, "DefaultGivenName", names.givenName);
  return names;
}

void readInstallSettings(const SettingsStore& store, const StartupGeometry& geometry, SettingsMirror& m) {
  const std::string_view s = kMainSection;
  m.cdDir = store.readString(s, "CDDir", "NULL");
  m.gameDir = store.readString(s, "GameDir", geometry.currentDirectory + "/");
  m.cdAudioDrive = store.readString(s, "CDDA_DRV", "");
  // An empty or missing CDDA_DRV takes the first three bytes of CDDir, so "D:\game" gives "D:\". A
  // CDDir shorter than three bytes is taken whole.
  if (m.cdAudioDrive.empty()) m.cdAudioDrive = m.cdDir.substr(0, 3);
}

void readRuntimeSettings(const SettingsStore& store, const StartupGeometry& g, SettingsMirror& m) {
  const std::string_view s = kMainSection;
  auto position = [&](std::string_view key, int32_t fallback) {
    return std::clamp(store.readInt(s, key, fallback), kMinWindowPosition, kMaxWindowPosition);
  };
  // The defaults centre the window: a 1920-wide screen and a 640-wide window give Left 640.
  m.left = position("Left", (g.screenWidth - g.windowWidth) / 2);
  m.top = position("Top", (g.screenHeight - g.windowHeight) / 2);
  m.bgm = store.readInt(s, "BGM", 0);
  m.wave = store.readInt(s, "Wave", 0);
  m.delay = store.readInt(s, "Delay", 0);
  m.gMode = store.readInt(s, "GMode", 0);
  m.sMode = store.readInt(s, "SMode", 0);
  // Applies whether SMode was stored as 0 or was missing: on a screen 600 or fewer pixels wide it
  // becomes 2.
  if (m.sMode == 0 && g.screenWidth <= 600) m.sMode = 2;
  m.clear = store.readInt(s, "Clear", 0);
  m.seen = store.readInt(s, "Seen", 1);
  m.skipMode = std::clamp(store.readInt(s, "SkipMode", 0), 0, kMaxSkipMode);
  m.breakOnSelect = store.readInt(s, "BreakonSelect", 1);
  m.fontName = store.readString(s, "FontName", kDefaultFontName);
  m.directSoundGlobal = store.readInt(s, "DirectSoundGlobal", 0);
  m.animQuality = store.readInt(s, "AnimQuality", 0);
  m.txwStyle = store.readInt(s, "TXWStyle", 0);
  for (int i = 0; i < 5; ++i) m.se[static_cast<size_t>(i)] = store.readInt(s, indexed("SE", i), 1);
  for (int i = 0; i < 5; ++i) {
    m.seLevel[static_cast<size_t>(i)] = std::clamp(store.readInt(s, indexed("SE_LVL", i), 0), -kMaxSoundLevel, kMaxSoundLevel);
  }
  // A default-built mirror supplies the Vol fallbacks 0, 0, −1200 and −800, which already lie
  // within −10000…0.
  const SettingsMirror defaults;
  for (int i = 0; i < 4; ++i) {
    const int32_t volume = store.readInt(s, indexed("Vol", i + 1), defaults.volume[static_cast<size_t>(i)]);
    m.volume[static_cast<size_t>(i)] = std::clamp(volume, kMinVolume, kMaxVolume);
  }
  m.fontAa = store.readInt(s, "FONTAA", 1);
  // Points; clamped where it enters so the conversion to pixels cannot overflow.
  m.fontSize = std::clamp(store.readInt(s, "FONTSIZE", 19), kMinFontSize, kMaxFontSize);
  m.fontBold = store.readInt(s, "FONTBOLD", 0);
  // The player names fall back to the names start-up resolved, not to the constants directly.
  m.playerName = store.readString(s, "PlayerName", g.names.familyName);
  m.playerName2 = store.readString(s, "PlayerName2", g.names.givenName);
  for (int i = 0; i < 10; ++i) m.globalValues[static_cast<size_t>(i)] = store.readInt(s, globalValueName(i), 0);
  m.textBgRed = store.readInt(s, "TXBG_R", 66);
  m.textBgGreen = store.readInt(s, "TXBG_G", 62);
  m.textBgBlue = store.readInt(s, "TXBG_B", 249);
  m.textBgAlpha = store.readInt(s, "TXBG_A", 170);
}

}  // namespace tavrin::persist
