/*
 * Shared command-line handling. parseArgs splits the arguments into positional arguments, flags
 * and repeated option values. parseCommandArgs adds --help and the exit code on top of that, and
 * runSubcommand dispatches on the first argument. Errors go to stderr as "tavrin COMMAND: message"
 * with exit code 2, while printing usage gives 0.
 */
#include "app/cli.h"

#include <cstdio>

namespace tavrin::app {

std::optional<std::string> ParsedArgs::value(const std::string& name) const {
  auto it = values.find(name);
  // A name with an empty value list counts as absent, the same as a name never given.
  if (it == values.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

std::string escapeControls(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass through unchanged, so multi-byte text stays as it is. For example,
    // a tab (0x09) becomes the four characters \x09, which with the terminator fill `escaped`
    // exactly.
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
  }
  return out;
}

int usageError(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "tavrin %s: %s (see 'tavrin %s --help')\n", command.c_str(), message.c_str(),
               command.c_str());
  return 2;
}

int printUsage(const char* usage) {
  std::fputs(usage, stdout);
  return 0;
}

int commandError(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "tavrin %s: %s\n", command.c_str(), message.c_str());
  return 2;
}

std::optional<ParsedArgs> parseCommandArgs(Args args, const std::vector<OptionSpec>& options, const std::string& command,
                                           const char* usage, int& exitCode) {
  auto parsed = parseArgs(args, options, command);
  // exitCode is set to 2 before the parse and to 0 after it, so a nullopt caused by --help leaves
  // 0.
  exitCode = 2;
  if (!parsed) return std::nullopt;
  exitCode = 0;
  if (parsed->help) {
    printUsage(usage);
    return std::nullopt;
  }
  return parsed;
}

int runSubcommand(Args args, const std::string& command, std::span<const Subcommand> subcommands, const char* usage) {
  std::string names;
  for (size_t i = 0; i < subcommands.size(); ++i) {
    // Separators give "a" for one name, "a or b" for two and "a, b or c" for three.
    names += (i == 0 ? "" : i + 1 == subcommands.size() ? " or " : ", ") + std::string(subcommands[i].name);
  }
  if (args.empty()) return usageError(command, "missing the subcommand (" + names + ")");
  // --help here is recognised only as the first argument; after a subcommand name it is that
  // subcommand's to handle.
  if (args[0] == "--help" || args[0] == "-h") return printUsage(usage);
  for (const Subcommand& sub : subcommands) {
    if (args[0] == sub.name) return sub.run(args.subspan(1));
  }
  return usageError(command, "unknown subcommand '" + args[0] + "'");
}

std::optional<ParsedArgs> parseArgs(Args args, const std::vector<OptionSpec>& options, const std::string& command) {
  ParsedArgs parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --help anywhere sets the flag but parsing continues, so an unknown option later in the
    // arguments is still an error.
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    // A lone "-", "--" and anything not starting with '-' are positional. "--" does not stop
    // option parsing of the arguments after it.
    if (arg.size() < 2 || arg[0] != '-' || arg == "--") {
      parsed.positional.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Only arguments starting with "--" can carry "=VALUE"; "-o=x" is looked up whole as the name
    // "-o=x".
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& o : options) {
      // If two specs share a name, the last one wins.
      if (o.name == name) spec = &o;
    }
    if (!spec) {
      usageError(command, "unknown option " + name);
      return std::nullopt;
    }
    if (!spec->takesValue) {
      parsed.flags.insert(name);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        usageError(command, "option " + name + " needs a value");
        return std::nullopt;
      }
      // The next argument is taken as the value even when it starts with '-'.
      inlineValue = args[++i];
    }
    // Repeated options keep every value in order; value() returns the last.
    parsed.values[name].push_back(*inlineValue);
  }
  return parsed;
}

}  // namespace tavrin::app
