// `tavrin coverage`: how much of a game's text the global progress file says has been read.
#include <cstdio>
#include <filesystem>
#include <span>

#include "app/cli.h"
#include "app/commands.h"
#include "app/game_dir.h"
#include "base/json_writer.h"
#include "authoring/coverage.h"
#include "persist/atomic_file.h"
#include "persist/global_data.h"

namespace tavrin::app {

using base::JsonWriter;

namespace {

// Printed by parseCommandArgs for --help; it documents exit code 2 for bad usage and for
// unreadable archives or global files.
constexpr const char* kCoverageUsage =
    "usage: tavrin coverage GAME_DIR [--global FILE] [--unread] [--json]\n"
    "\n"
    "Reads every script of the game as the engine does (zr_data2.qar before zr_data.qar) and lists, for\n"
    "each script with mark lines, how many of its marks the global progress file records as read:\n"
    "  SCRIPT: R/N marks read\n"
    "and then the whole game as 'total: R/N marks read'. Marks outside 0-80000 are never recorded\n"
    "and not counted.\n"
    "\n"
    "options:\n"
    "  --global FILE   the global progress file (default: GAME_DIR/save0.dat; without it nothing is read)\n"
    "  --unread        also list each unread mark as SCRIPT:LINE: mark N not read (LINE counted from 1)\n"
    "  --json          print {\"scripts\": [{\"name\", \"marks\": [{\"mark\", \"line\", \"read\"}]}], \"read\",\n"
    "                  \"total\"} instead\n"
    "\n"
    "exit codes: 0 report printed, 2 bad usage, no readable zr_data.qar or an unreadable global file\n";

// The global file can be longer than the sets it holds (the engine reads only those); anything beyond
// this is not a global file.
constexpr uintmax_t kGlobalFileLimit = 1 << 20;

// For example, countText(3, 10) gives "3/10 marks read".
std::string countText(int read, int total) {
  return std::to_string(read) + "/" + std::to_string(total) + " marks read";
}

void printText(const authoring::CoverageReport& report, bool unread) {
  for (const authoring::ScriptCoverage& script : report.scripts) {
    // Script names come from the archives, so control bytes are escaped before printing.
    std::printf("%s: %s\n", escapeControls(script.name).c_str(), countText(script.readCount(), static_cast<int>(script.marks.size())).c_str());
    if (!unread) continue;
    for (const authoring::MarkLine& mark : script.marks) {
      // Only reached with --unread; the line is the mark's line as stored in MarkLine.
      if (!mark.read) std::printf("%s:%d: mark %d not read\n", escapeControls(script.name).c_str(), mark.line, mark.mark);
    }
  }
  std::printf("total: %s\n", countText(report.read, report.total).c_str());
}

void printJson(const authoring::CoverageReport& report) {
  JsonWriter json;
  json.beginObject().key("scripts").beginArray();
  for (const authoring::ScriptCoverage& script : report.scripts) {
    json.beginObject().key("name").value(script.name).key("marks").beginArray();
    for (const authoring::MarkLine& mark : script.marks) {
      json.beginObject().key("mark").value(int64_t{mark.mark}).key("line").value(int64_t{mark.line});
      json.key("read").value(mark.read).endObject();
    }
    json.endArray().endObject();
  }
  json.endArray().key("read").value(int64_t{report.read}).key("total").value(int64_t{report.total}).endObject();
  std::printf("%s\n", json.text().c_str());
}

}  // namespace

int runCoverageCommand(Args args) {
  int exitCode = 0;
  // --global takes a value, while --unread and --json are flags without values.
  auto parsed = parseCommandArgs(args, {{"--global"}, {"--unread", false}, {"--json", false}}, "coverage",
                                 kCoverageUsage, exitCode);
  if (!parsed) return exitCode;
  if (parsed->positional.size() != 1) return usageError("coverage", "expected one GAME_DIR");
  const std::filesystem::path gameDir = parsed->positional[0];
  const std::optional<resources::ArchiveSet> archives = loadGameArchives("coverage", gameDir);
  // Without archives there is nothing to measure, so the command exits 2.
  if (!archives) return 2;
  const std::optional<std::string> named = parsed->value("--global");
  const std::filesystem::path globalFile = named ? std::filesystem::path(*named) : gameDir / persist::kGlobalFileName;
  std::vector<uint8_t> global;
  std::error_code ec;
  // A file named with --global must be readable. The default save0.dat is optional: if it does not
  // exist, `global` stays empty and every mark counts as unread. The error_code overload keeps
  // exists() from throwing.
  if (named || std::filesystem::exists(globalFile, ec)) {
    std::string error;
    // Files larger than kGlobalFileLimit (1 MiB) are refused with an error rather than read.
    auto bytes = persist::readWholeFile(globalFile, kGlobalFileLimit, &error);
    if (!bytes) return commandError("coverage", error);
    global = std::move(*bytes);
  }
  std::span<const uint8_t> readMarks;
  // A file no longer than kGlobalReadOffset leaves readMarks empty. Otherwise the span starts at
  // the read-mark area and is clamped to at most kGlobalReadBytes, so a short file gives a partial
  // set.
  if (global.size() > persist::kGlobalReadOffset) {
    readMarks = std::span<const uint8_t>(global).subspan(persist::kGlobalReadOffset);
    readMarks = readMarks.first(std::min(readMarks.size(), persist::kGlobalReadBytes));
  }
  const authoring::CoverageReport report = authoring::measureCoverage(*archives, readMarks);
  // --json takes precedence; --unread has no effect on the JSON, which always lists every mark
  // with its read state.
  if (parsed->has("--json")) printJson(report);
  else printText(report, parsed->has("--unread"));
  return 0;
}

}  // namespace tavrin::app
