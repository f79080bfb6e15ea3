#pragma once
// The engine state as JSON, for tests and for scenario writers checking a headless run.
#include <string>

#include "shell/engine.h"

namespace tavrin::app {

std::string dumpState(const shell::Engine& engine);

}  // namespace tavrin::app
