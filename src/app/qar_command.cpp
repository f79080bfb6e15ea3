// `tavrin qar`: build, list and unpack resource archives.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/cli.h"
#include "app/commands.h"
#include "authoring/archive_writer.h"
#include "persist/atomic_file.h"
#include "resources/archive.h"
#include "base/encoding.h"

namespace tavrin::app {
namespace {

namespace fs = std::filesystem;
using resources::Archive;
using resources::Layout;

// Top-level help handed to runSubcommand together with kSubcommands.
constexpr const char* kQarUsage =
    "usage: tavrin qar create|list|extract ...\n"
    "\n"
    "  create   build an archive from files\n"
    "  list     show an archive's entries\n"
    "  extract  copy entries out of an archive\n"
    "\n"
    "Run 'tavrin qar SUBCOMMAND --help' for its options. Exit status: 0 on success, 2 on any error.\n";

// The name-width rules described here are applied by authoring::writeArchive; runCreate only
// parses and passes the optional --name-length on.
constexpr const char* kCreateUsage =
    "usage: tavrin qar create --layout S|G [--name-length N] OUT.qar FILE...\n"
    "\n"
    "Builds OUT.qar from the FILEs; each entry is named after its file (a UTF-8 name is stored as\n"
    "Shift-JIS). Layout S (the script archives zr_data.qar and zr_data2.qar) holds names of up to 15\n"
    "bytes. Layout G holds names of up to N-1 bytes; N defaults to the smallest width that fits the\n"
    "longest name, at least 16. The archive is written to a temporary file and renamed into place.\n";

// The name-based default described here is what openArchive gets from resources::layoutForFileName
// before --layout overrides it.
constexpr const char* kListUsage =
    "usage: tavrin qar list [--layout S|G] ARCHIVE\n"
    "\n"
    "Prints one line per entry: name, offset and size in bytes. Without --layout the layout follows the\n"
    "file name: zr_data.qar and zr_data2.qar are S, every other archive is G.\n";

// The refused names listed here are enforced by isPlainFileName, which also refuses an empty name
// and any name containing control characters.
constexpr const char* kExtractUsage =
    "usage: tavrin qar extract [--layout S|G] ARCHIVE [NAME...] -o DIR\n"
    "\n"
    "Writes the named entries (all of them when no NAME is given) into DIR, one file per entry.\n"
    "Names are matched blind to the case of a-z. An entry whose name is not a plain file name\n"
    "(containing '/', '\\', ':', or being '.' or '..') is refused. Without --layout the layout\n"
    "follows the file name, as for 'list'.\n";

// Every qar error is reported under the "qar" tag, and the function returns whatever status
// commandError produces.
int fail(const std::string& message) { return commandError("qar", message); }

// Reports like fail but returns false, so extractOne can report a fault and return in one
// statement while runExtract goes on with the remaining entries.
bool refuse(const std::string& message) {
  fail(message);
  return false;
}

// Only the single letters S and G are accepted, compared through text::equalsFolded. Anything else
// yields nullopt so the caller can quote the rejected value.
std::optional<Layout> parseLayout(const std::string& value) {
  if (text::equalsFolded(value, "S")) return Layout::S;
  if (text::equalsFolded(value, "G")) return Layout::G;
  return std::nullopt;
}

// from_chars must consume the whole string and the value must be at least 1. For example, "12x"
// fails the end check, "0" and "-3" fail n < 1, an empty string or "+5" gives invalid_argument,
// and a value beyond int32 gives result_out_of_range.
std::optional<int32_t> parsePositive(const std::string& value) {
  int32_t n = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n < 1) return std::nullopt;
  return n;
}

// Loads the index, reporting a missing or damaged archive; the layout comes from --layout or the name.
std::optional<Archive> openArchive(const ParsedArgs& parsed, const std::string& command, const fs::path& path) {
  // The layout implied by the file name is only the default; a valid --layout replaces it, and an
  // invalid one stops before the file is read.
  Layout layout = resources::layoutForFileName(path.string());
  if (auto value = parsed.value("--layout")) {
    auto chosen = parseLayout(*value);
    if (!chosen) {
      usageError(command, "--layout must be S or G, not '" + *value + "'");
      return std::nullopt;
    }
    layout = *chosen;
  }
  Archive archive = resources::loadArchiveIndex(path, layout);
  // Missing and unreadable archives are reported with the loader's own message. Any other status
  // except Corrupt falls through and the archive is returned.
  if (archive.status == resources::ArchiveStatus::Missing || archive.status == resources::ArchiveStatus::Unreadable) {
    fail(archive.error);
    return std::nullopt;
  }
  if (archive.status == resources::ArchiveStatus::Corrupt) {
    // The path and the layout that was tried are put in front of the loader's message, so the
    // output shows which layout the index was read under.
    fail(path.string() + " is not a valid layout " + (layout == Layout::S ? "S" : "G") +
         " archive: " + archive.error);
    return std::nullopt;
  }
  return archive;
}

// Reads every input file fully into memory before anything is written, so an unreadable input
// stops the command without producing an archive.
int runCreate(Args args) {
  const std::string command = "qar create";
  auto parsed = parseArgs(args, {{"--layout"}, {"--name-length"}}, command);
  // parseArgs has already reported the problem, so only the status is returned here.
  if (!parsed) return 2;
  if (parsed->help) return printUsage(kCreateUsage);
  auto layoutValue = parsed->value("--layout");
  // Unlike list and extract, create has no layout default taken from the file name.
  if (!layoutValue) return usageError(command, "--layout S|G is required");
  auto layout = parseLayout(*layoutValue);
  if (!layout) return usageError(command, "--layout must be S or G, not '" + *layoutValue + "'");
  // Stays nullopt when the option is absent, which leaves writeArchive to pick the width itself.
  std::optional<int32_t> nameLength;
  if (auto value = parsed->value("--name-length")) {
    nameLength = parsePositive(*value);
    if (!nameLength) return usageError(command, "--name-length must be a positive number, not '" + *value + "'");
  }
  // positional[0] is the output and the rest are inputs. With only the output given, writeArchive
  // receives an empty entry list.
  if (parsed->positional.empty()) return usageError(command, "missing the output archive");

  std::vector<authoring::ArchiveInput> entries;
  for (size_t i = 1; i < parsed->positional.size(); ++i) {
    const fs::path file = parsed->positional[i];
    std::string readError;
    // UINTMAX_MAX puts no size cap on an input.
    auto bytes = persist::readWholeFile(file, UINTMAX_MAX, &readError);
    if (!bytes) return fail(readError);
    // The entry name is the last path component only, so inputs with the same file name from
    // different directories give two entries with one name.
    entries.push_back({file.filename().string(), std::move(*bytes)});
  }
  const fs::path out = parsed->positional[0];
  // An empty string means success; any other text is the reason for the failure.
  std::string error = authoring::writeArchive(out, entries, *layout, nameLength);
  return error.empty() ? 0 : fail(error);
}

// The display width of a Shift-JIS name equals its byte length: a two-byte character is full width.
void printListing(const Archive& archive, uint64_t fileSize) {
  // The name column starts at 4 and the numeric columns at 1, so an archive with no entries prints
  // nothing and the widths are never used.
  size_t nameWidth = 4, offsetWidth = 1, sizeWidth = 1;
  for (int i = 0; i < archive.entryCount; ++i) {
    nameWidth = std::max(nameWidth, archive.storedNames[i].size());
    offsetWidth = std::max(offsetWidth, std::to_string(archive.offsets[i]).size());
    sizeWidth = std::max(sizeWidth, std::to_string(archive.sizes[i]).size());
  }
  for (int i = 0; i < archive.entryCount; ++i) {
    const int64_t offset = archive.offsets[i], size = archive.sizes[i];
    // An entry counts as inside when its range ends at or before the file's end. For offset 100
    // and size 50 in a 120-byte file, 150 > 120, so it is flagged. Negative fields are rejected
    // before the sum is cast.
    const bool inside = offset >= 0 && size >= 0 && static_cast<uint64_t>(offset + size) <= fileSize;
    const std::string& name = archive.storedNames[i];
    // Padding is computed from the stored Shift-JIS byte length, not from the converted UTF-8
    // text, for the reason given above printListing.
    std::printf("%s%*s  %*d  %*d%s\n", escapeControls(text::sjisToUtf8(name)).c_str(),
                static_cast<int>(nameWidth - name.size()),
                "", static_cast<int>(offsetWidth), archive.offsets[i], static_cast<int>(sizeWidth), archive.sizes[i],
                inside ? "" : "  (lies outside the file)");
  }
}

int runList(Args args) {
  const std::string command = "qar list";
  auto parsed = parseArgs(args, {{"--layout"}}, command);
  if (!parsed) return 2;
  if (parsed->help) return printUsage(kListUsage);
  // The archive path is the only positional argument list accepts.
  if (parsed->positional.size() != 1) return usageError(command, "expected exactly one ARCHIVE");
  const fs::path path = parsed->positional[0];
  auto archive = openArchive(*parsed, command, path);
  if (!archive) return 2;
  std::error_code ec;
  // The error_code overload keeps a failing size query from throwing. A size of 0 is passed
  // instead, so every entry with a nonzero extent is marked as outside.
  const uintmax_t fileSize = fs::file_size(path, ec);
  printListing(*archive, ec ? 0 : fileSize);
  return 0;
}

// An entry name becomes one file inside the output directory and nothing else; control characters
// (a line break, an escape sequence) would make a name that misleads whoever lists the folder.
bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  const bool control = std::any_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; });
  return !control && name.find_first_of("/\\:") == std::string::npos;
}

