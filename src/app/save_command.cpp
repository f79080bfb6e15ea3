// `tavrin save`: show, compare and check save files, the global file and the recollection file.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/commands.h"
#include "app/save_inspect.h"
#include "persist/atomic_file.h"
#include "resources/archive.h"
#include "script/script_store.h"

namespace tavrin::app {
namespace {

// Printed to stdout for --help and to stderr when no subcommand is given.
constexpr const char* kSaveUsage =
    "usage: tavrin save show|diff|check ...\n"
    "\n"
    "  show FILE [--kind save|global|recollection]\n"
    "           print every field of a save file (save/saveNN.dat), the global file (save0.dat) or the\n"
    "           recollection file (kaiso.dat) as JSON, with the problems found in it\n"
    "  diff A B [--json]\n"
    "           list the fields that differ between two files of the same kind\n"
    "  check FILE... [--game GAME_DIR]\n"
    "           check files against the rules a load applies; with --game also that the scripts the\n"
    "           file names exist in that game\n"
    "\n"
    "The kind comes from the file name (save0.dat global, kaiso.dat recollection, anything else a save)\n"
    "unless --kind says. Exit status: 0 nothing found, 1 problems or differences found, 2 bad usage or a\n"
    "file that cannot be read.\n";

// The read limit for every inspected file: 16 << 20 is 16,777,216 bytes.
constexpr size_t kMaxInspectedBytes = 16 << 20;

struct LoadedFile {
  SaveKind kind = SaveKind::Save;
  std::vector<uint8_t> bytes;
};

// The kind is taken from the file name unless --kind names one. A bad --kind is reported as a
// usage error before any read. Callers turn nullopt into exit status 2.
std::optional<LoadedFile> loadFile(const std::string& path, const std::optional<std::string>& kindOption) {
  LoadedFile file;
  file.kind = kindOfFile(path);
  if (kindOption) {
    auto kind = parseKind(*kindOption);
    if (!kind) {
      usageError("save", "--kind takes save, global or recollection");
      return std::nullopt;
    }
    file.kind = *kind;
  }
  auto bytes = persist::readWholeFile(path, kMaxInspectedBytes);
  if (!bytes) {
    std::fprintf(stderr, "tavrin save: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  file.bytes = std::move(*bytes);
  return file;
}

int runShow(const ParsedArgs& args) {
  // positional[0] is the word "show", so a size of 2 means exactly one FILE.
  if (args.positional.size() != 2) return usageError("save", "show takes one FILE");
  auto file = loadFile(args.positional[1], args.value("--kind"));
  if (!file) return 2;
  const Field root = describeFile(file->kind, file->bytes);
  std::fputs(fieldJson(root).c_str(), stdout);
  // Each describer adds a "problems" child to its root, so child() does not return null here. Any
  // problem makes the exit status 1.
  return root.child("problems")->children.empty() ? 0 : 1;
}

int runDiff(const ParsedArgs& args) {
  if (args.positional.size() != 3) return usageError("save", "diff takes two FILEs");
  auto a = loadFile(args.positional[1], args.value("--kind"));
  // The second file is only read when the first succeeded, so a failure prints one error message.
  auto b = a ? loadFile(args.positional[2], args.value("--kind")) : std::nullopt;
  if (!a || !b) return 2;
  // --kind applies to both files. When the kinds still differ, the trees are not compared.
  if (a->kind != b->kind) {
    std::fprintf(stderr, "tavrin save: %s is a %s file and %s a %s file\n", args.positional[1].c_str(),
                 kindName(a->kind), args.positional[2].c_str(), kindName(b->kind));
    return 2;
  }
  // diffFields leaves out the top-level problems list, so only file contents are compared.
  const std::vector<Difference> differences = diffFields(describeFile(a->kind, a->bytes), describeFile(b->kind, b->bytes));
  if (args.has("--json")) {
    std::fputs(differencesJson(differences).c_str(), stdout);
  } else {
    for (const std::string& line : differenceLines(differences)) std::printf("%s\n", line.c_str());
  }
  return differences.empty() ? 0 : 1;
}

int runCheck(const ParsedArgs& args) {
  if (args.positional.size() < 2) return usageError("save", "check takes at least one FILE");
  std::optional<resources::ArchiveSet> archives;
  std::optional<persist::ScriptSizeLookup> game;
  if (auto dir = args.value("--game")) {
    // The lambda below captures the optional by reference. It is only valid while archives lives,
    // which lasts until runCheck returns.
    archives = resources::loadArchiveSet(*dir);
    // A game directory without either script archive is an error rather than a check that would
    // make every script look absent.
    if (archives->data.names.empty() && archives->data2.names.empty()) {
      std::fprintf(stderr, "tavrin save: no script archive in %s\n", dir->c_str());
      return 2;
    }
    game = [&archives](std::string_view name) { return script::storedScriptSize(*archives, name); };
  }
  bool problems = false;
  for (size_t i = 1; i < args.positional.size(); ++i) {
    auto file = loadFile(args.positional[i], args.value("--kind"));
    // An unreadable file stops the run with 2, even when earlier files have already printed
    // problems.
    if (!file) return 2;
    for (const std::string& problem : checkFile(file->kind, file->bytes, game ? &*game : nullptr)) {
      std::printf("%s: %s\n", args.positional[i].c_str(), problem.c_str());
      problems = true;
    }
  }
  // Exit status 1 when any file had at least one problem, otherwise 0.
  return problems ? 1 : 0;
}

}  // namespace

int runSaveCommand(Args args) {
  // The options are parsed once for all subcommands, so for example --json is accepted by show and
  // check and ignored there.
  auto parsed = parseArgs(args, {{"--kind"}, {"--json", false}, {"--game"}}, "save");
  if (!parsed) return 2;
  if (parsed->help || parsed->positional.empty()) {
    // Help goes to stdout with status 0. A missing subcommand prints the same text to stderr with
    // status 2.
    std::fputs(kSaveUsage, parsed->help ? stdout : stderr);
    return parsed->help ? 0 : 2;
  }
  const std::string& sub = parsed->positional[0];
  if (sub == "show") return runShow(*parsed);
  if (sub == "diff") return runDiff(*parsed);
  if (sub == "check") return runCheck(*parsed);
  return usageError("save", "unknown subcommand '" + sub + "'");
}

}  // namespace tavrin::app
