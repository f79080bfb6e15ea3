/*
 * Dispatches the tavrin command line: the first argument picks a command from a fixed table, and
 * the remaining arguments go to that command's run function, whose result becomes the process exit
 * status. Help and version are answered before the lookup, and a name matching no table entry
 * prints the usage with exit 2.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"

namespace {

constexpr const char* kUsage =
    "usage: tavrin COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  play [GAME_DIR]      play a game (default: the current directory)\n"
    "  qar list|extract|create   inspect, unpack and build resource archives\n"
    "  script encode|decode      convert scenario scripts between UTF-8 text and the stored form\n"
    "  image encode|decode       convert pictures between PNG and the packed form (decode also reads JPEG)\n"
    "  wady encode|decode        convert sounds between WAV files and the compressed WADY form\n"
    "  anim create|info          make animation entries from PNG frames, and inspect them\n"
    "  lint GAME_DIR        check a game's scripts and the names they use\n"
    "  effects-sheet OLD NEW OUT  draw every transition's frames, from picture OLD to NEW, on one sheet\n"
    "  save show|diff|check      show, compare and check save files and the global progress files\n"
    "  coverage GAME_DIR    how many of each script's marks the global progress file has read\n"
    "\n"
    "Run 'tavrin COMMAND --help' for the options of a command, 'tavrin --version' for the version.\n";

// Pairs a command name with the function that runs it; the function receives the arguments after
// the name.
struct Command {
  std::string_view name;
  int (*run)(tavrin::app::Args);
};

// The table order matches the usage listing; names must be distinct, since the loop in main takes
// the first match.
constexpr Command kCommands[] = {
    {"play", tavrin::app::runPlayCommand},
    {"qar", tavrin::app::runQarCommand},
    {"script", tavrin::app::runScriptCommand},
    {"image", tavrin::app::runImageCommand},
    {"wady", tavrin::app::runWadyCommand},
    {"anim", tavrin::app::runAnimCommand},
    {"lint", tavrin::app::runLintCommand},
    {"effects-sheet", tavrin::app::runEffectsSheetCommand},
    {"save", tavrin::app::runSaveCommand},
    {"coverage", tavrin::app::runCoverageCommand},
};

}  // namespace

int main(int argc, char** argv) {
  // Drops the program name; an empty vector means no command was given.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    // With no arguments the usage is an error, printed to stderr with exit 2; asked for with help,
    // it goes to stdout with exit 0.
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    std::printf("tavrin %s\n", TAVRIN_VERSION);
    return 0;
  }
  for (const Command& command : kCommands) {
    // subspan(1) hands the command only its own arguments, without the command name; the span
    // views args, which lives until main returns.
    if (args[0] == command.name) return command.run(tavrin::app::Args(args).subspan(1));
  }
  std::fprintf(stderr, "tavrin: unknown command '%s'\n\n%s", args[0].c_str(), kUsage);
  return 2;
}
