/*
 * Writes the "settings" object of the state dump. The install strings come first, then the
 * numbered keys, the global values and the text-background colour, each under its settings key
 * name. Every integer goes through one lambda and is written as int64. onMemoryMode comes from the
 * caller, not from the mirror.
 */
#include "persist/settings_dump.h"

#include <string>
#include <utility>

namespace tavrin::persist {

void dumpSettings(base::JsonWriter& json, const SettingsMirror& m, int64_t onMemoryMode,
                  std::span<const int32_t> globalValues) {
  auto integer = [&json](const std::string& name, int64_t value) { json.key(name).value(value); };
  json.key("settings").beginObject();
  json.key("CDDir").value(m.cdDir);
  json.key("GameDir").value(m.gameDir);
  json.key("CDDA_DRV").value(m.cdAudioDrive);
  for (const auto& [name, value] : {std::pair{"Left", m.left}, {"Top", m.top}, {"BGM", m.bgm}, {"Wave", m.wave},
                                    {"Delay", m.delay}, {"GMode", m.gMode}, {"SMode", m.sMode}, {"Clear", m.clear},
                                    {"Seen", m.seen}, {"SkipMode", m.skipMode}, {"BreakonSelect", m.breakOnSelect}}) {
    integer(name, value);
  }
  json.key("FontName").value(m.fontName);
  integer("DirectSoundGlobal", m.directSoundGlobal);
  integer("AnimQuality", m.animQuality);
  integer("TXWStyle", m.txwStyle);
  // SE and SE_LVL keys count from 0; the volumes count from 1.
  for (int i = 0; i < 5; ++i) integer("SE" + std::to_string(i), m.se[static_cast<size_t>(i)]);
  for (int i = 0; i < 5; ++i) integer("SE_LVL" + std::to_string(i), m.seLevel[static_cast<size_t>(i)]);
  // volume[0] is written as "Vol1", up to volume[3] as "Vol4".
  for (int i = 0; i < 4; ++i) integer("Vol" + std::to_string(i + 1), m.volume[static_cast<size_t>(i)]);
  integer("FONTAA", m.fontAa);
  integer("FONTSIZE", m.fontSize);
  integer("FONTBOLD", m.fontBold);
  integer("OnMemoryMode", onMemoryMode);
  json.key("PlayerName").value(m.playerName);
  json.key("PlayerName2").value(m.playerName2);
  // Pads only below 10: index 3 gives "GV03" and index 12 gives "GV12". Every entry of the span is
  // written, whatever its length.
  for (size_t i = 0; i < globalValues.size(); ++i) integer((i < 10 ? "GV0" : "GV") + std::to_string(i), globalValues[i]);
  for (const auto& [name, value] : {std::pair{"TXBG_R", m.textBgRed}, {"TXBG_G", m.textBgGreen},
                                    {"TXBG_B", m.textBgBlue}, {"TXBG_A", m.textBgAlpha}}) {
    integer(name, value);
  }
  json.endObject();
}

}  // namespace tavrin::persist
