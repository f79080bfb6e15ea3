#pragma once
// The player's progress over all games: the global file (E flags, CG-seen and scene-seen flags, read
// marks; merged with memory by OR, so it only grows), the recollection file (ten named lists of scene
// indices) and the ten global values in the settings. `saveGlobalData` updates all three together.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persist/global_state.h"
#include "persist/settings_store.h"

namespace tavrin::persist {

inline constexpr std::string_view kGlobalFileName = "save0.dat";
inline constexpr std::string_view kRecollectionFileName = "kaiso.dat";

// save0.dat: the four sets in this order.
inline constexpr size_t kGlobalEOffset = 0, kGlobalEBytes = 128;
inline constexpr size_t kGlobalCgOffset = 128, kGlobalCgBytes = 256;
inline constexpr size_t kGlobalSceneOffset = 384, kGlobalSceneBytes = 256;
inline constexpr size_t kGlobalReadOffset = 640, kGlobalReadBytes = 10240;
inline constexpr size_t kGlobalFileSize = 10880;

// kaiso.dat (kRecollectionRecords × kRecollectionEntries words, then the names).
inline constexpr size_t kRecollectionNameBytes = 64;
inline constexpr size_t kRecollectionNamesOffset = 2000;
inline constexpr size_t kRecollectionFileSize = 2640;
inline constexpr int32_t kSceneIndexLimit = 2000;

static_assert(decltype(GlobalState::e)::kBits / 8 == kGlobalEBytes);
static_assert(decltype(GlobalState::cgSeen)::kBits / 8 == kGlobalCgBytes);
static_assert(decltype(GlobalState::sceneSeen)::kBits / 8 == kGlobalSceneBytes);
static_assert(decltype(GlobalState::readMarks)::kBits / 8 == kGlobalReadBytes);

// ORs a global file into the four sets, as far as it goes (a short file merges what it holds, bytes
// past 10,880 are not looked at).
void mergeGlobalFile(std::span<const uint8_t> file, GlobalState& global);
// The 10,880 bytes of the four sets.
std::vector<uint8_t> writeGlobalFile(const GlobalState& global);

std::vector<uint8_t> writeRecollectionFile(const RecollectionRecords& records);

struct RecollectionParse {
  RecollectionRecords records;  // what the bytes hold (missing bytes read as 0)
  std::vector<std::string> problems;  // "PATH: what is wrong"
};
// Reads a recollection file and lists what keeps it from being used: a size other than 2,640 bytes, a
// word that is neither 0 nor a scene index below 2000, a name without a NUL or not Shift-JIS.
RecollectionParse parseRecollectionFile(std::span<const uint8_t> bytes);

// Where the files of one save directory live. Files are named only from these constants and slot numbers.
struct SaveDirectory {
  std::filesystem::path root;

  std::filesystem::path globalFile() const { return root / kGlobalFileName; }
  std::filesystem::path recollectionFile() const { return root / kRecollectionFileName; }
};

// Reads at most `maxBytes` of a file; nullopt when it cannot be opened.
std::optional<std::vector<uint8_t>> readFilePrefix(const std::filesystem::path& path, size_t maxBytes);

// What failed during an update, one "PATH: REASON" per failed write (PATH relative to the save directory).
using PersistErrors = std::vector<std::string>;

// Everything saveGlobalData touches.
struct GlobalData {
  SaveDirectory directory;
  GlobalState& global;
  std::span<const int32_t, 10> globalValues;  // G0–G9
  SettingsStore& settings;
};

// Merges save0.dat into memory (a missing file merges nothing), rewrites it from memory, writes
// GV00–GV09 and rewrites kaiso.dat. Returns the failed writes; a failed write changes nothing else.
PersistErrors saveGlobalData(const GlobalData& data);

// Start-up: the recollection records from kaiso.dat when the file passes every rule, else nullopt (the
// file is then left as it is until the next update).
std::optional<RecollectionRecords> readRecollectionRecords(const SaveDirectory& directory);

// "PATH: REASON" for a failed atomic write of `path` (PATH relative to the save directory, forward
// slashes), from the error text the file layer gave.
std::string writeFailure(const SaveDirectory& directory, const std::filesystem::path& path, std::string_view error);

}  // namespace tavrin::persist
