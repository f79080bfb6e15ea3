// anim, animq: plays an animation entry from zr_anim.qar or zr_anim2.qar (graphics/animation.h) with its
// sound, the menu bar locked and the interpreter waiting.
#include "graphics/animation.h"
#include "script/command_args.h"
#include "script/expression.h"
#include "audio/music.h"
#include "audio/sound_system.h"
#include "resources/archive.h"
#include "script/system_variables.h"
#include "shell/commands.h"
#include "shell/engine_state.h"
#include "persist/settings_mirror.h"
#include "platform/host.h"
#include "base/encoding.h"

namespace tavrin::shell {
namespace {

// Arguments of one anim or animq line; name and skippable are views, not copies.
struct AnimArguments {
  std::string_view name;
  int32_t x = 0, y = 0;
  std::string_view skippable;  // an expression
};

// name,x,y,skippable: the name ends at the first comma, x and y are decimals.
AnimArguments parseAnimArguments(std::string_view text) {
  // At most four parts are taken; without a fourth, skippable stays empty and evaluate decides
  // what an empty expression means.
  const std::vector<std::string_view> parts = script::splitCommas(text, 4);
  AnimArguments a;
  a.name = parts[0];
  a.x = script::decimalAt(parts, 1);
  a.y = script::decimalAt(parts, 2);
  if (parts.size() > 3) a.skippable = parts[3];
  return a;
}

// Byte 5 is the letter after "anim", so "animq" and "ANIMQ" both select the doubled playback.
bool isAnimq(std::string_view line) { return line.size() > 5 && (line[5] == 'q' || line[5] == 'Q'); }

// The sound: from memory up to 3,999,999 bytes, else streamed through the music channel. Returns how to
// stop it.
enum class AnimationSound { None, Memory, Streamed };

// Relies on checkAnimEntry having accepted the entry, since the sound range is cut from bytes
// without a check here; the result tells the caller which channel to stop afterwards.
AnimationSound startAnimationSound(CommandEnv& env, const graphics::AnimEntry& entry, std::span<const uint8_t> bytes) {
  if (entry.soundLength == 0) return AnimationSound::None;
  const std::span<const uint8_t> data =
      bytes.subspan(static_cast<size_t>(entry.soundOffset), static_cast<size_t>(entry.soundLength));
  if (entry.soundLength <= graphics::kAnimMemorySoundLimit) {
    env.sound.playAnimationSound(data);
    return AnimationSound::Memory;
  }
  env.music.startAnimationSoundtrack(data);
  return AnimationSound::Streamed;
}

}  // namespace

StepResult commandAnim(CommandEnv& env, std::string_view line) {
  const bool doubled = isAnimq(line);
  // The arguments start after "animq " (7 bytes) or "anim " (6); for example "anim op,10,20,1"
  // gives "op,10,20,1", and a line no longer than the prefix gives empty arguments.
  const AnimArguments a = parseAnimArguments(line.size() > (doubled ? 7u : 6u) ? line.substr(doubled ? 7 : 6) : "");
  const resources::Archive* order[] = {&env.archives.anim[0], &env.archives.anim[1]};
  const resources::Found found = resources::findInOrder(order, a.name);
  std::vector<uint8_t> bytes;
  // Any failure to find, read, parse or validate the entry ends the step before any state is
  // touched.
  if (!found || !resources::readEntry(*found.archive, found.index, bytes)) return StepResult::EndStep;
  const std::optional<graphics::AnimEntry> entry = graphics::readAnimEntry(bytes);
  if (!entry || !graphics::checkAnimEntry(*entry, bytes.size())) return StepResult::EndStep;
  // Only animq demands positive dimensions within the half limits; plain anim skips this check.
  const bool fitsScreen = entry->width > 0 && entry->height > 0 && entry->width <= graphics::kAnimHalfWidthLimit &&
                          entry->height <= graphics::kAnimHalfHeightLimit;
  if (doubled && !fitsScreen) return StepResult::EndStep;
  // Evaluated before the menu is locked, so a failure here leaves the shell unchanged.
  const bool skippable = script::evaluate(a.skippable, env.services.expressionContext()) != 0;

  env.shell.menuLocked = true;
  env.services.applyMenuState();
  const AnimationSound started = startAnimationSound(env, *entry, bytes);
  // The skip request is reset so a skip left from earlier cannot cut this animation short, and
  // lastAnimation is cleared so an old skipped flag is not read.
  env.shell.modalOpen = env.shell.effectBusy = true;
  env.shell.skipRequest = graphics::kSkipNone;
  env.lastAnimation = {};
  env.lastAnimation.name = text::sjisToUtf8(a.name);
  graphics::AnimationContext context{env.host, env.surfaces.backSurface, env.shell.skipRequest, env.mirror.animQuality};
  graphics::playAnimation(context, *entry, bytes, a.x, a.y, doubled, skippable, env.lastAnimation);
  // S40 is only ever set to 1 here, never reset.
  if (env.lastAnimation.skipped) env.game.vars.s(script::kSysAnimationSkipped) = 1;
  if (started == AnimationSound::Memory) env.sound.stopAnimationSound();
  if (started == AnimationSound::Streamed) env.music.stopMusicChannel();
  env.shell.modalOpen = env.shell.effectBusy = false;
  // The flags are undone in the reverse order of setting them, and a close asked for during
  // playback is taken up only after that.
  env.shell.menuLocked = false;
  env.services.applyMenuState();
  env.services.askDeferredClose();
  return StepResult::EndStep;
}

}  // namespace tavrin::shell
