// `tavrin lint`: the static checks a scenario writer runs on a game before shipping it.
#include <cstdio>
#include <filesystem>

#include "app/cli.h"
#include "app/commands.h"
#include "app/game_dir.h"
#include "authoring/lint.h"
#include "platform/movie.h"
#include "resources/archive.h"

namespace tavrin::app {
namespace {

constexpr const char* kLintUsage =
    "usage: tavrin lint GAME_DIR\n"
    "\n"
    "Checks the game whose archives are in GAME_DIR, reading every script as the engine does:\n"
    "  - every script of zr_data.qar and zr_data2.qar loads and is valid Shift-JIS;\n"
    "  - no line is over 2047 bytes (the engine reads only that much of it);\n"
    "  - every go and if label, every chain and call script and its :label exists\n"
    "    (call $d is chosen at run time and not checked), and no label is defined twice;\n"
    "  - every '{' list is closed by a '}' line and every '{:name' block by '}:name';\n"
    "  - every command line ('*' or '@') names a command;\n"
    "  - every picture, voice, sound effect, music number and animation named in a command is held by\n"
    "    an archive the engine looks it up in;\n"
    "  - every roll file is a script of the game (read as data: its lines are not checked as commands);\n"
    "  - every movie is a plain file name of a file in GAME_DIR that opens as a movie.\n"
    "\n"
    "Prints one finding per line as SCRIPT:LINE: message, LINE counting the script's lines from 1\n"
    "(SCRIPT: message for a whole script or archive).\n"
    "\n"
    "exit codes: 0 nothing found, 1 findings printed, 2 bad usage, or no readable zr_data.qar in GAME_DIR\n";

}  // namespace

int runLintCommand(Args args) {
  int exitCode = 0;
  // The empty option list means lint takes no options of its own; only the GAME_DIR positional is
  // expected.
  auto parsed = parseCommandArgs(args, {}, "lint", kLintUsage, exitCode);
  if (!parsed) return exitCode;
  // Exactly one positional is required: none or two directories are both usage errors.
  if (parsed->positional.size() != 1) return usageError("lint", "expected one GAME_DIR");
  const std::filesystem::path gameDir = parsed->positional[0];
  const std::optional<resources::ArchiveSet> archives = loadGameArchives("lint", gameDir);
  // loadGameArchives has already printed the reason, and 2 is the exit code the usage gives for a
  // bad directory or no readable zr_data.qar.
  if (!archives) return 2;
  // The lint decides whether a movie file is usable through this callback: a file counts as a
  // movie when the platform opens it, and the opened object is dropped at once since only success
  // matters.
  const authoring::MovieFiles movies{gameDir, [](const std::filesystem::path& file) {
                                       return platform::openMovieFile({file.string(), 80, 60, 22050}) != nullptr;
                                     }};
  // The report is built from the already loaded archives, so each script is read once from memory
  // rather than from GAME_DIR again.
  authoring::LintReport report = authoring::lintGame(*archives, movies);
  // Findings print in the order the report holds them, one formatted line each, all to standard
  // output.
  for (const authoring::LintFinding& finding : report.findings) {
    std::printf("%s\n", authoring::formatFinding(finding).c_str());
  }
  // Any finding, of any kind, makes the exit status 1; an empty report gives 0.
  return report.clean() ? 0 : 1;
}

}  // namespace tavrin::app