// The indexes to extract: the named entries (all must exist), or every entry a lookup can reach.
std::optional<std::vector<int>> chooseEntries(const Archive& archive, const std::vector<std::string>& names,
                                              const fs::path& path) {
  std::vector<int> chosen;
  for (const std::string& name : names) {
    auto stored = text::utf8ToSjis(name);
    int index = stored ? resources::findEntry(archive, *stored) : -1;
    if (index < 0) {
      fail("no entry named '" + name + "' in " + path.string());
      return std::nullopt;
    }
    chosen.push_back(index);
  }
  // Explicit names replace the default of taking every entry.
  if (!names.empty()) return chosen;
  for (int i = 0; i < archive.entryCount; ++i) {
    // An entry is kept only when a lookup of its own name lands back on it. A later entry that the
    // lookup resolves to an earlier index is skipped with a warning on stderr, and the command
    // does not fail because of it.
    if (resources::findEntry(archive, archive.names[i]) == i) {
      chosen.push_back(i);
    } else {
      std::fprintf(stderr, "tavrin qar: skipping entry %d '%s': an earlier entry has the same name\n", i,
                   escapeControls(text::sjisToUtf8(archive.storedNames[i])).c_str());
    }
  }
  return chosen;
}

bool extractOne(const Archive& archive, int index, const fs::path& dir) {
  const std::string& stored = archive.storedNames[index];
  // A strict conversion, unlike the lossy sjisToUtf8 used for display, so an undecodable name is
  // refused rather than written under a name with replacement characters.
  auto name = text::convert(stored, text::CodePage::ShiftJis, text::CodePage::Utf8);
  if (!name) return refuse("entry " + std::to_string(index) + " has a name that is not Shift-JIS text");
  // The check runs on the converted UTF-8 name, which is the name actually joined onto dir.
  if (!isPlainFileName(*name)) {
    return refuse("refusing entry '" + escapeControls(*name) +
                  "': it is not a plain file name and could write outside " + dir.string());
  }
  std::vector<uint8_t> bytes;
  if (!resources::readEntry(archive, index, bytes)) {
    return refuse("entry '" + *name + "' cannot be read: it lies outside the archive file");
  }
  // A new file created in DIR and renamed over the name: a link already at that name is replaced, never
  // followed, so nothing is written outside DIR.
  std::string error;
  if (!persist::writeFileAtomic(dir / *name, bytes, &error)) return refuse(error);
  return true;
}

