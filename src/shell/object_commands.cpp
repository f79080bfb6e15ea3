// obj_: sprite objects over the scene (graphics/objects.h), with their fields evaluated as expressions and
// the optional frame wait of set, fix and era.
#include <algorithm>

#include "graphics/picture_loader.h"
#include "script/command_args.h"
#include "script/expression.h"
#include "graphics/frame_clock.h"
#include "graphics/objects.h"
#include "graphics/surface_set.h"
#include "platform/host.h"
#include "shell/commands.h"
#include "shell/script_limits.h"

namespace tavrin::shell {
namespace {

// n,x,y[,wait]: each field an expression; `present` says how many fields there were.
struct ObjectFields {
  // Up to four evaluated fields in written order; fields not given stay 0, so "3,10" gives {3, 10,
  // 0, 0} with `present` 2.
  int32_t value[4] = {};
  int present = 0;
};

ObjectFields evaluateFields(std::string_view text, const script::ExpressionContext& context) {
  ObjectFields fields;
  for (std::string_view field : script::splitCommas(text)) {
    // Fields past the fourth are dropped without being evaluated.
    if (fields.present == 4) break;
    fields.value[fields.present++] = script::evaluate(field, context);
  }
  return fields;
}

}  // namespace

StepResult commandObject(CommandEnv& env, std::string_view line) {
  const graphics::ObjectCommand command =
      graphics::matchObjectCommand(script::commandArgument(line, script::kCmdObj));
  // The fields are evaluated for every op, including Load, whose picture name is read again from
  // the raw text after the first comma.
  const ObjectFields f = evaluateFields(command.arguments, env.services.expressionContext());
  const int32_t n = f.value[0], x = f.value[1], y = f.value[2];
  graphics::Surface& back = env.surfaces.backSurface;
  graphics::Surface& window = env.host.windowContents();
  // set, fix, era: the frame clock starts with the command and the wait ends `wait` ms after it.
  auto timed = [&](auto draw) {
    graphics::startFrameClock(env.host, env.frameClock);
    if (draw()) env.host.present();
    const int32_t wait = f.present >= 4 ? std::clamp(f.value[3], 0, kMaxBlockingWaitMs) : 0;
    if (wait != 0) graphics::nextFrame(env.host, env.frameClock, static_cast<uint32_t>(wait));
  };
  switch (command.op) {
    case graphics::ObjectOp::Load: {
      const size_t comma = command.arguments.find(',');
      // Load needs a valid slot and a comma. A bare "3" loads nothing.
      if (!env.objects.slot(n) || comma == std::string_view::npos) break;
      graphics::Surface picture;
      const bool found = graphics::loadGraphic(env.archives, command.arguments.substr(comma + 1), picture, env.pictureBuffers);
      // A picture that fails to load still reaches loadObject, as nullptr.
      graphics::loadObject(env.objects, n, found ? &picture : nullptr);
      break;
    }
    case graphics::ObjectOp::Delete: graphics::deleteObject(env.objects, n); break;
    case graphics::ObjectOp::Set: timed([&] { return graphics::setObject(env.objects, n, x, y, back, window); }); break;
    case graphics::ObjectOp::Fix: timed([&] { return graphics::fixObject(env.objects, n, x, y, back, window); }); break;
    case graphics::ObjectOp::Erase: timed([&] { return graphics::eraseObject(env.objects, n, x, y, back, window); }); break;
    case graphics::ObjectOp::MakeBuffer:
      // The clock restarts only when makeBuffer reports success.
      if (graphics::makeBuffer(env.objects)) graphics::startFrameClock(env.host, env.frameClock);
      break;
    case graphics::ObjectOp::EndBuffer: graphics::endBuffer(env.objects); break;
    case graphics::ObjectOp::ResetBuffer:
      // `bufferExists` is read before resetBuffer runs, so the clock restarts only if a buffer
      // existed when the command arrived.
      if (env.objects.bufferExists) graphics::startFrameClock(env.host, env.frameClock);
      graphics::resetBuffer(env.objects, back);
      break;
    case graphics::ObjectOp::SetInBuffer: graphics::setInBuffer(env.objects, n, x, y); break;
    case graphics::ObjectOp::ShowBuffer:
      if (graphics::showBuffer(env.objects, window)) env.host.present();
      break;
    case graphics::ObjectOp::None: break;
  }
  // Every op, None included, lets the script continue.
  return StepResult::Continue;
}

}  // namespace tavrin::shell
