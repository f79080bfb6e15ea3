#pragma once
// Static checks a scenario writer runs before shipping a game. Every check applies the engine's own
// reading and matching rules (label search, command matching, block skipping, archive search order),
// so a finding describes what the engine would really do with the line.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "resources/archive.h"

namespace tavrin::authoring {

struct LintFinding {
  std::string script;   // the script's name as stored, or an archive's file name (UTF-8)
  int line = 0;         // 1-based line of the decoded script; 0 for the script or archive as a whole
  std::string message;  // UTF-8
  int column = 0;       // 1-based character of the line the finding points at; 0 for the line as a whole
};

struct LintReport {
  std::vector<LintFinding> findings;  // by script name (blind to case), then by line
  bool clean() const { return findings.empty(); }
};

// The movies' files live in the game directory itself; `opens` says whether a file plays as a movie
// (the caller's decoder). Without a directory, movie names are checked only for being plain file names.
struct MovieFiles {
  std::filesystem::path gameDir;
  std::function<bool(const std::filesystem::path&)> opens;
};

// Checks every script of zr_data.qar and zr_data2.qar (the latter shadows the former for a name)
// against the game's other archives and its movie files.
LintReport lintGame(const resources::ArchiveSet& archives, const MovieFiles& movies = {});

// "SCRIPT:LINE: message" ("SCRIPT:LINE:COLUMN: message" for a place in the line), or "SCRIPT: message"
// for a finding about the whole script or archive.
std::string formatFinding(const LintFinding& finding);

}  // namespace tavrin::authoring
