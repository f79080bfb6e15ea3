/*
 * Reads an archive's table of names, offsets and sizes into an in-memory index, then reads entries
 * by reopening the file. loadArchiveIndex reads the fixed header and lets readShape bound the
 * table against the file size and kMaxTableBytes. It then reads the whole table and hands it to
 * parseArchiveIndex, which checks it again and splits the records. Lookups fold names to upper
 * case, so findEntry, findInOrder and findScript ignore the case of a–z. Before reading an entry,
 * the code checks its stored range against the file's current size. loadArchiveSet fills every
 * archive of a game directory and resolves each fixed name without regard to case.
 */
#include "resources/archive.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>

#include "base/encoding.h"
#include "platform/files/file_io.h"

namespace tavrin::resources {
namespace {

constexpr uint64_t kRecordTail = 8;  // offset and size after each name field

// Little-endian: bytes 01 00 00 00 give 1 and FF FF FF FF gives -1. The caller must keep pos + 3
// inside the span.
int32_t readInt32(std::span<const uint8_t> bytes, uint64_t pos) {
  uint32_t v = uint32_t{bytes[pos]} | uint32_t{bytes[pos + 1]} << 8 | uint32_t{bytes[pos + 2]} << 16 |
               uint32_t{bytes[pos + 3]} << 24;
  return static_cast<int32_t>(v);
}

// Layout S stores only the entry count (4 bytes); G also stores the name width at offset 4.
uint64_t headerSize(Layout layout) { return layout == Layout::S ? 4 : 8; }

// The shape of a table as its header declares it, checked against the file's size.
struct TableShape {
  int32_t entryCount = 0;
  int32_t nameLength = 0;
  uint64_t tableEnd = 0;  // header plus every record
};

// Needs only the header bytes. Every size is computed in 64 bits: count and width are below 2^31, so
// their product cannot overflow.
std::optional<TableShape> readShape(std::span<const uint8_t> head, uint64_t fileSize, Layout layout,
                                    std::string& error) {
  const uint64_t header = headerSize(layout);
  // Both the file and the given bytes must hold the header, so the reads at offsets 0 and 4 stay
  // in range.
  if (fileSize < header || head.size() < header) {
    error = "file is shorter than the table header";
    return std::nullopt;
  }
  TableShape shape;
  shape.entryCount = readInt32(head, 0);
  shape.nameLength = layout == Layout::S ? kLayoutSNameLength : readInt32(head, 4);
  if (shape.entryCount < 0) {
    error = "negative entry count " + std::to_string(shape.entryCount);
    return std::nullopt;
  }
  if (shape.nameLength < 1 || shape.nameLength > kMaxNameLength) {  // at least the NUL that ends a name
    error = "name width " + std::to_string(shape.nameLength) + " is outside 1-" + std::to_string(kMaxNameLength);
    return std::nullopt;
  }
  // Example for G with 3 entries of 16-byte names: a record is 16 + 8 = 24 bytes and tableEnd is 8
  // + 3 * 24 = 80.
  const uint64_t record = static_cast<uint64_t>(shape.nameLength) + kRecordTail;
  shape.tableEnd = header + static_cast<uint64_t>(shape.entryCount) * record;
  // The absolute limit is tested first, so its message is the one given when both limits fail.
  if (shape.tableEnd > kMaxTableBytes) {
    error = "table of " + std::to_string(shape.entryCount) + " entries needs " + std::to_string(shape.tableEnd) +
            " bytes, more than any archive's table (" + std::to_string(kMaxTableBytes) + ")";
    return std::nullopt;
  }
  if (shape.tableEnd > fileSize) {
    error = "table of " + std::to_string(shape.entryCount) + " entries needs " + std::to_string(shape.tableEnd) +
            " bytes but the file has " + std::to_string(fileSize);
    return std::nullopt;
  }
  return shape;
}

// A name is the text up to its first NUL; a field without one is taken whole.
std::string nameInField(std::span<const uint8_t> field) {
  auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

// Also the starting point of a good index (status Ok, empty error) before its entries are added;
// fileName is left for loadArchiveIndex to set.
Archive emptyArchive(Layout layout, ArchiveStatus status, std::string error) {
  Archive archive;
  archive.layout = layout;
  archive.status = status;
  archive.error = std::move(error);
  return archive;
}

// parseArchiveIndex fills names in step with offsets and sizes, so one bound on names covers
// indexing all three.
bool validIndex(const Archive& archive, int index) {
  return index >= 0 && static_cast<size_t>(index) < archive.names.size();
}

// Opens the archive and checks that the entry's bytes lie inside the file as it is now.
std::unique_ptr<std::ifstream> openAtEntry(const Archive& archive, int index) {
  if (!validIndex(archive, index)) return nullptr;
  const int64_t offset = archive.offsets[index];
  const int64_t size = archive.sizes[index];
  if (offset < 0 || size < 0) return nullptr;
  // The opened file is discarded; only whether it opens matters here.
  if (!platform::ReadOnlyFile::open(archive.fileName)) return nullptr;  // a FIFO would block the stream's open
  auto file = std::make_unique<std::ifstream>(archive.fileName, std::ios::binary);
  if (!*file) return nullptr;
  // The end position gives the file's current size, so an archive that has shrunk since its index
  // was read fails here. Both values come from 32-bit fields, so offset + size cannot overflow in
  // 64 bits.
  file->seekg(0, std::ios::end);
  const std::streamoff fileSize = file->tellg();
  if (fileSize < 0 || offset + size > fileSize) return nullptr;
  file->seekg(offset);
  if (!*file) return nullptr;
  return file;
}

// The exact name when present, else a file in `dir` whose name differs only in the case of a–z.
std::filesystem::path resolveInDir(const std::filesystem::path& dir, std::string_view name) {
  std::filesystem::path exact = dir / name;
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  // A directory that cannot be read ends the scan quietly, and the exact path is returned, so the
  // caller then sees a missing file.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (text::equalsFolded(it->path().filename().string(), name)) return it->path();
  }
  return exact;
}

}  // namespace


Archive parseArchiveIndex(std::span<const uint8_t> head, uint64_t fileSize, Layout layout) {
  std::string error;
  std::optional<TableShape> shape = readShape(head, fileSize, layout, error);
  // A caller that passes fewer bytes than the table needs gets Corrupt instead of a read past the
  // span.
  if (shape && shape->tableEnd > head.size()) error = "table extends past the bytes given";
  if (!shape || !error.empty()) return emptyArchive(layout, ArchiveStatus::Corrupt, error);

  Archive archive = emptyArchive(layout, ArchiveStatus::Ok, "");
  archive.entryCount = shape->entryCount;
  archive.nameLength = shape->nameLength;
  // readShape has already rejected a negative count, so this conversion is exact.
  const size_t count = static_cast<size_t>(shape->entryCount);
  const uint64_t width = static_cast<uint64_t>(shape->nameLength);
  archive.names.reserve(count);
  archive.storedNames.reserve(count);
  archive.offsets.reserve(count);
  archive.sizes.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // For G with width 16, record 2 starts at 8 + 2 * 24 = 56, its offset is at 72 and its size at
    // 76. Every record lies below tableEnd because i < count.
    const uint64_t pos = headerSize(layout) + i * (width + kRecordTail);
    archive.storedNames.push_back(nameInField(head.subspan(pos, width)));
    // names holds the folded form for lookups; storedNames keeps the table's bytes.
    archive.names.push_back(text::foldUpper(archive.storedNames.back()));
    archive.offsets.push_back(readInt32(head, pos + width));
    archive.sizes.push_back(readInt32(head, pos + width + 4));
  }
  return archive;
}

