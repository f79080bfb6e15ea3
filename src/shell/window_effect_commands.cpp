// The text window's effects as script commands: win_close, win_open, flip, subtitle and the effects of
// `special` that belong to the text window.
#include "graphics/picture_loader.h"
#include "script/command_args.h"
#include "script/system_variables.h"
#include "shell/commands.h"
#include "shell/engine.h"
#include "base/encoding.h"
#include "text/scrolling_screens.h"

namespace tavrin::shell {
namespace {

text::WindowEffectContext windowEffectContext(CommandEnv& env) {
  // Built fresh for each command from the command environment, carrying the shell's skip request
  // and effect-busy fields by the same names.
  return {env.host, env.frameClock, env.services.windowContext(), env.shell.skipRequest, env.shell.effectBusy};
}

// special 5: the credits roll of the script "endroll".
void creditRoll(CommandEnv& env) {
  const text::CreditRoll credits = text::readCreditRoll(env.services.loadDataScript("endroll"));
  const graphics::Surface strip = text::renderCreditStrip(credits.lines, env.host.fonts());
  // The run stops once the engine is closed or a quit is requested, and each line it shows goes
  // through hookText.
  text::CreditRun run{env.host, env.host.windowContents(), env.surfaces.sceneSurface, {},
                      [&env] { return env.services.closed() || env.shell.quitRequested; },
                      [&env](std::string_view l) { env.hookText(l); }};
  // Each listed picture gets a slot even when its load fails, so run.pictures stays parallel to
  // credits.pictures.
  for (const text::CreditPicture& picture : credits.pictures) {
    run.pictures.emplace_back();
    graphics::loadGraphic(env.archives, picture.name, run.pictures.back(), env.pictureBuffers);
  }
  text::runCreditRoll(run, credits, strip);
}

}  // namespace

std::string_view Engine::loadDataScript(std::string_view name) {
  // Finding the script marks its scene seen even if the load below then fails; a failed load
  // returns an empty view.
  if (resources::findScript(archives, name)) recollection.markSceneSeen(name);
  if (script::loadScriptBytes(game.script, archives, name, script::LoadMode::Data) != script::LoadResult::Loaded) {
    return {};
  }
  // The view points into game.script.dataBuffer and does not own its bytes.
  return {reinterpret_cast<const char*>(game.script.dataBuffer.data()), static_cast<size_t>(game.script.dataSize)};
}

// sroll: the script "sroll" moving up a column of the black screen; the music stops at its end.
void Engine::scrollScreen() {
  // The menu is locked and the stop flag cleared before the run; the screen mode and the lock are
  // restored after runScrollScreen returns, whether it finished or was stopped.
  shell.menuLocked = true;
  applyMenuState();
  scrollTextScreen_.stopRequested = false;
  shell.screenMode = kScreenScrollText;
  const std::vector<std::string> lines = text::readScrollText(loadDataScript("sroll"));
  const graphics::Surface strip = text::renderScrollStrip(lines, host.fonts(), mirror.fontBold != 0);
  text::ScrollRun run{host, frameClock, scrollTextScreen_.stopRequested,
                      [this] { return closed_ || shell.quitRequested; }, [this](std::string_view l) { commandEnv_.hookText(l); }};
  text::runScrollScreen(run, strip, lines);
  music.setMusic(musicNumbers(), 0);
  shell.screenMode = kScreenGame;
  shell.menuLocked = false;
  applyMenuState();
}



StepResult commandWindow(CommandEnv& env, std::string_view line) {
  const int index = script::matchCommand(line);
  text::WindowEffectContext context = windowEffectContext(env);
  switch (index) {
    case script::kCmdWinClose:
      // In novel mode, win_close is ignored.
      if (!env.novelMode()) text::closeWindow(context);
      break;
    case script::kCmdWinOpen:
      // The quick buttons are redrawn only when openWindow returns true.
      if (text::openWindow(context)) env.services.redrawQuickButtons();
      break;
    case script::kCmdFlip:
      // The slide follows the window-at-bottom system variable.
      text::slideWindow(context, env.game.vars.s(script::kSysWindowAtBottom));
      break;
    case script::kCmdSroll:
      env.services.scrollScreen();
      break;
    case script::kCmdSubtitle: {
      const std::string_view argument = script::commandArgument(line, index);
      // At most two comma-separated parts are taken; a missing second part becomes an empty view.
      const std::vector<std::string_view> parts = script::splitCommas(argument, 2);
      const std::string_view first = parts[0];
      const std::string_view second = parts.size() > 1 ? parts[1] : std::string_view();
      text::EffectText effectText{env.host.fonts(), env.mirror.fontBold != 0};
      // Both lines go through the text hook before the subtitle is shown, the second even when
      // empty.
      env.hookText(first);
      env.hookText(second);
      text::showSubtitle(context, effectText, first, second);
      break;
    }
    default:
      break;
  }
  // The step result comes from the command table for each of these commands, including unmatched
  // ones.
  return tableResult(line);
}

// special "0", "1", "2", "6": the flash, the fixed shake, the letterbox and the completion percentage.
bool textWindowSpecial(CommandEnv& env, std::string_view argument) {
  text::WindowEffectContext context = windowEffectContext(env);
  // Only the first character selects the effect; an empty argument or any unlisted character
  // returns false.
  switch (argument.empty() ? '\0' : argument[0]) {
    case '0': text::flashScreen(context); return true;
    case '1': text::shakeWindow(context, env.mirror.left, env.mirror.top); return true;
    case '2': {
      // The letterbox's top, bottom and scale are parsed from the argument after its first
      // character.
      const text::LetterboxArguments a = text::parseLetterbox(argument.substr(1));
      text::letterbox(context, a.top, a.bottom, a.scale);
      return true;
    }
    // Case '5' runs the credit roll.
    case '5': creditRoll(env); return true;
    case '6': {
      text::EffectText effectText{env.host.fonts(), env.mirror.fontBold != 0};
      // The percentage is derived from global.e and drawn with the mirror's bold setting.
      text::showCompletion(context, effectText, text::completionPercent(env.global.e));
      return true;
    }
    default: return false;
  }
}

}  // namespace tavrin::shell
