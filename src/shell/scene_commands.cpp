// The picture commands and the composition pipeline that brings a changed scene onto the window.
#include <algorithm>

#include "graphics/blend.h"
#include "graphics/transitions.h"
#include "script/command_args.h"
#include "shell/engine.h"
#include "shell/script_limits.h"

namespace tavrin::shell {
namespace {

using script::StepResult;

// commandDirect keeps at most this many leading bytes of the picture name; a longer name is cut,
// not rejected.
constexpr size_t kDirectNameChars = 32;

}  // namespace

// Gathers the engine state the graphics picture functions work on into one context, built anew at
// each call so it carries the current skip level.
graphics::SceneContext Engine::sceneContext() {
  return {surfaces, game.scene, game.vars, archives, pictureBuffers, shell.skipLevel, &viewerScreen.cgList};
}

// The order matters: the old back picture is saved into previousSurface before the scene is
// composed, so the transition has both the old and the new picture; the modal and effect flags are
// cleared only after the transition and the font reset finish.
void Engine::show(int effect) {
  shell.modalOpen = true;
  graphics::forgetFixedObjects(objects);
  graphics::copySurface(surfaces.previousSurface, surfaces.backSurface);
  graphics::composeScene(surfaces, game.vars);
  buildBackSurface();
  // A negative effect number runs as effect 0.
  runTransition(std::max(effect, 0));
  // When variable 150 is nonzero, previousSurface is refreshed with the finished picture.
  if (game.vars.s(150) != 0) graphics::copySurface(surfaces.previousSurface, surfaces.backSurface);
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
    // Variable 9 picks one of three cases: 0 clears the page and darkens the scene, 1 keeps the
    // page, darkens and redraws the window over it, and any other value leaves backSurface as it
    // was.
    const int32_t keepPage = game.vars.s(9);
    if (keepPage == 0) game.text.page.clear();
    if (keepPage == 0 || keepPage == 1) {
      // The darkening amount is variable 8 clamped to 0…16, then times 16: 5 gives 80, and 20 or
      // more gives 256.
      graphics::darken(surfaces.sceneSurface, std::clamp(game.vars.s(8), 0, 16) * 16, surfaces.backSurface);
    }
    if (keepPage == 1) text::redrawWindow(window);
  } else {
    // backSurface takes a plain copy of the scene first, so the window is composed over the
    // current picture and not over the previous one.
    graphics::copySurface(surfaces.backSurface, surfaces.sceneSurface);
    if (game.text.windowVisible) {
      text::composeWindow(window);
      text::redrawWindow(window);
    }
  }
  // The side-character centres follow the text window's layout.
  game.vars.s(20) = game.vars.s(4) == 0 ? 250 : 280;
  // Any nonzero variable 4 takes the wider pair, 280 and 600, instead of 250 and 550.
  game.vars.s(21) = game.vars.s(4) == 0 ? 550 : 600;
}

// The transition context is rebuilt at every call from the engine's host, surfaces, variables,
// random source, skip and modal flags, buffers and frame clock.
void Engine::runTransition(int effect) {
  graphics::TransitionContext context{host, surfaces, game.vars, random, shell.skipRequest, shell.modalOpen,
                                      shell.effectBusy, {mirror.gMode, shell.skipLevel}, transitionBuffers, frameClock};
  graphics::runTransition(context, effect);
}

// In the hidden-text screen mode the window gets the bare scene; in every other mode it gets
// backSurface, where the text window may be composed.
void Engine::repaint() {
  const graphics::Surface& source =
      shell.screenMode == kScreenTextHidden ? surfaces.sceneSurface : surfaces.backSurface;
  graphics::copySurface(host.windowContents(), source);
}

// The picture is shown only when displayImage reports a change, with the command's own effect. The
// skip request is read before askDeferredClose runs; a pending request makes commandGra end the
// step.
bool Engine::showImage(std::string_view argument) {
  const graphics::ImageCommand command = graphics::parseImageCommand(argument);
  game.loadOnly = false;
  graphics::SceneContext context = sceneContext();
  if (graphics::displayImage(context, command, true)) show(command.effect);
  const bool skipPending = shell.skipRequest != 0;
  askDeferredClose();
  return skipPending;
}

// The effect number that graphics::clearCharacters returns drives show, so clearing always runs a
// full compose and transition.
void Engine::clearCharacters(std::string_view argument) {
  graphics::SceneContext context = sceneContext();
  show(graphics::clearCharacters(context, argument));
}