Archive loadArchiveIndex(const std::filesystem::path& path, Layout layout) {
  std::string openError;
  std::optional<platform::ReadOnlyFile> file = platform::ReadOnlyFile::open(path, &openError);
  Archive archive;
  if (!file) {
    std::error_code ec;
    // symlink_status tells a path that does not exist from one that exists but would not open. A
    // dangling symlink is not not_found, so it counts as Unreadable.
    const bool missing = std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
    archive = emptyArchive(layout, missing ? ArchiveStatus::Missing : ArchiveStatus::Unreadable, openError);
  } else {
    const uint64_t fileSize = file->size();
    // A file shorter than the header gives a short buffer, which readShape then rejects.
    std::vector<uint8_t> head(static_cast<size_t>(std::min(headerSize(layout), fileSize)));
    bool read = file->readAt(0, head);
    std::string error;
    // The table's size is checked against the file and the table limit before a buffer that large exists.
    if (auto shape = readShape(head, fileSize, layout, error); shape && read) {
      head.resize(static_cast<size_t>(shape->tableEnd));
      read = file->readAt(0, head);
    }
    // When readShape rejects the header, parseArchiveIndex runs it again on the same bytes and
    // reports its exact message.
    archive = read ? parseArchiveIndex(head, fileSize, layout)
                   : emptyArchive(layout, ArchiveStatus::Corrupt, "the table cannot be read");
  }
  // Set on every outcome, failures included, so readEntry and openEntryStream reopen this same
  // path.
  archive.fileName = path;
  return archive;
}

