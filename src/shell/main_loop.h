#pragma once
// The run loop: window messages (input and the 55 ms timer) between game ticks, until the main
// window closes or the runner asks to stop.
#include <functional>

#include "platform/host.h"
#include "shell/engine.h"

namespace tavrin::shell {

void runMainLoop(platform::Host& host, Engine& engine, const std::function<bool()>& stop);

}  // namespace tavrin::shell
