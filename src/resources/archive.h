#pragma once
// Resource archives: a table of named entries followed by their bytes. Two table layouts exist:
// S (fixed 16-byte names, the script archives) and G (name width stored in the header, all others).
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::resources {

enum class Layout { S, G };

inline constexpr int32_t kLayoutSNameLength = 16;

struct ArchiveEntry {
  std::string name;
  int32_t offset = 0;
  int32_t size = 0;
};

// Why an index is empty: the tools must tell a missing archive from an unreadable or a damaged one.
// Unreadable: the file exists but cannot be opened or is not a regular file (a directory, device or FIFO).
enum class ArchiveStatus { Ok, Missing, Unreadable, Corrupt };

// Bounds on what a table may declare, so a damaged or hostile header never decides a huge allocation:
// real archives hold thousands of entries with names of 16 to a few dozen bytes.
inline constexpr int32_t kMaxNameLength = 4096;
inline constexpr uint64_t kMaxTableBytes = uint64_t{64} << 20;

// One archive's in-memory index. Empty (no entries) when the file is missing or its table is corrupt.
struct Archive {
  std::filesystem::path fileName;  // full path of the archive file
  Layout layout = Layout::G;
  ArchiveStatus status = ArchiveStatus::Missing;
  std::string error;  // what went wrong when status is not Ok (Unreadable: "PATH: REASON")
  std::vector<std::string> names;  // folded to upper case, table order
  std::vector<std::string> storedNames;  // as written in the table, for the tools that list and extract
  std::vector<int32_t> offsets;
  std::vector<int32_t> sizes;
  int32_t entryCount = 0;
  int32_t nameLength = kLayoutSNameLength;
};

// Parses an index from the first bytes of an archive file (at least its whole table) and the file's
// total size. A table that does not fit the file, or a negative count or name width, gives an empty index.
Archive parseArchiveIndex(std::span<const uint8_t> head, uint64_t fileSize, Layout layout);
// Reads the table of the file at `path`; an empty archive when it cannot be opened or is corrupt.
Archive loadArchiveIndex(const std::filesystem::path& path, Layout layout);

// Index of the first entry whose name equals `name` blind to the case of a–z, or −1.
int findEntry(const Archive& archive, std::string_view name);
// The entry at `index` (name folded), or an empty entry when the index is out of range.
ArchiveEntry entryAt(const Archive& archive, int index);
// Reads an entry's bytes by reopening the archive file. False (buffer emptied) when the file cannot be
// read, the entry lies outside it or is larger than `maxBytes`.
bool readEntry(const Archive& archive, int index, std::vector<uint8_t>& buffer, uint64_t maxBytes = UINT64_MAX);
// A stream on the archive file positioned at the entry's offset, or nullptr.
std::unique_ptr<std::istream> openEntryStream(const Archive& archive, int index);

// Chooses the layout from an archive's file name (a path's last part is used): the two script
// archives are S, every other is G.
Layout layoutForFileName(std::string_view fileName);

// Every archive of a game, opened once at start-up. Missing files give empty indexes.
struct ArchiveSet {
  Archive data, data2;
  Archive gra[3];  // zr_gra, zr_gra2, zr_gra3
  Archive gjp;
  Archive wav[5];  // zr_wav1 … zr_wav5
  Archive se[3];   // zr_se0 … zr_se2
  Archive bgm;
  Archive anim[2];  // zr_anim, zr_anim2
};

// A file whose name differs from the fixed one only in the case of a–z is used when the exact name
// is absent, as game files copied from a case-blind file system keep whatever case they had.
ArchiveSet loadArchiveSet(const std::filesystem::path& gameDir);
// Reads the indexes of the two script archives again (a game whose scripts were rebuilt while it runs).
void reloadScriptArchives(ArchiveSet& set, const std::filesystem::path& gameDir);

// A hit of a search over several archives.
struct Found {
  const Archive* archive = nullptr;
  int index = -1;
  explicit operator bool() const { return archive != nullptr; }
};

// Searches the archives in the given order; the first that holds the name wins.
Found findInOrder(std::span<const Archive* const> order, std::string_view name);
// Scripts: zr_data2 before zr_data.
Found findScript(const ArchiveSet& set, std::string_view name);

}  // namespace tavrin::resources
