/*
 * Declares the engine-side implementation of the settings dialog's effect interface: each
 * tools::SettingsEffects override is carried out on the Engine held by reference, so that Engine
 * must outlive this object.
 */
#pragma once
// What the settings dialog's changes do in the running engine.
#include "tools/settings_dialog.h"

namespace tavrin::shell {

class Engine;

class EngineSettingsEffects final : public tools::SettingsEffects {
 public:
  explicit EngineSettingsEffects(Engine& engine) : engine_(engine) {}
  int masterVolume() const override;
  void setMasterVolume(int volume) override;
  void refreshVolumes() override;
  void switchMusicMode(int mode) override;
  void playSampleVoice() override;
  void rebuildGlyphs() override;
  void setWindowPanelStale(bool stale) override;
  void setWindowStyleVariable(int style) override;

 private:
  Engine& engine_;
};

}  // namespace tavrin::shell