// The archive is opened and the entries chosen before the output directory is created, so a bad
// archive or an unknown NAME leaves no new directory behind.
int runExtract(Args args) {
  const std::string command = "qar extract";
  auto parsed = parseArgs(args, {{"--layout"}, {"-o"}}, command);
  if (!parsed) return 2;
  if (parsed->help) return printUsage(kExtractUsage);
  auto dirValue = parsed->value("-o");
  // -o is checked before the archive is opened, so a missing DIR is a usage error even when the
  // archive is fine.
  if (!dirValue) return usageError(command, "-o DIR is required");
  if (parsed->positional.empty()) return usageError(command, "missing the ARCHIVE");
  const fs::path path = parsed->positional[0];
  auto archive = openArchive(*parsed, command, path);
  if (!archive) return 2;
  const std::vector<std::string> names(parsed->positional.begin() + 1, parsed->positional.end());
  auto chosen = chooseEntries(*archive, names, path);
  if (!chosen) return 2;
  const fs::path dir = *dirValue;
  std::error_code ec;
  // A directory that already exists is not an error. The error_code overload reports other
  // failures without throwing.
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());
  bool allWritten = true;
  // extractOne comes first in the && so it still runs for every entry after a failure. With
  // allWritten first, short-circuiting would skip the remaining entries.
  for (int index : *chosen) allWritten = extractOne(*archive, index, dir) && allWritten;
  return allWritten ? 0 : 2;
}

// Maps each subcommand word to its handler for runSubcommand.
constexpr Subcommand kSubcommands[] = {{"create", runCreate}, {"list", runList}, {"extract", runExtract}};

}  // namespace

int runQarCommand(Args args) {
  return runSubcommand(args, "qar", kSubcommands, kQarUsage);
}

}  // namespace tavrin::app
