// Voices, sound effects and music commands, and the sound device's place in start-up.
#include "shell/commands.h"
#include "shell/engine.h"

namespace tavrin::shell {

audio::FramePacer Engine::framePacer() {
  return {[this] { graphics::startFrameClock(host, frameClock); },
          [this](uint32_t period) { return static_cast<int>(graphics::nextFrame(host, frameClock, period)); }};
}

// A device that cannot be opened leaves the engine silent.
void Engine::openSoundDevice() {
  mixer.setMasterVolume(0);
  sound.setReady(host.openAudio(audio::kDeviceRate, [this](int16_t* out, size_t frames) { mixer.render(out, frames); }));
}

// The marker "@NAME" goes into the message log with the text window's log.
// Unlike the [voice] tag, the command leaves a marker in the message log for the backlog to replay.
StepResult commandVoice(CommandEnv& env, std::string_view line) {
  const std::string_view name = script::commandArgument(line, script::kCmdVoice);
  env.game.text.currentVoice = std::string(name);
  env.game.log.logVoice(name);
  env.sound.playVoice(name, env.shell.skipLevel != 0);
  return StepResult::Continue;
}

// se and seloop.
StepResult commandSe(CommandEnv& env, std::string_view line) {
  const int index = script::matchCommand(line);
  env.sound.playSoundEffect(script::commandArgument(line, index));
  return StepResult::Continue;
}

StepResult commandSeoff(CommandEnv& env, std::string_view line) {
  env.sound.stopSoundEffects();
  return StepResult::Continue;
}

void Engine::setMusicMode(int mode) {
  music.setMusicMode(musicNumbers(), mode, mirror.bgm);
  settings.writeInt(persist::kMainSection, "BGM", mode);
}

StepResult commandMusic(CommandEnv& env, std::string_view line) {
  env.music.setMusic(env.musicNumbers(), script::parseDecimal(script::commandArgument(line, script::kCmdMusic)));
  return StepResult::Continue;
}

}  // namespace tavrin::shell
