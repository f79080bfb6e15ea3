/*
 * Backs the system settings dialog with one table. kNumbers lists every numeric control with its
 * setting keys, its field in the engine's settings copy, its range and its follow-up effect, and
 * values_ holds one shown value per entry in the same order. The constructor fills values_ from
 * the store. changeNumber writes a change straight to the store and the copy, then runs its
 * effect, and the font face takes its own path through changeFont. Nothing is saved at OK, since
 * every change has already been written.
 */
#include "tools/settings_dialog.h"

#include <algorithm>
#include <optional>

namespace tavrin::tools {
namespace {

using persist::SettingsMirror;
using platform::ControlKind;
using platform::DialogControl;
using platform::DialogRect;

// What a change does after the setting is written and the engine's copy updated.
enum class Effect { None, Music, MasterVolume, Volumes, Glyphs, WindowStyle };

// A control holding a number. Choices (radio groups, check boxes) ignore a value they lack; sliders and
// the spin edit clamp it to their range.
struct NumberControl {
  // The CONTROL name that input() and value() look up.
  std::string_view id;
  // Read and write keys are separate. An empty read key takes the value in use, and an empty write
  // key skips the store.
  std::string_view readKey, writeKey;     // the setting ("" for the run's overall volume)
  // A plain function pointer, which the captureless lambdas below convert to, returning the mirror
  // field to update. It is nullptr for BGM, read from mirror_.bgm at showing, and for the overall
  // volume, read and set through the effects.
  int32_t* (*field)(SettingsMirror&);     // the engine's copy, or nullptr
  std::optional<int> fixedDefault;        // shown when the setting is missing; else the value in use
  int minimum, maximum;
  bool clamp;
  Effect effect;
};

// In the order of dialog input's CONTROL names (FontName sits between FONTBOLD and FONTSIZE).
const NumberControl kNumbers[] = {
    {"SMode", "SMode", "SMode", [](SettingsMirror& m) { return &m.sMode; }, 0, 0, 1, false, Effect::None},
    {"GMode", "GMode", "GMode", [](SettingsMirror& m) { return &m.gMode; }, 0, 0, 1, false, Effect::None},
    {"Delay", "Delay", "Delay", [](SettingsMirror& m) { return &m.delay; }, 0, 0, 1, false, Effect::None},
    {"AnimQuality", "AnimQuality", "AnimQuality", [](SettingsMirror& m) { return &m.animQuality; }, std::nullopt, 0, 1,
     false, Effect::None},
    {"Wave", "Wave", "Wave", [](SettingsMirror& m) { return &m.wave; }, 0, 0, 1, false, Effect::None},
    {"BGM", "BGM", "BGM", nullptr, 0, 0, 1, false, Effect::Music},
    {"MasterVolume", "", "", nullptr, std::nullopt, kMinVolumeSlider, kMaxVolumeSlider, true, Effect::MasterVolume},
    {"Vol3", "Vol3", "Vol3", [](SettingsMirror& m) { return &m.volume[2]; }, std::nullopt, kMinVolumeSlider,
     kMaxVolumeSlider, true, Effect::Volumes},
    {"Vol1", "Vol1", "Vol1", [](SettingsMirror& m) { return &m.volume[0]; }, std::nullopt, kMinVolumeSlider,
     kMaxVolumeSlider, true, Effect::Volumes},
    {"Vol2", "Vol2", "Vol2", [](SettingsMirror& m) { return &m.volume[1]; }, std::nullopt, kMinVolumeSlider,
     kMaxVolumeSlider, true, Effect::Volumes},
    {"FONTBOLD", "FONTBOLD", "FONTBold", [](SettingsMirror& m) { return &m.fontBold; }, std::nullopt, 0, 1, false,
     Effect::Glyphs},
    {"FONTSIZE", "FONTSIZE", "FONTSIZE", [](SettingsMirror& m) { return &m.fontSize; }, std::nullopt,
     kMinDialogFontSize, kMaxDialogFontSize, true, Effect::Glyphs},
    {"FONTAA", "FONTAA", "FONTAA", [](SettingsMirror& m) { return &m.fontAa; }, std::nullopt, 0, 1, false,
     Effect::Glyphs},
    {"BreakonSelect", "BreakonSelect", "BreakonSelect", [](SettingsMirror& m) { return &m.breakOnSelect; },
     std::nullopt, 0, 1, false, Effect::None},
    {"Seen", "Seen", "Seen", [](SettingsMirror& m) { return &m.seen; }, std::nullopt, 0, 1, false, Effect::None},
    {"TXWStyle", "TXWStyle", "TXWStyle", [](SettingsMirror& m) { return &m.txwStyle; }, 1, 0, 1, false,
     Effect::WindowStyle},
};
// Index 11 of kNumbers is FONTSIZE, so fields() inserts FontName there; adding or removing a row
// before it shifts that place.
constexpr size_t kFontNamePosition = 11;  // FontName's place among the fields

// A linear search over the table. An unknown id yields nullopt, which input() ignores and value()
// turns into 0.
std::optional<size_t> numberIndex(std::string_view id) {
  for (size_t i = 0; i < std::size(kNumbers); ++i) {
    if (kNumbers[i].id == id) return i;
  }
  return std::nullopt;
}

bool beyondAscii(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

DialogControl radioGroup(std::string id, std::string caption, DialogRect rect, std::vector<std::string> items,
                         int value, std::string parent = {}, int columns = 1) {
  // Each builder starts from staticText to take over the caption, rectangle and parent, then sets
  // the kind and value fields on top.
  DialogControl c = staticText(std::move(caption), rect, std::move(parent));
  c.kind = ControlKind::RadioGroup;
  c.id = std::move(id);
  c.items = std::move(items);
  c.value = value;
  c.columns = columns;
  return c;
}

DialogControl checkBox(std::string id, std::string caption, DialogRect rect, int value, std::string parent) {
  DialogControl c = staticText(std::move(caption), rect, std::move(parent));
  c.kind = ControlKind::CheckBox;
  c.id = std::move(id);
  c.value = value;
  return c;
}

DialogControl ranged(ControlKind kind, std::string id, DialogRect rect, int value, int minimum, int maximum,
                     std::string parent) {
  // The caption is empty; minimum and maximum give the slider or spin range.
  DialogControl c = staticText({}, rect, std::move(parent));
  c.kind = kind;
  c.id = std::move(id);
  c.value = value;
  c.minimum = minimum;
  c.maximum = maximum;
  return c;
}

}  // namespace

std::vector<std::string> offeredFonts(std::vector<std::string> families) {
  // Keeps only families that are non-empty, do not start with '@' and have at least one byte from
  // 0x80 up. Sorting first lets unique drop the duplicates. Example: {"Sans", "@明朝", "明朝", "明朝"}
  // becomes {"明朝"}.
  std::erase_if(families, [](const std::string& f) { return f.empty() || f.front() == '@' || !beyondAscii(f); });
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

// Showing: each control from its setting, with the value in use (or the dialog's fixed default) when the
// setting is missing; TXWStyle shows 1 then although the game keeps the light style (0).
SettingsDialog::SettingsDialog(persist::SettingsStore& store, SettingsMirror& mirror, SettingsEffects& effects,
                               std::vector<std::string> fonts)
    : store_(store), mirror_(mirror), effects_(effects), fonts_(std::move(fonts)) {
  for (const NumberControl& c : kNumbers) {
    // The value in use comes from the mirror field if there is one, else from mirror_.bgm for BGM,
    // else from the effects' master volume.
    int inUse = c.field ? *c.field(mirror_) : c.effect == Effect::Music ? mirror_.bgm : effects_.masterVolume();
    const int fallback = c.fixedDefault.value_or(inUse);
    // MasterVolume has no read key and so always shows the value in use. The others fall back to
    // the fixed default or, lacking one, to the value in use. Example: with no TXWStyle setting
    // the fallback is 1; with no Vol3 setting it is volume[2] from the mirror, then clamped to the
    // slider range.
    int v = c.readKey.empty() ? inUse : store_.readInt(persist::kMainSection, c.readKey, fallback);
    values_.push_back(c.clamp ? std::clamp(v, c.minimum, c.maximum) : v);
  }
  // FontName is read as it stands and is not checked against fonts_, so the shown face may be one
  // the list lacks.
  fontName_ = store_.readString(persist::kMainSection, "FontName", mirror_.fontName);
  // The panel-stale flag is cleared on opening, so after the dialog it is set only if a glyph or
  // window-style change happened.
  effects_.setWindowPanelStale(false);
}

int SettingsDialog::value(std::string_view control) const {
  const std::optional<size_t> i = numberIndex(control);
  return i ? values_[*i] : 0;
}

DialogOutcome SettingsDialog::input(std::string_view control, std::string_view value) {
  if (control == "ok") return DialogOutcome::Closed;
  if (control == "sample") {
    effects_.playSampleVoice();
    // The sample plays the voice but returns Ignored, as no shown value changes.
    return DialogOutcome::Ignored;
  }
  if (control == "FontName") return changeFont(value);
  const std::optional<size_t> i = numberIndex(control);
  return i ? changeNumber(*i, value) : DialogOutcome::Ignored;
}

// Every input acts, also one that repeats the value shown (a click on the chosen radio button).
DialogOutcome SettingsDialog::changeNumber(size_t index, std::string_view text) {
  const NumberControl& c = kNumbers[index];
  int v = 0;
  // Text that parseInt refuses is ignored before anything is written.
  if (!parseInt(text, v)) return DialogOutcome::Ignored;
  if (c.clamp) v = std::clamp(v, c.minimum, c.maximum);
  else if (v < c.minimum || v > c.maximum) return DialogOutcome::Ignored;
  values_[index] = v;
  // MasterVolume has no write key, so it is never saved and only reaches setMasterVolume. BGM has
  // no mirror field and only reaches switchMusicMode.
  if (!c.writeKey.empty()) store_.writeInt(persist::kMainSection, c.writeKey, v);
  if (c.field) *c.field(mirror_) = v;
  switch (c.effect) {
    case Effect::None: break;
    case Effect::Music: effects_.switchMusicMode(v); break;
    case Effect::MasterVolume: effects_.setMasterVolume(v); break;
    case Effect::Volumes: effects_.refreshVolumes(); break;
    // A bold, size or smoothing change rebuilds the glyphs and marks the window panel stale.
    case Effect::Glyphs:
      effects_.rebuildGlyphs();
      effects_.setWindowPanelStale(true);
      break;
    case Effect::WindowStyle:
      effects_.setWindowStyleVariable(v);
      effects_.setWindowPanelStale(true);
      break;
  }
  return DialogOutcome::Changed;
}

// Only a face the list offers can be chosen.
DialogOutcome SettingsDialog::changeFont(std::string_view name) {
  // The name must exactly match an entry of the list given at construction. The store, mirror and
  // glyphs are then updated as for a numeric glyph change.
  if (std::find(fonts_.begin(), fonts_.end(), name) == fonts_.end()) return DialogOutcome::Ignored;
  fontName_ = name;
  store_.writeString(persist::kMainSection, "FontName", fontName_);
  mirror_.fontName = fontName_;
  effects_.rebuildGlyphs();
  effects_.setWindowPanelStale(true);
  return DialogOutcome::Changed;
}

std::vector<DialogField> SettingsDialog::fields() const {
  std::vector<DialogField> out;
  for (size_t i = 0; i < std::size(kNumbers); ++i) {
    if (i == kFontNamePosition) out.push_back({"FontName", fontName_});
    out.push_back({std::string(kNumbers[i].id), values_[i]});
  }
  // The offered faces go last, under "fonts".
  out.push_back({"fonts", fonts_});
  return out;
}

// The layout: positions in the client area or in the enclosing group box, as the dialog was drawn.
platform::DialogView SettingsDialog::view() const {
  platform::DialogView v;
  v.name = name();
  v.caption = "システム設定";
  v.width = 471;
  v.height = 323;
  v.fontPixels = 12;
  const std::vector<std::string> normalFast = {"通常", "高速"};
  const std::vector<std::string> yesNo = {"あり", "なし"};
  // Reads each control's shown value from values_ by id.
  auto at = [this](std::string_view id) { return value(id); };
  // The face list is built with ranged for its rectangle and parent. Its value and range are 0,
  // and the chosen face travels in text.
  DialogControl fontList = ranged(ControlKind::ComboBox, "FontName", {8, 32, 153, 20}, 0, 0, 0, "text");
  fontList.items = fonts_;
  fontList.text = fontName_;
  // Rectangles of controls with a parent are relative to that group box: Wave's {8, 16} sits
  // inside "sound", which is at {112, 8}. TXWStyle is laid out in two columns.
  v.controls = {
      radioGroup("SMode", "スクリーンモード", {8, 8, 97, 57}, {"ウィンドウ", "全画面"}, at("SMode")),
      radioGroup("GMode", "グラフィック表示", {8, 72, 97, 57}, normalFast, at("GMode")),
      radioGroup("Delay", "文字表示速度", {8, 136, 97, 57}, normalFast, at("Delay")),
      radioGroup("AnimQuality", "アニメーション", {8, 200, 97, 57}, {"速度優先", "画質優先"}, at("AnimQuality")),
      groupBox("sound", "音設定", {112, 8, 177, 249}),
      radioGroup("Wave", "ボイス", {8, 16, 73, 65}, yesNo, at("Wave"), "sound"),
      radioGroup("BGM", "ＢＧＭ", {88, 16, 73, 65}, yesNo, at("BGM"), "sound"),
      groupBox("directSound", "DirectSound", {8, 104, 161, 137}, "sound"),
      staticText("-", {64, 12, 8, 12}, "directSound"),
      staticText("+", {145, 12, 8, 12}, "directSound"),
      staticText("全体音量", {8, 28, 56, 12}, "directSound"),
      ranged(ControlKind::Slider, "MasterVolume", {64, 24, 89, 21}, at("MasterVolume"), kMinVolumeSlider,
             kMaxVolumeSlider, "directSound"),
      staticText("BGM", {8, 60, 56, 12}, "directSound"),
      ranged(ControlKind::Slider, "Vol3", {64, 56, 89, 21}, at("Vol3"), kMinVolumeSlider, kMaxVolumeSlider,
             "directSound"),
      button("sample", "ボイス", {8, 80, 57, 17}, "directSound"),
      ranged(ControlKind::Slider, "Vol1", {64, 80, 89, 21}, at("Vol1"), kMinVolumeSlider, kMaxVolumeSlider,
             "directSound"),
      staticText("効果音", {8, 108, 56, 12}, "directSound"),
      ranged(ControlKind::Slider, "Vol2", {64, 104, 89, 21}, at("Vol2"), kMinVolumeSlider, kMaxVolumeSlider,
             "directSound"),
      groupBox("text", "テキスト表示", {296, 8, 169, 201}),
      staticText("フォント(※1)", {8, 16, 90, 12}, "text"),
      checkBox("FONTBOLD", "太字", {104, 16, 49, 17}, at("FONTBOLD"), "text"),
      fontList,
      staticText("フォントサイズ", {24, 64, 80, 12}, "text"),
      ranged(ControlKind::SpinEdit, "FONTSIZE", {104, 64, 57, 21}, at("FONTSIZE"), kMinDialogFontSize,
             kMaxDialogFontSize, "text"),
      radioGroup("FONTAA", "フォント描画方法", {8, 96, 153, 57}, {"アンチあり(※2)", "アンチなし"}, at("FONTAA"), "text"),
      checkBox("BreakonSelect", "選択時にスキップ等を解除", {8, 160, 153, 17}, at("BreakonSelect"), "text"),
      checkBox("Seen", "未読でスキップ等を止める", {8, 176, 153, 17}, at("Seen"), "text"),
      radioGroup("TXWStyle", "テキストウィンドウスタイル", {296, 216, 169, 41}, {"淡い", "濃い"}, at("TXWStyle"), {}, 2),
      staticText("※1 フォントの種類によっては、表示に問題が生じることがあります。", {8, 280, 380, 12}),
      staticText("※2 詳細は readme.txt をご覧ください。", {8, 296, 380, 12}),
      button("ok", "ＯＫ", {392, 272, 73, 41}),
  };
  return v;
}

}  // namespace tavrin::tools
