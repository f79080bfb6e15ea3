/*
 * Converts the player's global progress to and from its two files and runs the save sequence.
 * globalSets gives a single table of the four bit sets with their file offsets, so the merge and
 * the writer walk the same layout. saveGlobalData first reads the global file and ORs it into
 * memory, then rewrites that file only if it changed, stores the ten global values in the settings
 * and rewrites the recollection file. Each failed write becomes one "PATH: REASON" built by
 * writeFailure. The recollection parser gathers every problem instead of stopping at the first,
 * and the start-up read accepts the records only when there are none.
 */
#include "persist/global_data.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "persist/atomic_file.h"
#include "platform/files/file_io.h"
#include "base/byte_order.h"
#include "base/encoding.h"

namespace tavrin::persist {
namespace {

// One set's place in the global file. Byte is const for a const GlobalState, so the same table
// serves both the merge and the writer.
template <typename Byte>
struct SetPlace {
  size_t offset;
  size_t bytes;
  Byte* memory;
};

// The four sets of the global file in its order; Global is GlobalState or const GlobalState.
template <typename Global>
auto globalSets(Global& g) {
  using Byte = std::remove_reference_t<decltype(g.e.bytes[0])>;
  // The offsets ascend (0, 128, 384, 640), and mergeGlobalFile relies on this to stop at the first
  // set that starts past the file's end.
  return std::array<SetPlace<Byte>, 4>{{{kGlobalEOffset, kGlobalEBytes, g.e.bytes.data()},
                                        {kGlobalCgOffset, kGlobalCgBytes, g.cgSeen.bytes.data()},
                                        {kGlobalSceneOffset, kGlobalSceneBytes, g.sceneSeen.bytes.data()},
                                        {kGlobalReadOffset, kGlobalReadBytes, g.readMarks.bytes.data()}}};
}

// Single digits are zero-padded: 3 gives GV03 and 9 gives GV09.
std::string globalValueName(int i) { return (i < 10 ? "GV0" : "GV") + std::to_string(i); }

void checkRecordWord(int32_t word, int record, int entry, std::vector<std::string>& problems) {
  // Zero passes as well, as the value that ends a record. Negative words and words of 2000 or more
  // are each reported with their record and entry.
  if (word >= 0 && word < kSceneIndexLimit) return;
  problems.push_back("records[" + std::to_string(record) + "][" + std::to_string(entry) + "]: " + std::to_string(word) +
                     " is not a scene index below 2000");
}

std::string readRecordName(const uint8_t* field, int record, std::vector<std::string>& problems) {
  const std::string path = "recordNames[" + std::to_string(record) + "]";
  // The search is bounded to the 64-byte field, so an unterminated name cannot run into the next
  // one.
  const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, kRecollectionNameBytes));
  if (!end) {
    problems.push_back(path + ": no NUL within its 64 bytes");
    end = field + kRecollectionNameBytes;
  }
  std::string name(reinterpret_cast<const char*>(field), static_cast<size_t>(end - field));
  // A name that does not convert from Shift-JIS to UTF-8 is reported and is still returned.
  if (!text::convert(name, text::CodePage::ShiftJis, text::CodePage::Utf8)) problems.push_back(path + ": not Shift-JIS");
  return name;
}

}  // namespace

void mergeGlobalFile(std::span<const uint8_t> file, GlobalState& global) {
  for (const auto& set : globalSets(global)) {
    // A short file merges only what it holds: the set that straddles the end gets its leading
    // bytes and later sets get nothing.
    if (file.size() <= set.offset) break;
    const size_t n = std::min(set.bytes, file.size() - set.offset);
    // OR keeps a flag that is set in either memory or the file, so a save never clears a flag that
    // the file already had.
    for (size_t i = 0; i < n; ++i) set.memory[i] |= file[set.offset + i];
  }
}

std::vector<uint8_t> writeGlobalFile(const GlobalState& global) {
  std::vector<uint8_t> out(kGlobalFileSize, 0);
  // The four spans cover bytes 0–10,880 without gaps, so none of the zero fill survives.
  for (const auto& set : globalSets(global)) std::memcpy(out.data() + set.offset, set.memory, set.bytes);
  return out;
}

std::vector<uint8_t> writeRecollectionFile(const RecollectionRecords& r) {
  std::vector<uint8_t> out(kRecollectionFileSize, 0);
  for (size_t i = 0; i < kRecollectionRecords; ++i) {
    for (size_t j = 0; j < kRecollectionEntries; ++j) {
      // The word for record i, entry j lies at 4 × (i × 50 + j). Record 1, entry 0 starts at byte
      // 200, and the 500 words end at 2000, where the names begin.
      base::writeLe32(out.data() + 4 * (i * kRecollectionEntries + j), static_cast<uint32_t>(r.records[i][j]));
    }
    uint8_t* name = out.data() + kRecollectionNamesOffset + kRecollectionNameBytes * i;
    // At most 63 bytes are copied, so the zero fill leaves a NUL at the end of each 64-byte field
    // and longer names are cut.
    std::memcpy(name, r.names[i].data(), std::min(r.names[i].size(), kRecollectionNameBytes - 1));
  }
  return out;
}

