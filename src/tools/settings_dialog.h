#pragma once
// The settings dialog "システム設定": screen, graphics, text speed, animation, sound, volumes, the text
// font and the text window's style. Every change is written to the settings the moment it happens and
// taken into the engine's copy of them; the changes that act at once (volumes, the music mode, fonts,
// skipping rules, the window style) go through SettingsEffects. There is no cancel: "ＯＫ" and Escape close.
#include <string>
#include <string_view>
#include <vector>

#include "persist/settings_mirror.h"
#include "persist/settings_store.h"
#include "tools/dialog.h"

namespace tavrin::tools {

inline constexpr int kMinVolumeSlider = -3000, kMaxVolumeSlider = 0;
inline constexpr int kMinDialogFontSize = 10, kMaxDialogFontSize = 22;
inline constexpr std::string_view kSampleVoice = "HI0001";

// What the dialog's changes do beyond the settings (the engine implements it).
class SettingsEffects {
 public:
  virtual ~SettingsEffects() = default;
  virtual int masterVolume() const = 0;
  virtual void setMasterVolume(int volume) = 0;  // the overall volume, for this run only
  virtual void refreshVolumes() = 0;             // the channels take Vol1–Vol3 anew
  virtual void switchMusicMode(int mode) = 0;
  virtual void playSampleVoice() = 0;            // the voice kSampleVoice
  virtual void rebuildGlyphs() = 0;              // face, size, weight or method changed
  virtual void setWindowPanelStale(bool stale) = 0;
  virtual void setWindowStyleVariable(int style) = 0;  // S051
};

// The faces the font list offers: installed families whose name has a character beyond ASCII (the
// Japanese ones) and does not begin with "@" (the vertical forms), sorted, each once.
std::vector<std::string> offeredFonts(std::vector<std::string> installedFamilies);

class SettingsDialog final : public Dialog {
 public:
  // Reads every control from the settings with the defaults of the dialog (see the .cpp) and clears the
  // window panel's stale mark, as showing the dialog does.
  SettingsDialog(persist::SettingsStore& store, persist::SettingsMirror& mirror, SettingsEffects& effects,
                 std::vector<std::string> fonts);

  std::string_view name() const override { return "settings"; }
  platform::DialogView view() const override;
  DialogOutcome input(std::string_view control, std::string_view value) override;
  DialogOutcome escape() override { return DialogOutcome::Closed; }
  std::vector<DialogField> fields() const override;

  // The number a control shows (its input name); 0 for an unknown one.
  int value(std::string_view control) const;
  const std::string& fontName() const { return fontName_; }

 private:
  DialogOutcome changeNumber(size_t index, std::string_view value);
  DialogOutcome changeFont(std::string_view value);

  persist::SettingsStore& store_;
  persist::SettingsMirror& mirror_;
  SettingsEffects& effects_;
  std::vector<std::string> fonts_;
  std::vector<int> values_;  // by the entries of the control table
  std::string fontName_;
};

}  // namespace tavrin::tools