// A linear scan in table order: of duplicate names, the first wins.
int findEntry(const Archive& archive, std::string_view name) {
  const std::string folded = text::foldUpper(name);
  auto it = std::find(archive.names.begin(), archive.names.end(), folded);
  return it == archive.names.end() ? -1 : static_cast<int>(it - archive.names.begin());
}

ArchiveEntry entryAt(const Archive& archive, int index) {
  // An out-of-range index gives a default entry: empty name, offset 0 and size 0.
  if (!validIndex(archive, index)) return {};
  return {archive.names[index], archive.offsets[index], archive.sizes[index]};
}

bool readEntry(const Archive& archive, int index, std::vector<uint8_t>& buffer, uint64_t maxBytes) {
  // Cleared first, so every false return leaves the buffer empty.
  buffer.clear();
  if (!validIndex(archive, index)) return false;
  const int64_t offset = archive.offsets[index];
  const int64_t size = archive.sizes[index];
  // The size limit is applied before the file is opened at all.
  if (offset < 0 || size < 0 || static_cast<uint64_t>(size) > maxBytes) return false;
  std::optional<platform::ReadOnlyFile> file = platform::ReadOnlyFile::open(archive.fileName);
  // The range is checked against the file as it is now before the buffer is sized.
  if (!file || static_cast<uint64_t>(offset + size) > file->size()) return false;
  buffer.resize(static_cast<size_t>(size));
  if (!file->readAt(static_cast<uint64_t>(offset), buffer)) {
    buffer.clear();
    return false;
  }
  return true;
}

std::unique_ptr<std::istream> openEntryStream(const Archive& archive, int index) {
  return openAtEntry(archive, index);
}

Layout layoutForFileName(std::string_view fileName) {
  // Both separators are accepted, so Windows-style paths give the same layout on any host.
  if (auto slash = fileName.find_last_of("/\\"); slash != std::string_view::npos) {
    fileName.remove_prefix(slash + 1);
  }
  const bool script = text::equalsFolded(fileName, "zr_data.qar") || text::equalsFolded(fileName, "zr_data2.qar");
  return script ? Layout::S : Layout::G;
}

namespace {

Archive loadFromDir(const std::filesystem::path& gameDir, const std::string& name) {
  return loadArchiveIndex(resolveInDir(gameDir, name), layoutForFileName(name));
}

}  // namespace

// Only data and data2 are replaced; every other member of the set keeps its index.
void reloadScriptArchives(ArchiveSet& set, const std::filesystem::path& gameDir) {
  set.data = loadFromDir(gameDir, "zr_data.qar");
  set.data2 = loadFromDir(gameDir, "zr_data2.qar");
}

ArchiveSet loadArchiveSet(const std::filesystem::path& gameDir) {
  auto load = [&](const std::string& name) { return loadFromDir(gameDir, name); };
  ArchiveSet set;
  // The script archives are loaded by the same function that reloads them later.
  reloadScriptArchives(set, gameDir);
  set.gra[0] = load("zr_gra.qar");
  set.gra[1] = load("zr_gra2.qar");
  set.gra[2] = load("zr_gra3.qar");
  set.gjp = load("zr_gjp.qar");
  // wav is numbered from 1 and se from 0: wav[0] is zr_wav1.qar but se[0] is zr_se0.qar.
  for (int i = 0; i < 5; ++i) set.wav[i] = load("zr_wav" + std::to_string(i + 1) + ".qar");
  for (int i = 0; i < 3; ++i) set.se[i] = load("zr_se" + std::to_string(i) + ".qar");
  set.bgm = load("zr_bgm.qar");
  set.anim[0] = load("zr_anim.qar");
  set.anim[1] = load("zr_anim2.qar");
  return set;
}

Found findInOrder(std::span<const Archive* const> order, std::string_view name) {
  for (const Archive* archive : order) {
    // Null slots are skipped, so an order may leave gaps.
    if (!archive) continue;
    if (int index = findEntry(*archive, name); index >= 0) return {archive, index};
  }
  // A miss gives a Found with a null archive, which converts to false.
  return {};
}

Found findScript(const ArchiveSet& set, std::string_view name) {
  // zr_data2 comes first, so a script present in both archives is taken from zr_data2.
  const Archive* const order[] = {&set.data2, &set.data};
  return findInOrder(order, name);
}

}  // namespace tavrin::resources
