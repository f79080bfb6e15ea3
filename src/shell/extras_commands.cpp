// The end roll's and the movies' commands: the roll and the playback live in src/extras.
#include "shell/engine.h"

namespace tavrin::shell {

using script::StepResult;

// roll name: plays the end roll; the interpreter then waits one step.
StepResult Engine::commandRoll(std::string_view line) {
  extras::RollContext context{host, archives, game.script, surfaces, frameClock, pictureBuffers, &host.fonts(),
                              shell.screenMode, [this](int n) { music.setMusic(musicNumbers(), n); },
                              options.textHook};
  extras::runRoll(roll, context, script::commandArgument(line, script::kCmdRoll));
  return StepResult::EndStep;
}

// movie name: plays the file `name` of the game directory over the picture; the interpreter waits through
// modalOpen until a click, the timer's end check or a close ends it. A file that cannot be played is skipped.
StepResult Engine::commandMovie(std::string_view line) {
  shell.modalOpen = true;
  if (!extras::startMovie(movie, host, mixer, options.gameDir, script::commandArgument(line, script::kCmdMovie))) {
    shell.modalOpen = false;
    return StepResult::EndStep;
  }
  shell.menuLocked = true;
  applyMenuState();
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
