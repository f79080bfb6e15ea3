// The timed screen commands: picture scrolling, window shaking and the effects of `special`.
#include <algorithm>
#include <array>

#include "graphics/frame_clock.h"
#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "script/command_args.h"
#include "graphics/picture_loader.h"
#include "graphics/surface_set.h"
#include "persist/settings_mirror.h"
#include "platform/host.h"
#include "script/random.h"
#include "shell/commands.h"
#include "shell/engine_state.h"
#include "shell/script_limits.h"

namespace tavrin::shell {
namespace {

constexpr int kViewWidth = graphics::kScreenWidth;
constexpr int kViewHeight = graphics::kScreenHeight;

struct ScrollArguments {
  std::string name;
  int32_t direction = 0, period = 0, effect = 0;
};

// name,direction,period,effect; a missing number is 0.
ScrollArguments parseScrollArguments(std::string_view text) {
  const std::vector<std::string_view> parts = script::splitCommas(text, 4);
  return {std::string(parts[0]), script::decimalAt(parts, 1), script::decimalAt(parts, 2), script::decimalAt(parts, 3)};
}

// Where the view starts, which way it moves and how far.
struct ScrollPath {
  int x = 0, y = 0, dx = 0, dy = 0, distance = 0;
};

// Direction 0 up from the bottom, 1 right, 2 down from the top, 3 left from the right edge; others stay.
// A picture smaller than the screen does not move.
ScrollPath scrollPath(int32_t direction, int width, int height) {
  const int across = width - kViewWidth, down = height - kViewHeight;
  ScrollPath path;
  switch (direction) {
    case 0: path = {0, down, 0, -1, down}; break;
    case 1: path = {0, 0, 1, 0, across}; break;
    case 2: path = {0, 0, 0, 1, down}; break;
    case 3: path = {across, 0, -1, 0, across}; break;
    default: break;
  }
  path.x = std::max(path.x, 0);
  path.y = std::max(path.y, 0);
  path.distance = std::max(path.distance, 0);
  return path;
}

// The 800 × 600 view of `picture` at (x, y); what lies outside the picture is black.
void copyView(graphics::Surface& dest, const graphics::Surface& picture, int x, int y) {
  if (x < 0 || y < 0 || x + kViewWidth > picture.width || y + kViewHeight > picture.height) dest.fill(0, 0, 0);
  graphics::copyRect(dest, 0, 0, picture, x, y, kViewWidth, kViewHeight);
}

struct ShakeArguments {
  int32_t type = 0, amplitude = 20, delay = 50;
};

// type[,amplitude[,delay]] at offset 7; the first comma counts up to offset 49, the second up to 50.
ShakeArguments parseShakeArguments(std::string_view line) {
  auto commaUpTo = [&](size_t from, size_t last) {
    for (size_t i = from; i <= last && i < line.size(); ++i) {
      if (line[i] == ',') return i;
    }
    return std::string_view::npos;
  };
  ShakeArguments a;
  a.type = script::parseDecimal(script::commandArgument(line, script::kCmdShake));
  const size_t first = commaUpTo(static_cast<size_t>(script::kCommandTable[script::kCmdShake].argumentOffset), 49);
  if (first == std::string_view::npos) return a;
  a.amplitude = script::parseDecimal(line.substr(first + 1));
  const size_t second = commaUpTo(first + 1, 50);
  if (second != std::string_view::npos) a.delay = script::parseDecimal(line.substr(second + 1));
  a.amplitude = std::clamp(a.amplitude, 0, kMaxShakeAmplitude);
  a.delay = std::clamp(a.delay, 0, kMaxShakeDelayMs);
  return a;
}

struct Offset {
  int x = 0, y = 0;
};

// Shake type 2's directions by (random AND 7): 0 up, then clockwise in steps of 45°.
constexpr std::array<Offset, 8> kShakeDirections{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// Type 0 moves the window down when bit 1 of p is set and up otherwise, type 1 the same sideways.
bool shakeOffset(int32_t type, int p, script::Random& random, Offset& out) {
  const int signedP = (p & 2) != 0 ? p : -p;
  switch (type) {
    case 0: out = {0, signedP}; return true;
    case 1: out = {signedP, 0}; return true;
    case 2: {
      const Offset d = kShakeDirections[static_cast<size_t>(random.next() & 7)];
      out = {d.x * p, d.y * p};
      return true;
    }
    default: return false;
  }
}

// The sepia fade: the scene turns sepia and the window fades to it.
void sepiaFade(CommandEnv& env) {
  graphics::SurfaceSet& s = env.surfaces;
  env.shell.modalOpen = true;
  // Fade from what the window shows; previousSurface may still hold the picture before the last show.
  graphics::copySurface(s.previousSurface, s.backSurface);
  graphics::applySceneFilter(s.sceneSurface, 2, 0);
  graphics::copySurface(s.backSurface, s.sceneSurface);
  graphics::TransitionContext context{env.host, s, env.game.vars, env.random, env.shell.skipRequest, env.shell.modalOpen,
                                      env.shell.effectBusy, {}, env.transitionBuffers, env.frameClock};
  graphics::fadeToBackSurface(context);
  env.shell.modalOpen = false;
}

}  // namespace

// scroll name,direction,period,effect: brings the view at the start of a large picture on with the effect,
// then moves it one pixel per period, straight from the picture to the window.
StepResult commandScroll(CommandEnv& env, std::string_view line) {
  const ScrollArguments a = parseScrollArguments(script::commandArgument(line, script::kCmdScroll));
  env.shell.menuLocked = true;
  env.services.applyMenuState();
  graphics::Surface picture;
  if (!graphics::loadGraphic(env.archives, a.name, picture, env.pictureBuffers)) {
    env.shell.menuLocked = false;
    env.services.applyMenuState();
    return StepResult::EndStep;
  }
  const int screenModeBefore = env.shell.screenMode;
  env.shell.screenMode = kScreenPictureScroll;
  const ScrollPath path = scrollPath(a.direction, picture.width, picture.height);
  graphics::copySurface(env.surfaces.previousSurface, env.surfaces.backSurface);
  copyView(env.surfaces.backSurface, picture, path.x, path.y);
  env.services.runTransition(a.effect);
  graphics::startFrameClock(env.host, env.frameClock);
  env.shell.modalOpen = env.shell.effectBusy = true;
  env.shell.skipRequest = graphics::kSkipNone;
  const uint32_t period = static_cast<uint32_t>(std::clamp(a.period, 0, kMaxScrollPeriodMs));
  for (int progress = 0; progress < path.distance;
       progress += static_cast<int>(graphics::nextFrame(env.host, env.frameClock, period))) {
    copyView(env.host.windowContents(), picture, path.x + progress * path.dx, path.y + progress * path.dy);
    env.host.present();
    env.host.pumpEvents();
    if (env.shell.skipRequest != graphics::kSkipNone) break;
  }
  env.shell.modalOpen = env.shell.effectBusy = false;
  copyView(env.surfaces.backSurface, picture, path.x + path.distance * path.dx, path.y + path.distance * path.dy);
  graphics::copySurface(env.host.windowContents(), env.surfaces.backSurface);
  env.host.present();
  env.shell.screenMode = screenModeBefore;
  env.shell.menuLocked = false;
  env.services.applyMenuState();
  env.services.askDeferredClose();
  return StepResult::EndStep;
}

// shake type[,amplitude[,delay]]: moves the main window by p = amplitude, amplitude − 2, … (less when frames
// are skipped), one move per period of `delay` ms, then puts it back.
StepResult commandShake(CommandEnv& env, std::string_view line) {
  const ShakeArguments a = parseShakeArguments(line);
  const int left = env.mirror.left, top = env.mirror.top;
  const uint32_t delay = static_cast<uint32_t>(std::max(a.delay, 0));
  graphics::startFrameClock(env.host, env.frameClock);
  for (int p = a.amplitude; p >= 1; p -= 2 * static_cast<int>(graphics::nextFrame(env.host, env.frameClock, delay))) {
    Offset offset;
    if (shakeOffset(a.type, p, env.random, offset)) env.host.setWindowPosition(left + offset.x, top + offset.y);
  }
  env.host.setWindowPosition(left, top);
  return StepResult::EndStep;
}

// special d…: one-off screen effects chosen by the first character of the argument.
StepResult commandSpecial(CommandEnv& env, std::string_view line) {
  const std::string_view argument = script::commandArgument(line, script::kCmdSpecial);
  const char digit = argument.empty() ? '\0' : argument[0];
  // "3" and "4" name the sepia fade; the others belong to the text window's effects.
  if (digit == '3' || digit == '4') {
    sepiaFade(env);
  } else {
    textWindowSpecial(env, argument);
  }
  return StepResult::EndStep;
}

}  // namespace tavrin::shell
