/*
 * Derives the few views that commands read from the engine state CommandEnv references: play flags
 * from system variables, the scene context for scene commands, and player-visible text passed to
 * the optional text hook.
 */
#include "shell/command_env.h"
#include "shell/viewer_screen.h"

#include "audio/music.h"
#include "base/encoding.h"
#include "graphics/scene.h"
#include "script/system_variables.h"
#include "shell/engine_state.h"

namespace tavrin::shell {

// Any nonzero value of S150 counts as novel mode.
bool CommandEnv::novelMode() const { return game.vars.s(script::kSysNovelMode) != 0; }

audio::MusicNumbers CommandEnv::musicNumbers() const { return {game.vars.s(script::kSysMusicRequested), game.vars.s(script::kSysMusicPlaying)}; }

graphics::SceneContext CommandEnv::sceneContext() const {
  return {surfaces, game.scene, game.vars, global.cgSeen, archives, pictureBuffers, shell.skipLevel, &viewerScreen.cgList};
}

// Without a text hook in the options the text is neither converted nor passed on.
void CommandEnv::hookText(std::string_view sjis) const {
  if (options.textHook) options.textHook(text::sjisToUtf8(sjis));
}

}  // namespace tavrin::shell
