#pragma once
// How much of a game's text a player has read: the `mark` lines of every script against the read marks
// of a global file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resources/archive.h"

namespace tavrin::authoring {

struct MarkLine {
  int32_t mark = 0;
  int line = 0;  // 1-based line of the decoded script
  bool read = false;
};

struct ScriptCoverage {
  std::string name;  // as stored in the archive, UTF-8
  std::vector<MarkLine> marks;  // in line order
  int readCount() const;
};

struct CoverageReport {
  std::vector<ScriptCoverage> scripts;  // the scripts with mark lines, by name as the linter orders them
  int read = 0, total = 0;
};

// Every `mark N` line (N from 0 to the last mark the engine records) of the game's scripts, read when bit
// N of `readMarks` (a global file's read-mark set, bit n in byte n >> 3 under 1 << (n & 7)) is set.
CoverageReport measureCoverage(const resources::ArchiveSet& archives, std::span<const uint8_t> readMarks);

}  // namespace tavrin::authoring
