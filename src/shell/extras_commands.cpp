// The end roll's and the movies' commands: the roll and the playback live in src/extras.
#include "shell/commands.h"
#include "shell/engine.h"

namespace tavrin::shell {

// roll name: plays the end roll; the interpreter then waits one step.
StepResult commandRoll(CommandEnv& env, std::string_view line) {
  extras::RollContext context{env.host, env.archives, env.game.script, env.surfaces, env.frameClock, env.pictureBuffers, &env.host.fonts(),
                              env.shell.screenMode, [&env](int n) { env.music.setMusic(env.musicNumbers(), n); },
                              env.options.textHook};
  extras::runRoll(env.roll, context, script::commandArgument(line, script::kCmdRoll));
  return StepResult::EndStep;
}

// movie name: plays the file `name` of the game directory over the picture; the interpreter waits through
// modalOpen until a click, the timer's end check or a close ends it. A file that cannot be played is skipped.
StepResult commandMovie(CommandEnv& env, std::string_view line) {
  env.shell.modalOpen = true;
  if (!extras::startMovie(env.movie, env.host, env.mixer, env.options.gameDir, script::commandArgument(line, script::kCmdMovie))) {
    env.shell.modalOpen = false;
    return StepResult::EndStep;
  }
  env.shell.menuLocked = true;
  env.services.applyMenuState();
  return StepResult::EndStep;
}

void Engine::endMovie(extras::MovieEnd how) {
  if (!movie.playing) return;
  const bool wasFullScreen = shell.fullScreenActive;
  leaveFullScreen();
  extras::stopMovie(movie, mixer, how);
  shell.modalOpen = false;
  shell.menuLocked = false;
  applyMenuState();
  repaint();
  host.present();
  if (wasFullScreen) enterFullScreen();
}

}  // namespace tavrin::shell
