/*
 * Alternates pumping window events with one engine idle tick, rechecking close and stop after each
 * pump.
 */
#include "shell/main_loop.h"

namespace tavrin::shell {

void runMainLoop(platform::Host& host, Engine& engine, const std::function<bool()>& stop) {
  while (!engine.closed() && !stop()) {
    host.pumpEvents();
    if (engine.closed() || stop()) break;
    engine.appIdle();
  }
}

}  // namespace tavrin::shell
