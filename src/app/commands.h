#pragma once
// The `tavrin` subcommands. Each takes its arguments after the subcommand name and returns the exit code.
#include <span>
#include <string>

namespace tavrin::app {

using Args = std::span<const std::string>;

int runPlayCommand(Args args);
int runQarCommand(Args args);
int runScriptCommand(Args args);
int runImageCommand(Args args);
int runWadyCommand(Args args);
int runLintCommand(Args args);
int runEffectsSheetCommand(Args args);
int runSaveCommand(Args args);
int runAnimCommand(Args args);
int runCoverageCommand(Args args);

}  // namespace tavrin::app
