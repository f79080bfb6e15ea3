// The dialogs the game opens: name entry (`setname`) and the settings dialog ("設定"), with what their
// closing applies (the window picture, the fonts, the display mode).
#include "base/encoding.h"
#include "script/system_variables.h"
#include "shell/commands.h"
#include "shell/engine.h"
#include "tools/name_entry.h"

namespace tavrin::shell {
namespace {

constexpr uint32_t kModeChangePauseMs = 100;  // lets the desktop settle around a display-mode change
constexpr std::string_view kSettingsSound = "SSE07";

}  // namespace

int EngineSettingsEffects::masterVolume() const { return engine_.mixer.masterVolume(); }
void EngineSettingsEffects::setMasterVolume(int volume) { engine_.mixer.setMasterVolume(volume); }
void EngineSettingsEffects::refreshVolumes() { engine_.sound.refreshVolumes(); }
void EngineSettingsEffects::switchMusicMode(int mode) { engine_.setMusicMode(mode); }
void EngineSettingsEffects::playSampleVoice() { engine_.sound.playVoice(tools::kSampleVoice, false); }
void EngineSettingsEffects::rebuildGlyphs() { text::applyGlyphSettings(engine_.glyphs, engine_.glyphSettings()); }
void EngineSettingsEffects::setWindowPanelStale(bool stale) { engine_.windowPictures.windowComposed = !stale; }
void EngineSettingsEffects::setWindowStyleVariable(int style) { engine_.game.vars.s(script::kSysWindowStyle) = style; }

// The dialog asks for the hero's names; the script goes on once it closed with S006 following the
// surname.
StepResult commandSetname(CommandEnv& env, std::string_view line) {
  env.shell.modalOpen = true;
  env.services.stopSkipAndAuto(false);
  env.dialogs.open(std::make_unique<tools::NameEntryDialog>(env.game.vars.strings, env.mirror, env.settings), [&env] {
    env.services.updatePlayerNameFlag();
    env.shell.modalOpen = false;
  });
  return script::StepResult::EndStep;
}

// "設定": the interpreter stops while the dialog is open and starts again after its changes are applied.
void Engine::openSettingsDialog() {
  if (shell.modalOpen) return;
  stopSkipAndAuto(true);
  sound.playSoundEffect(kSettingsSound);
  shell.modalOpen = true;
  shell.interpreterRunning = false;
  std::vector<std::string> fonts = tools::offeredFonts(host.fonts().installedFamilies());
  dialogs.open(std::make_unique<tools::SettingsDialog>(settings, mirror, settingsEffects_, std::move(fonts)), [this] {
    applyChangedSettings();
    shell.interpreterRunning = true;
    shell.modalOpen = false;
  });
}

// The window picture of the chosen style, the text fonts and the display mode. The music mode and the
// glyphs took their changes when they were made.
void Engine::applyChangedSettings() {
  loadWindowImage();
  text::TextWindowContext window = windowContext();
  text::resetTextFonts(window);
  if (!windowPictures.windowComposed && game.text.windowVisible && !novelMode() && shell.screenMode == kScreenGame) {
    composeWindow();
    redrawWindow();
    repaint();
    host.present();
  }
  applyScreenMode();
}

// GMode and SMode as the dialog left them. A change between window and full screen or borderless
// leaves the old mode and enters the new one with a pause on each side; SMode 0 also undoes a
// borderless layout at once.
void Engine::applyScreenMode() {
  mirror.gMode = settings.readInt(persist::kMainSection, "GMode", 0);
  mirror.sMode = settings.readInt(persist::kMainSection, "SMode", 0);
  if (mirror.sMode == (shell.fullScreenActive ? 1 : 0)) {
    if (mirror.sMode == 0 && host.displayMode() == platform::DisplayMode::Borderless) {
      host.setDisplayMode(platform::DisplayMode::Window);
    }
    return;
  }
  shell.modalOpen = true;
  if (shell.fullScreenActive) {
    host.sleep(kModeChangePauseMs);
    host.pumpEvents();
    leaveFullScreen();
  }
  if (mirror.sMode != 0) {
    enterFullScreen();
    host.sleep(kModeChangePauseMs);
    host.pumpEvents();
  }
  shell.modalOpen = false;
  settings.writeInt(persist::kMainSection, "SMode", mirror.sMode);
}

}  // namespace tavrin::shell
