/*
 * Loads every script name of both archives through the engine's own script loader, reusing one
 * ScriptState for all of them. For each script that loads, the decoded buffer is copied out; for
 * each that does not, a reason is recorded. Line starts are computed alongside, so offsets can be
 * turned into line numbers.
 */
#include "authoring/game_scripts.h"

#include "base/encoding.h"
#include "resources/game_files.h"
#include "script/script_state.h"

namespace tavrin::authoring {
namespace {

std::string describeLoadProblem(script::LoadResult result, const resources::Found& found) {
  const std::string archive = found.archive->fileName.filename().string();
  if (result == script::LoadResult::TooLarge) {
    // Only TooLarge names a size, taken from the archive's size table at the found index; any
    // other failure is reported as unreadable.
    return "it is " + std::to_string(found.archive->sizes[static_cast<size_t>(found.index)]) +
           " bytes; at most " + std::to_string(script::kScriptBufferSize) + " fit";
  }
  return "its bytes cannot be read from " + archive;
}

std::vector<int32_t> lineStartsOf(const std::vector<uint8_t>& bytes) {
  std::vector<int32_t> starts{0};
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A trailing NUL adds a start equal to the size: the bytes "a", NUL, "b", NUL give starts 0, 2
    // and 4.
    if (bytes[i] == 0) starts.push_back(static_cast<int32_t>(i + 1));
  }
  return starts;
}

}  // namespace

std::map<std::string, GameScript> loadGameScripts(const resources::ArchiveSet& archives) {
  std::map<std::string, GameScript> scripts;
  auto probe = std::make_unique<script::ScriptState>();
  // zr_data2.qar is walked first, so its entries claim a name before the copy in zr_data.qar is
  // seen.
  for (const resources::Archive* archive : {&archives.data2, &archives.data}) {
    for (size_t i = 0; i < archive->names.size(); ++i) {
      const std::string& key = archive->names[i];
      if (scripts.count(key)) continue;  // shadowed by zr_data2.qar or an earlier entry
      GameScript& entry = scripts[key];
      entry.displayName = text::sjisToUtf8(archive->storedNames[i]);
      entry.load = script::loadScriptBytes(*probe, archives, key, script::LoadMode::Run);
      if (entry.load != script::LoadResult::Loaded) {
        entry.loadProblem = describeLoadProblem(entry.load, resources::findScript(archives, key));
        continue;
      }
      // Copied at once, because the next load overwrites the probe's buffer.
      entry.bytes.assign(probe->scriptBuffer.begin(), probe->scriptBuffer.begin() + probe->scriptSize);
      entry.lineStarts = lineStartsOf(entry.bytes);
    }
  }
  return scripts;
}

std::vector<std::string_view> scriptLines(std::string_view rest) {
  std::vector<std::string_view> lines;
  while (!rest.empty()) {
    const size_t end = rest.find('\0');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace tavrin::authoring
