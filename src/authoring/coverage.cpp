/*
 * Counts the `mark N` lines of each loaded script, and how many of them have their bit set in a
 * read-mark set, then sums both over the game. Scripts come from loadGameScripts in its map order.
 * A script that did not load, or has no mark lines, is left out of both the list and the totals.
 */
#include "authoring/coverage.h"

#include "authoring/game_scripts.h"
#include "script/command_table.h"
#include "script/variables.h"

namespace tavrin::authoring {
namespace {

bool bitSet(std::span<const uint8_t> bits, int32_t n) {
  const size_t byte = static_cast<size_t>(n) >> 3;
  // A mark past the end of the set counts as unread rather than reading beyond it.
  return byte < bits.size() && (bits[byte] >> (n & 7)) & 1;
}

// The mark lines of one script: command lines the engine would run as `mark`.
std::vector<MarkLine> markLines(const GameScript& script, std::span<const uint8_t> readMarks) {
  std::vector<MarkLine> marks;
  const std::vector<std::string_view> lines = scriptLines(script.text());
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // Only lines that start with '*' or '@' can be commands, so every other line is passed over
    // before matching.
    if (line.empty() || (line[0] != '*' && line[0] != '@')) continue;
    if (script::matchCommand(line) != script::kCmdMark) continue;
    const int32_t n = script::parseDecimal(script::commandArgument(line, script::kCmdMark));
    // Numbers outside 0 to the last recorded mark, including a negative parse result, are skipped
    // rather than reported.
    if (n < 0 || n > script::kLastReadMark) continue;
    marks.push_back({n, static_cast<int>(i + 1), bitSet(readMarks, n)});
  }
  return marks;
}

}  // namespace

int ScriptCoverage::readCount() const {
  int count = 0;
  for (const MarkLine& m : marks) count += m.read ? 1 : 0;
  return count;
}

CoverageReport measureCoverage(const resources::ArchiveSet& archives, std::span<const uint8_t> readMarks) {
  CoverageReport report;
  for (const auto& [key, script] : loadGameScripts(archives)) {
    if (script.load != script::LoadResult::Loaded) continue;
    ScriptCoverage coverage{script.displayName, markLines(script, readMarks)};
    if (coverage.marks.empty()) continue;
    report.read += coverage.readCount();
    report.total += static_cast<int>(coverage.marks.size());
    report.scripts.push_back(std::move(coverage));
  }
  return report;
}

}  // namespace tavrin::authoring