StepResult Engine::commandGra(std::string_view line) {
  return showImage(script::commandArgument(line, script::kCmdGra)) ? StepResult::EndStep : StepResult::Continue;
}

// Loads the picture into the scene without showing it: the window keeps its picture until an
// update or a later show.
StepResult Engine::commandGrb(std::string_view line) {
  game.loadOnly = true;
  graphics::SceneContext context = sceneContext();
  graphics::displayImage(context, graphics::parseImageCommand(script::commandArgument(line, script::kCmdGrb)), false);
  return StepResult::Continue;
}

StepResult Engine::commandClrb(std::string_view line) {
  clearCharacters(script::commandArgument(line, script::kCmdClrb));
  return StepResult::Continue;
}

// Rebuilds and presents the picture at once, without a transition, with the fixed objects drawn
// over the rebuilt back surface.
StepResult Engine::commandUpdate(std::string_view line) {
  buildBackSurface();
  graphics::redrawFixedObjects(objects, surfaces.backSurface);
  graphics::copySurface(host.windowContents(), surfaces.backSurface);
  host.present();
  return StepResult::Continue;
}

// The bare scene is presented first; backSurface then becomes a copy of the scene, so any composed
// text window is gone from it until the next build. Variable 23 is reset to 0.
StepResult Engine::commandFix(std::string_view line) {
  graphics::copySurface(host.windowContents(), surfaces.sceneSurface);
  host.present();
  game.vars.s(23) = 0;
  graphics::copySurface(surfaces.backSurface, surfaces.sceneSurface);
  return StepResult::Continue;
}

// "a,b" loads a into partsSurface and b into workSurface and sets variable 15 to 1; with no comma
// the whole argument goes to partsSurface (substr to npos) and variable 15 becomes 0.
StepResult Engine::commandPartsload(std::string_view line) {
  std::string_view argument = script::commandArgument(line, script::kCmdPartsload);
  const size_t comma = argument.find(',');
  graphics::loadGraphic(archives, argument.substr(0, comma), surfaces.partsSurface, pictureBuffers);
  if (comma != std::string_view::npos) {
    graphics::loadGraphic(archives, argument.substr(comma + 1), surfaces.workSurface, pictureBuffers);
  }
  game.vars.s(15) = comma == std::string_view::npos ? 0 : 1;
  return StepResult::Continue;
}

// Drawn on the window only: the next redraw removes it.
StepResult Engine::commandPtset(std::string_view line) {
  std::vector<std::string_view> parts = script::splitCommas(script::commandArgument(line, script::kCmdPtset));
  // Missing arguments stay 0 and arguments past the sixth are ignored; each one is evaluated as an
  // expression.
  int32_t v[6] = {};
  for (size_t i = 0; i < 6 && i < parts.size(); ++i) v[i] = script::evaluate(parts[i], expressionContext());
  graphics::drawPartsRect(host.windowContents(), surfaces.partsSurface, v[0], v[1], v[2], v[3], v[4], v[5]);
  host.present();
  return StepResult::Continue;
}

StepResult Engine::commandDirect(std::string_view line) {
  std::vector<std::string_view> parts = script::splitCommas(script::commandArgument(line, script::kCmdDirect));
  // The start time is taken before the load, so loading time counts against the wait.
  const uint32_t start = host.ticks();
  const std::string name(parts[0].substr(0, std::min(parts[0].size(), kDirectNameChars)));
  auto number = [&](size_t i) { return i < parts.size() ? script::parseDecimal(parts[i]) : 0; };
  // The wait is the second argument capped at a minute; a missing, zero or negative value means no
  // wait.
  const int32_t ms = std::min(number(1), kMaxBlockingWaitMs);
  // When the picture fails to load nothing is drawn, but the wait still runs.
  if (graphics::loadGraphic(archives, name, surfaces.partsSurface, pictureBuffers)) {
    graphics::copySurface(host.windowContents(), surfaces.partsSurface, number(2), number(3));
    host.present();
  }
  shell.interpreterRunning = false;
  // While the interpreter is marked stopped, events are pumped in 1 ms sleeps until the window
  // closes, a stop is requested or the time passes; for example, with 1500 the loop ends once
  // ticks minus start reaches 1500. The unsigned subtraction stays correct across a tick counter
  // wrap.
  while (!closed_ && !host.stopRequested() && ms > 0 && host.ticks() - start < static_cast<uint32_t>(ms)) {
    host.pumpEvents();
    host.sleep(1);
  }
  shell.interpreterRunning = true;
  return StepResult::Continue;
}

}  // namespace tavrin::shell
