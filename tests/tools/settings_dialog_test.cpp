// The settings dialog's model: what it shows on opening, what each change writes and does, the font list.
#include "tools/settings_dialog.h"

#include <gtest/gtest.h>

#include "support/archive_builder.h"

namespace tavrin::tools {
namespace {

using persist::kMainSection;

// master is the volume that masterVolume reports back. calls logs each effect in order, with the
// window-style change logged as "S051 n". stale starts true, so a test can see that opening clears
// it.
struct RecordingEffects final : SettingsEffects {
  int master = 0;
  std::vector<std::string> calls;
  bool stale = true;
  int masterVolume() const override { return master; }
  void setMasterVolume(int v) override { master = v, calls.push_back("master " + std::to_string(v)); }
  void refreshVolumes() override { calls.push_back("volumes"); }
  void switchMusicMode(int mode) override { calls.push_back("music " + std::to_string(mode)); }
  void playSampleVoice() override { calls.push_back("sample"); }
  void rebuildGlyphs() override { calls.push_back("glyphs"); }
  void setWindowPanelStale(bool s) override { stale = s; }
  void setWindowStyleVariable(int style) override { calls.push_back("S051 " + std::to_string(style)); }
};

class settings_dialog : public ::testing::Test {
 protected:
  settings_dialog() : store(dir.path() / "settings.ini") {}
  // Every dialog opened this way shares the fixture's store, mirror and effects. By default it
  // offers one font.
  SettingsDialog open(std::vector<std::string> fonts = {"IPAゴシック"}) {
    return SettingsDialog(store, mirror, effects, std::move(fonts));
  }
  fixtures::ScratchDir dir;
  persist::SettingsStore store;
  persist::SettingsMirror mirror;
  RecordingEffects effects;
};

// Characterization: with TXWStyle missing the dialog shows "濃い" (1) while the game keeps the light style.
TEST_F(settings_dialog, OpeningReadsTheSettingsWithTheDialogsDefaults) {
  mirror.txwStyle = 0;
  mirror.fontSize = 19;
  mirror.fontName = persist::kDefaultFontName;
  // A key in the store wins over the mirror. Vol2 shows -1500, not -200, and FONTSIZE 30 shows as
  // 22, its ceiling. Vol1 and Vol3 are missing from the store, so they come from the mirror.
  // MasterVolume comes from the effects, not the store.
  mirror.volume = {-100, -200, -300, -400};
  mirror.animQuality = 1;
  store.writeInt(kMainSection, "FONTSIZE", 30);
  store.writeInt(kMainSection, "Vol2", -1500);
  effects.master = -700;
  SettingsDialog d = open();
  EXPECT_FALSE(effects.stale);  // showing clears the panel's stale mark
  const struct {
    const char* control;
    int shown;
  } cases[] = {{"TXWStyle", 1},  {"SMode", 0},       {"BGM", 0},    {"FONTSIZE", 22}, {"Vol1", -100},
               {"Vol2", -1500}, {"Vol3", -300},     {"AnimQuality", 1}, {"MasterVolume", -700}, {"Seen", 1}};
  for (const auto& c : cases) EXPECT_EQ(d.value(c.control), c.shown) << c.control;
  EXPECT_EQ(mirror.txwStyle, 0);
  // The font is not in the offered list but is still shown.
  EXPECT_EQ(d.fontName(), "ＭＳ ゴシック");  // not installed, shown all the same
  // Opening reads settings but asks for no effect.
  EXPECT_TRUE(effects.calls.empty());
}

TEST_F(settings_dialog, EachChangeIsWrittenAtOnceAndDoesWhatItsControlDoes) {
  const struct {
    const char* control;
    const char* value;
    const char* key;  // written, or "" for none
    int stored;
    const char* effect;  // the last effect asked for, or ""
  } cases[] = {
      {"SMode", "1", "SMode", 1, ""},
      {"Delay", "1", "Delay", 1, ""},
      {"BGM", "1", "BGM", 1, "music 1"},
      {"Vol3", "-500", "Vol3", -500, "volumes"},
      {"Vol1", "-9000", "Vol1", -3000, "volumes"},  // sliders clamp
      {"Vol2", "40", "Vol2", 0, "volumes"},
      {"MasterVolume", "-1200", "", 0, "master -1200"},
      {"FONTBOLD", "1", "FONTBold", 1, "glyphs"},
      {"FONTSIZE", "30", "FONTSIZE", 22, "glyphs"},
      {"FONTSIZE", "3", "FONTSIZE", 10, "glyphs"},
      {"FONTAA", "0", "FONTAA", 0, "glyphs"},
      {"TXWStyle", "1", "TXWStyle", 1, "S051 1"},
      {"sample", "", "", 0, "sample"},
  };
  // A fresh dialog per case over the same store lets later cases overwrite earlier keys. The calls
  // and the stale mark are reset first, so each case sees only its own effect.
  for (const auto& c : cases) {
    SettingsDialog d = open();
    effects.calls.clear();
    effects.stale = false;
    d.input(c.control, c.value);
    // An empty key means the control saves nothing, so the store check is skipped.
    if (*c.key) {
      EXPECT_EQ(store.readInt(kMainSection, c.key, 12345), c.stored) << c.control;
    }
    EXPECT_EQ(effects.calls.empty() ? "" : effects.calls.back(), std::string(c.effect)) << c.control;
    const std::string effect = c.effect;
    // Only a glyph rebuild or a window-style change marks the panel stale again.
    EXPECT_EQ(effects.stale, effect == "glyphs" || effect.starts_with("S051")) << c.control;
  }
  EXPECT_FALSE(store.has(kMainSection, "MasterVolume"));
  // These match the last write of each key. FONTSIZE's last case clamps 3 up to 10. Vol1's -9000
  // clamps to -3000 and lands in volume[0].
  EXPECT_EQ(mirror.fontSize, 10);  // the engine's copy follows
  EXPECT_EQ(mirror.txwStyle, 1);
  EXPECT_EQ(mirror.volume[0], -3000);
}

TEST_F(settings_dialog, ValuesAChoiceLacksAndFontsNotOfferedAreIgnored) {
  SettingsDialog d = open();
  // These cover values outside a choice's range, non-numbers, a font that is not offered, and ids
  // the layout lacks.
  for (auto [control, value] : {std::pair{"SMode", "2"}, {"TXWStyle", "-1"}, {"Seen", "x"}, {"FontName", "DejaVu Sans"},
                                {"Vol4", "-100"}, {"OnMemoryMode", "1"}, {"TXBG_R", "10"}}) {
    EXPECT_EQ(d.input(control, value), DialogOutcome::Ignored) << control;
  }
  // No "=" in the serialized store means no key was written.
  EXPECT_EQ(store.serialize().find("="), std::string::npos);  // nothing written
  EXPECT_EQ(d.input("FontName", "IPAゴシック"), DialogOutcome::Changed);
  EXPECT_EQ(store.readString(kMainSection, "FontName", ""), "IPAゴシック");
  EXPECT_EQ(mirror.fontName, "IPAゴシック");
}

TEST_F(settings_dialog, OkAndEscapeClose) {
  SettingsDialog d = open();
  EXPECT_EQ(d.input("ok", ""), DialogOutcome::Closed);
  // Escape closes this dialog, unlike the name-entry dialog.
  EXPECT_EQ(d.escape(), DialogOutcome::Closed);
}

TEST_F(settings_dialog, TheLayoutHasEveryVisibleControlAndNoHiddenOne) {
  const platform::DialogView v = open().view();
  EXPECT_EQ(v.caption, "システム設定");
  EXPECT_EQ(v.width, 471);
  EXPECT_EQ(v.height, 323);
  std::vector<std::string> ids, captions;
  for (const platform::DialogControl& c : v.controls) {
    // Labels have an empty id and are skipped. Ids are compared in layout order, but captions only
    // need to be present.
    if (!c.id.empty()) ids.push_back(c.id);
    captions.push_back(c.caption);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"SMode", "GMode", "Delay", "AnimQuality", "sound", "Wave", "BGM",
                                           "directSound", "MasterVolume", "Vol3", "sample", "Vol1", "Vol2", "text",
                                           "FONTBOLD", "FontName", "FONTSIZE", "FONTAA", "BreakonSelect", "Seen",
                                           "TXWStyle", "ok"}));
  for (const char* caption : {"スクリーンモード", "音設定", "全体音量", "効果音", "フォント(※1)", "フォントサイズ",
                              "選択時にスキップ等を解除", "未読でスキップ等を止める", "テキストウィンドウスタイル",
                              "※2 詳細は readme.txt をご覧ください。", "ＯＫ"}) {
    EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
  }
}

TEST(settings_dialog_fonts, OnlyFacesWithJapaneseNamesAreOffered) {
  // A face is offered only if its name has Japanese characters. Names starting with "@",
  // duplicates and the empty name are dropped, and the first-seen order is kept.
  EXPECT_EQ(offeredFonts({"DejaVu Sans", "IPAGothic", "IPAゴシック", "@IPAゴシック", "Noto Sans CJK JP",
                          "IPA明朝", "IPAゴシック", ""}),
            (std::vector<std::string>{"IPAゴシック", "IPA明朝"}));
}

}  // namespace
}  // namespace tavrin::tools
