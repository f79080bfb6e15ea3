#pragma once
// A small command-line parser shared by the subcommands: "--name VALUE", "--name=VALUE", "-o VALUE",
// flags without values, and positional arguments. Unknown options are an error.
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"

namespace tavrin::app {

struct OptionSpec {
  std::string name;  // with its dashes: "--layout", "-o"
  bool takesValue = true;
};

struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::vector<std::string>> values;  // every value given, in order
  std::set<std::string> flags;
  bool help = false;

  bool has(const std::string& name) const { return flags.count(name) || values.count(name); }
  std::optional<std::string> value(const std::string& name) const;  // the last one given
};

// Parses `args`; on error prints "tavrin COMMAND: message" to stderr and returns nullopt.
std::optional<ParsedArgs> parseArgs(Args args, const std::vector<OptionSpec>& options, const std::string& command);

// parseArgs for a command with a usage text: nullopt after an error (`exitCode` 2) or after printing
// `usage` for --help (`exitCode` 0).
std::optional<ParsedArgs> parseCommandArgs(Args args, const std::vector<OptionSpec>& options, const std::string& command,
                                           const char* usage, int& exitCode);

// Prints `usage` to standard output and returns exit code 0.
int printUsage(const char* usage);

// Prints "tavrin COMMAND: message" to stderr (a file that cannot be read or written …) and returns exit code 2.
int commandError(const std::string& command, const std::string& message);

// A command's subcommand: its name and what runs it with the arguments after the name.
struct Subcommand {
  std::string_view name;
  int (*run)(Args);
};

// Runs the subcommand args[0] of `command` ("--help" prints `usage`); a missing or unknown one is a
// usage error naming the ones there are.
int runSubcommand(Args args, const std::string& command, std::span<const Subcommand> subcommands, const char* usage);

// The text with every control byte (below 0x20, and 0x7F) written as \xHH, for printing names taken
// from files.
std::string escapeControls(const std::string& text);

// Prints a usage error for `command` and returns exit code 2.
int usageError(const std::string& command, const std::string& message);

}  // namespace tavrin::app