RecollectionParse parseRecollectionFile(std::span<const uint8_t> bytes) {
  RecollectionParse result;
  // A wrong size is noted, but parsing goes on so that every other problem is listed too.
  if (bytes.size() != kRecollectionFileSize) {
    result.problems.push_back("size: " + std::to_string(bytes.size()) + ", not " + std::to_string(kRecollectionFileSize));
  }
  // A zero-filled buffer of the exact size lets a short file parse with its missing bytes as 0 and
  // drops any bytes past 2,640.
  std::vector<uint8_t> padded(kRecollectionFileSize, 0);
  std::memcpy(padded.data(), bytes.data(), std::min(bytes.size(), kRecollectionFileSize));
  for (int i = 0; i < kRecollectionRecords; ++i) {
    for (int j = 0; j < kRecollectionEntries; ++j) {
      const size_t at = 4 * static_cast<size_t>(i * kRecollectionEntries + j);
      // A word with its top bit set reads as negative and is reported by checkRecordWord.
      const auto word = static_cast<int32_t>(base::readLe32(padded.data() + at));
      result.records.records[static_cast<size_t>(i)][static_cast<size_t>(j)] = word;
      checkRecordWord(word, i, j, result.problems);
    }
    const uint8_t* field = padded.data() + kRecollectionNamesOffset + kRecollectionNameBytes * static_cast<size_t>(i);
    result.records.names[static_cast<size_t>(i)] = readRecordName(field, i, result.problems);
  }
  return result;
}

// Opened without blocking and only as a regular file: a FIFO or a device named like a save is refused at
// once instead of stalling the slot list or a load.
std::optional<std::vector<uint8_t>> readFilePrefix(const std::filesystem::path& path, size_t maxBytes) {
  const std::optional<platform::ReadOnlyFile> file = platform::ReadOnlyFile::open(path);
  if (!file) return std::nullopt;
  // The buffer takes the smaller of the file size and maxBytes, so a longer file yields only its
  // first maxBytes.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(file->size(), maxBytes)));
  // A failed read refuses the whole file; no partial buffer is returned.
  if (!file->readAt(0, bytes)) return std::nullopt;
  return bytes;
}

std::string writeFailure(const SaveDirectory& directory, const std::filesystem::path& path, std::string_view error) {
  const std::string full = path.string();
  std::string reason(error);
  // The file layer may name the path itself; the message names it once, relative to the save directory.
  for (const std::string& form : {": " + full, full + ": ", full}) {
    if (const size_t at = reason.find(form); at != std::string::npos) reason.erase(at, form.size());
  }
  // Other paths it names (a folder it could not create) are given relative to the save directory too.
  const std::string root = directory.root.string() + "/";
  // The search resumes at the same position, because the erase has moved the rest of the text
  // there.
  for (size_t at = reason.find(root); at != std::string::npos; at = reason.find(root, at)) reason.erase(at, root.size());
  const std::string self = directory.root.string();
  // What still names the root alone becomes ".", and the search resumes after the replacement.
  for (size_t at = reason.find(self); at != std::string::npos; at = reason.find(self, at + 1)) reason.replace(at, self.size(), ".");
  // An error that named only the path leaves nothing, so a generic reason takes its place.
  if (reason.empty()) reason = "cannot write";
  // Continuing the example above, the result is "save0.dat: denied".
  return path.lexically_relative(directory.root).generic_string() + ": " + reason;
}

PersistErrors saveGlobalData(const GlobalData& data) {
  PersistErrors errors;
  const std::filesystem::path globalPath = data.directory.globalFile();
  // Merging first keeps flags that the file gained since this run loaded it, and a missing file
  // leaves memory as it is. `global` is a reference, so this changes the caller's state even
  // through the const GlobalData.
  if (auto file = readFilePrefix(globalPath, kGlobalFileSize)) mergeGlobalFile(*file, data.global);
  std::string error;
  // When the merged state equals the file, there is no write and no flush.
  if (!writeFileIfChanged(globalPath, writeGlobalFile(data.global), &error)) {
    errors.push_back(writeFailure(data.directory, globalPath, error));
  }
  std::vector<SettingsStore::NamedInt> values;
  for (int i = 0; i < 10; ++i) values.emplace_back(globalValueName(i), data.globalValues[static_cast<size_t>(i)]);
  // The settings write adds nothing to the returned errors.
  data.settings.writeInts(kMainSection, values);
  const std::filesystem::path recollectionPath = data.directory.recollectionFile();
  // The recollection file is written even after the global file failed, so each failure is
  // reported on its own.
  if (!writeFileIfChanged(recollectionPath, writeRecollectionFile(data.global.recollection), &error)) {
    errors.push_back(writeFailure(data.directory, recollectionPath, error));
  }
  return errors;
}

std::optional<RecollectionRecords> readRecollectionRecords(const SaveDirectory& directory) {
  // Asking for one byte more than the exact size lets an oversized file reach the parser and fail
  // its size rule, instead of being cut to a valid-looking 2,640 bytes.
  const auto bytes = readFilePrefix(directory.recollectionFile(), kRecollectionFileSize + 1);
  if (!bytes) return std::nullopt;
  RecollectionParse parse = parseRecollectionFile(*bytes);
  // A single problem rejects the records. The file is not repaired here.
  if (!parse.problems.empty()) return std::nullopt;
  return parse.records;
}

}  // namespace tavrin::persist
