// obj_: sprite objects over the scene (graphics/objects.h), with their fields evaluated as expressions and
// the optional frame wait of set, fix and era.
#include "graphics/picture_loader.h"
#include "script/command_args.h"
#include "script/expression.h"
#include "shell/engine.h"

namespace tavrin::shell {
namespace {

using script::StepResult;

// n,x,y[,wait]: each field an expression; `present` says how many fields there were.
struct ObjectFields {
  int32_t value[4] = {};
  int present = 0;
};

ObjectFields evaluateFields(std::string_view text, const script::ExpressionContext& context) {
  ObjectFields fields;
  for (std::string_view field : script::splitCommas(text)) {
    if (fields.present == 4) break;
    fields.value[fields.present++] = script::evaluate(field, context);
  }
  return fields;
}

}  // namespace

StepResult Engine::commandObject(std::string_view line) {
  const graphics::ObjectCommand command =
      graphics::matchObjectCommand(script::commandArgument(line, script::kCmdObj));
  const ObjectFields f = evaluateFields(command.arguments, expressionContext());
  const int32_t n = f.value[0], x = f.value[1], y = f.value[2];
  graphics::Surface& back = surfaces.backSurface;
  graphics::Surface& window = host.windowContents();
  // set, fix, era: the frame clock starts with the command and the wait ends `wait` ms after it.
  auto timed = [&](auto draw) {
    graphics::startFrameClock(host, frameClock);
    if (draw()) host.present();
    if (f.present >= 4 && f.value[3] != 0) graphics::nextFrame(host, frameClock, static_cast<uint32_t>(f.value[3]));
  };
  switch (command.op) {
    case graphics::ObjectOp::Load: {
      const size_t comma = command.arguments.find(',');
      if (!objects.slot(n) || comma == std::string_view::npos) break;
      graphics::Surface picture;
      const bool found = graphics::loadGraphic(archives, command.arguments.substr(comma + 1), picture, pictureBuffers);
      graphics::loadObject(objects, n, found ? &picture : nullptr);
      break;
    }
    case graphics::ObjectOp::Delete: graphics::deleteObject(objects, n); break;
    case graphics::ObjectOp::Set: timed([&] { return graphics::setObject(objects, n, x, y, back, window); }); break;
    case graphics::ObjectOp::Fix: timed([&] { return graphics::fixObject(objects, n, x, y, back, window); }); break;
    case graphics::ObjectOp::Erase: timed([&] { return graphics::eraseObject(objects, n, x, y, back, window); }); break;
    case graphics::ObjectOp::MakeBuffer:
      if (graphics::makeBuffer(objects)) graphics::startFrameClock(host, frameClock);
      break;
    case graphics::ObjectOp::EndBuffer: graphics::endBuffer(objects); break;
    case graphics::ObjectOp::ResetBuffer:
      if (objects.bufferExists) graphics::startFrameClock(host, frameClock);
      graphics::resetBuffer(objects, back);
      break;
    case graphics::ObjectOp::SetInBuffer: graphics::setInBuffer(objects, n, x, y); break;
    case graphics::ObjectOp::ShowBuffer:
      if (graphics::showBuffer(objects, window)) host.present();
      break;
    case graphics::ObjectOp::None: break;
  }
  return StepResult::Continue;
}

}  // namespace tavrin::shell
