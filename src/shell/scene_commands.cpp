// The picture commands and the composition pipeline that brings a changed scene onto the window.
#include <algorithm>

#include "graphics/blend.h"
#include "graphics/transitions.h"
#include "script/command_args.h"
#include "script/system_variables.h"
#include "shell/commands.h"
#include "shell/engine.h"
#include "shell/script_limits.h"

namespace tavrin::shell {
namespace {

constexpr size_t kDirectNameChars = 32;

}  // namespace

void Engine::show(int effect) {
  shell.modalOpen = true;
  graphics::forgetFixedObjects(objects);
  graphics::copySurface(surfaces.previousSurface, surfaces.backSurface);
  graphics::composeScene(surfaces, game.vars);
  buildBackSurface();
  runTransition(std::max(effect, 0));
  if (game.vars.s(script::kSysNovelMode) != 0) graphics::copySurface(surfaces.previousSurface, surfaces.backSurface);
  text::TextWindowContext window = windowContext();
  text::resetTextFonts(window);
  shell.modalOpen = false;
  shell.effectBusy = false;
}

// In novel mode the scene lies darkened under the full-screen text page; otherwise the text window, when
// shown, is composed anew over the new scene.
void Engine::buildBackSurface() {
  windowPictures.windowComposed = false;
  text::TextWindowContext window = windowContext();
  if (novelMode()) {
    const int32_t keepPage = game.vars.s(script::kSysNovelKeepPage);
    if (keepPage == 0) game.text.page.clear();
    if (keepPage == 0 || keepPage == 1) {
      graphics::darken(surfaces.sceneSurface, std::clamp(game.vars.s(script::kSysNovelDimming), 0, 16) * 16, surfaces.backSurface);
    }
    if (keepPage == 1) text::redrawWindow(window);
  } else {
    graphics::copySurface(surfaces.backSurface, surfaces.sceneSurface);
    if (game.text.windowVisible) {
      text::composeWindow(window);
      text::redrawWindow(window);
    }
  }
  // The side-character centres follow the text window's layout.
  game.vars.s(script::kSysLeftCentre) = game.vars.s(script::kSysWindowLayout) == 0 ? 250 : 280;
  game.vars.s(script::kSysRightCentre) = game.vars.s(script::kSysWindowLayout) == 0 ? 550 : 600;
}

void Engine::runTransition(int effect) {
  graphics::TransitionContext context{host, surfaces, game.vars, random, shell.skipRequest, shell.modalOpen,
                                      shell.effectBusy, {mirror.gMode, shell.skipLevel}, transitionBuffers, frameClock};
  graphics::runTransition(context, effect);
}

// The screens draw the window; the back surface where none of them does.
void Engine::repaint() {
  if (!screens.repaint(host.windowContents())) graphics::copySurface(host.windowContents(), surfaces.backSurface);
}

bool Engine::showImage(std::string_view argument) {
  const graphics::ImageCommand command = graphics::parseImageCommand(argument);
  game.loadOnly = false;
  graphics::SceneContext context = sceneContext();
  if (graphics::displayImage(context, command, true)) show(command.effect);
  const bool skipPending = shell.skipRequest != graphics::kSkipNone;
  askDeferredClose();
  return skipPending;
}

void Engine::clearCharacters(std::string_view argument) {
  graphics::SceneContext context = sceneContext();
  show(graphics::clearCharacters(context, argument));
}

StepResult commandGra(CommandEnv& env, std::string_view line) {
  return env.services.showImage(script::commandArgument(line, script::kCmdGra)) ? StepResult::EndStep : StepResult::Continue;
}

StepResult commandGrb(CommandEnv& env, std::string_view line) {
  env.game.loadOnly = true;
  graphics::SceneContext context = env.sceneContext();
  graphics::displayImage(context, graphics::parseImageCommand(script::commandArgument(line, script::kCmdGrb)), false);
  return StepResult::Continue;
}

StepResult commandClrb(CommandEnv& env, std::string_view line) {
  env.services.clearCharacters(script::commandArgument(line, script::kCmdClrb));
  return StepResult::Continue;
}

StepResult commandUpdate(CommandEnv& env, std::string_view line) {
  env.services.buildBackSurface();
  graphics::redrawFixedObjects(env.objects, env.surfaces.backSurface);
  graphics::copySurface(env.host.windowContents(), env.surfaces.backSurface);
  env.host.present();
  return StepResult::Continue;
}

StepResult commandFix(CommandEnv& env, std::string_view line) {
  graphics::copySurface(env.host.windowContents(), env.surfaces.sceneSurface);
  env.host.present();
  env.game.vars.s(script::kSysCharacters) = 0;
  graphics::copySurface(env.surfaces.backSurface, env.surfaces.sceneSurface);
  return StepResult::Continue;
}

StepResult commandPartsload(CommandEnv& env, std::string_view line) {
  std::string_view argument = script::commandArgument(line, script::kCmdPartsload);
  const size_t comma = argument.find(',');
  graphics::loadGraphic(env.archives, argument.substr(0, comma), env.surfaces.partsSurface, env.pictureBuffers);
  if (comma != std::string_view::npos) {
    graphics::loadGraphic(env.archives, argument.substr(comma + 1), env.surfaces.workSurface, env.pictureBuffers);
  }
  env.game.vars.s(script::kSysPartsLoaded) = comma == std::string_view::npos ? 0 : 1;
  return StepResult::Continue;
}

// Drawn on the window only: the next redraw removes it.
StepResult commandPtset(CommandEnv& env, std::string_view line) {
  std::vector<std::string_view> parts = script::splitCommas(script::commandArgument(line, script::kCmdPtset));
  int32_t v[6] = {};
  for (size_t i = 0; i < 6 && i < parts.size(); ++i) v[i] = script::evaluate(parts[i], env.services.expressionContext());
  graphics::drawPartsRect(env.host.windowContents(), env.surfaces.partsSurface, v[0], v[1], v[2], v[3], v[4], v[5]);
  env.host.present();
  return StepResult::Continue;
}

StepResult commandDirect(CommandEnv& env, std::string_view line) {
  std::vector<std::string_view> parts = script::splitCommas(script::commandArgument(line, script::kCmdDirect));
  const uint32_t start = env.host.ticks();
  const std::string name(parts[0].substr(0, std::min(parts[0].size(), kDirectNameChars)));
  auto number = [&](size_t i) { return i < parts.size() ? script::parseDecimal(parts[i]) : 0; };
  const int32_t ms = std::min(number(1), kMaxBlockingWaitMs);
  if (graphics::loadGraphic(env.archives, name, env.surfaces.partsSurface, env.pictureBuffers)) {
    graphics::copySurface(env.host.windowContents(), env.surfaces.partsSurface, number(2), number(3));
    env.host.present();
  }
  env.shell.interpreterRunning = false;
  while (!env.services.closed() && !env.host.stopRequested() && ms > 0 && env.host.ticks() - start < static_cast<uint32_t>(ms)) {
    env.host.pumpEvents();
    env.host.sleep(1);
  }
  env.shell.interpreterRunning = true;
  return StepResult::Continue;
}

}  // namespace tavrin::shell
