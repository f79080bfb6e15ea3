/*
 * Tests the indexed archive reader. An image is parsed into parallel name, offset and size tables
 * together with a status. Lookups fold only Latin letters, so Shift-JIS trail bytes keep their
 * value. Each entry's range is checked against the file when it is read. A damaged header gives a
 * Corrupt, empty index, and a missing file gives Missing. The archive set finds its fixed file
 * names in any case and lets the second script archive override the first.
 */
#include "resources/archive.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/archive_builder.h"
#include "base/encoding.h"

namespace tavrin::resources {
namespace {

using fixtures::buildArchive;
using fixtures::bytesOf;
using fixtures::FixtureEntry;
using fixtures::offsetFieldPos;
using fixtures::putInt32;
using fixtures::ScratchDir;

// Converts test names into Shift-JIS, the form the archive stores.
std::string sjis(const char* utf8) { return text::utf8ToSjis(utf8).value(); }

// Parses an in-memory image, with its whole length taken as the file size.
Archive parse(const std::vector<uint8_t>& image, Layout layout) {
  return parseArchiveIndex(image, image.size(), layout);
}

// The entry's bytes as text, or "<failed>" when the read fails.
std::string readText(const Archive& archive, int index) {
  // The buffer starts non-empty, so a failed read shows whether it was cleared.
  std::vector<uint8_t> buffer{'x'};
  if (!readEntry(archive, index, buffer)) return buffer.empty() ? "<failed>" : "<failed, buffer kept>";
  return std::string(buffer.begin(), buffer.end());
}

TEST(ArchiveLookup, FoldsLatinLettersOnly) {
  // "ヂ" is 83 61 and "ア" is 83 41: a trail byte that looks like 'a' must not fold to 'A'.
  const Archive archive = parse(buildArchive(Layout::G, {{"MAIN", {}}, {"Bg_01a", {}}, {sjis("ア"), {}},
                                                         {sjis("ヂ"), {}}}),
                                Layout::G);
  ASSERT_EQ(archive.status, ArchiveStatus::Ok);
  // names holds the folded form used for lookup, storedNames the bytes as written.
  EXPECT_EQ(archive.names[1], "BG_01A");
  EXPECT_EQ(archive.storedNames[1], "Bg_01a");
  const struct {
    std::string query;
    int index;
  } cases[] = {{"main", 0}, {"Main", 0}, {"MAIN", 0}, {"bg_01A", 1}, {sjis("ア"), 2}, {sjis("ヂ"), 3},
               {"mai", -1}, {"main ", -1}, {"", -1}};
  // Only whole names match: a prefix, a trailing blank or the empty name finds nothing.
  for (const auto& c : cases) EXPECT_EQ(findEntry(archive, c.query), c.index) << c.query;
}

TEST(ArchiveLookup, DuplicatedNameYieldsTheFirstRecord) {
  ScratchDir dir;
  const auto path = dir.write("zr_data.qar", buildArchive(Layout::S, {{"Main", bytesOf("first")},
                                                                      {"MAIN", bytesOf("second")}}));
  const Archive archive = loadArchiveIndex(path, Layout::S);
  // Both names fold to MAIN, and the lookup returns the lower index.
  EXPECT_EQ(findEntry(archive, "main"), 0);
  EXPECT_EQ(readText(archive, findEntry(archive, "main")), "first");
}

TEST(ArchiveIndex, NamesUseTheWholeFieldButTheNul) {
  const struct {
    Layout layout;
    int32_t nameLength;
    std::string name;
  } cases[] = {
      {Layout::S, 16, std::string(15, 'S')},
      {Layout::G, 32, std::string(31, 'G')},
      {Layout::G, 8, "NO_NUL_8"},  // a field without its NUL is taken whole rather than read past
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // buildArchive's last argument sets the name field width in the header, which comes back as
    // nameLength.
    const auto path = dir.write("a.qar", buildArchive(c.layout, {{"other", bytesOf("0")},
                                                                 {c.name, bytesOf("payload")}},
                                                      c.nameLength));
    const Archive archive = loadArchiveIndex(path, c.layout);
    ASSERT_EQ(archive.status, ArchiveStatus::Ok) << archive.error;
    EXPECT_EQ(archive.nameLength, c.nameLength);
    ASSERT_EQ(findEntry(archive, c.name), 1);
    EXPECT_EQ(readText(archive, 1), "payload");
    // The stream must start at the entry's own offset, so its first three bytes are the payload's.
    auto stream = openEntryStream(archive, 1);
    ASSERT_TRUE(stream);
    std::string first(3, '\0');
    stream->read(first.data(), 3);
    EXPECT_EQ(first, "pay");
  }
}

TEST(ArchiveIndex, EmptyTableIsValidAndFindsNothing) {
  for (Layout layout : {Layout::S, Layout::G}) {
    // A zero count is valid, and even the empty name finds nothing in it.
    const Archive archive = parse(buildArchive(layout, {}), layout);
    EXPECT_EQ(archive.status, ArchiveStatus::Ok);
    EXPECT_EQ(archive.entryCount, 0);
    EXPECT_EQ(findEntry(archive, ""), -1);
  }
}

TEST(ArchiveIndex, DamagedTableGivesAnEmptyIndex) {
  using Damage = std::function<void(std::vector<uint8_t>&)>;
  const struct {
    const char* what;
    Layout layout;
    Damage damage;
  } cases[] = {
      {"table cut in a record", Layout::G, [](auto& b) { b.resize(8 + 24 + 12); }},
      {"count larger than the table", Layout::G, [](auto& b) { putInt32(b, 0, 1000); }},
      {"count larger than the table (S)", Layout::S, [](auto& b) { putInt32(b, 0, 4); }},
      {"negative count", Layout::S, [](auto& b) { putInt32(b, 0, -1); }},
      {"negative name width", Layout::G, [](auto& b) { putInt32(b, 4, -16); }},
      {"zero name width", Layout::G, [](auto& b) { putInt32(b, 4, 0); }},
      {"count times width beyond 32 bits", Layout::G,
       [](auto& b) {
         // With both fields at INT32_MAX, count times width overflows 32 bits; it must be
         // rejected, not wrapped.
         putInt32(b, 0, INT32_MAX);
         putInt32(b, 4, INT32_MAX);
       }},
      {"shorter than the header", Layout::G, [](auto& b) { b.resize(6); }},
      {"empty file", Layout::S, [](auto& b) { b.clear(); }},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = buildArchive(c.layout, {{"A", bytesOf("aaaa")}, {"B", bytesOf("bbbb")}, {"C", {}}});
    c.damage(image);
    // The in-memory parse and the file loader must both reach the same empty, Corrupt state.
    for (const Archive& archive : {parse(image, c.layout), loadArchiveIndex(dir.write("x.qar", image), c.layout)}) {
      EXPECT_EQ(archive.status, ArchiveStatus::Corrupt);
      EXPECT_FALSE(archive.error.empty());
      EXPECT_EQ(archive.entryCount, 0);
      EXPECT_TRUE(archive.names.empty() && archive.offsets.empty() && archive.sizes.empty());
      EXPECT_EQ(findEntry(archive, "A"), -1);
    }
  }
}

TEST(ArchiveRead, EntryOutsideTheFileFailsWhileOthersRead) {
  const auto good = buildArchive(Layout::G, {{"A", bytesOf("alpha")}, {"B", bytesOf("bravo")},
                                             {"C", bytesOf("charlie")}});
  const int32_t fileSize = static_cast<int32_t>(good.size());
  // Where record 1's offset field lies; its size field follows at pos + 4.
  const size_t pos = offsetFieldPos(Layout::G, 16, 1);
  const struct {
    const char* what;
    int32_t offset, size;
  } cases[] = {
      {"offset past the end", fileSize + 1, 0},
      {"size past the end", fileSize - 12, 13},
      {"negative offset", -4, 5},
      {"negative size", 8, -1},
      {"offset plus size beyond 32 bits", INT32_MAX - 2, INT32_MAX - 2},
  };
  ScratchDir dir;
  // The size case ends one byte past the end: fileSize - 12 + 13. The last case's sum overflows 32
  // bits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = good;
    putInt32(image, pos, c.offset);
    putInt32(image, pos + 4, c.size);
    const Archive archive = loadArchiveIndex(dir.write("x.qar", image), Layout::G);
    ASSERT_EQ(archive.status, ArchiveStatus::Ok);
    // The index still loads. Only the bad entry fails, and readText shows that the failed read
    // emptied the buffer.
    EXPECT_EQ(readText(archive, 1), "<failed>");
    EXPECT_EQ(openEntryStream(archive, 1), nullptr);
    EXPECT_EQ(readText(archive, 0), "alpha");
    EXPECT_EQ(readText(archive, 2), "charlie");  // ends exactly at the end of the file
  }
}

TEST(ArchiveRead, FileCutAfterLoadingFailsTheRead) {
  ScratchDir dir;
  const auto image = buildArchive(Layout::G, {{"A", bytesOf("alpha")}, {"B", bytesOf("bravo")}});
  const auto path = dir.write("x.qar", image);
  const Archive archive = loadArchiveIndex(path, Layout::G);
  // The file loses two bytes after its index was read. Reads check the file as it is now, so the
  // last entry now runs past the end.
  dir.write("x.qar", std::vector<uint8_t>(image.begin(), image.end() - 2));
  EXPECT_EQ(readText(archive, 0), "alpha");
  EXPECT_EQ(readText(archive, 1), "<failed>");
  EXPECT_EQ(readText(archive, 2), "<failed>");   // no such index
  EXPECT_EQ(readText(archive, -1), "<failed>");
  // entryAt out of range gives an entry with an empty name.
  EXPECT_EQ(entryAt(archive, 2).name, "");
}

TEST(ArchiveRead, MissingFileGivesAnEmptyIndex) {
  ScratchDir dir;
  const Archive archive = loadArchiveIndex(dir.path() / "zr_gra.qar", Layout::G);
  EXPECT_EQ(archive.status, ArchiveStatus::Missing);
  EXPECT_EQ(archive.entryCount, 0);
  EXPECT_EQ(findEntry(archive, "A"), -1);
  EXPECT_EQ(readText(archive, 0), "<failed>");
}

TEST(ArchiveSet, LoadsTheFixedNamesAndPatchesScriptsWithTheSecondArchive) {
  ScratchDir dir;
  dir.write("zr_data.qar", buildArchive(Layout::S, {{"MAIN", bytesOf("old")}, {"only1", bytesOf("one")}}));
  dir.write("zr_data2.qar", buildArchive(Layout::S, {{"main", bytesOf("new")}}));
  // An upper-case file name with a name width of 20 still loads as gra[1].
  dir.write("ZR_GRA2.QAR", buildArchive(Layout::G, {{"bg01", bytesOf("picture")}}, 20));
  const ArchiveSet set = loadArchiveSet(dir.path());

  const Found main = findScript(set, "Main");
  ASSERT_TRUE(main);
  // Main is in both script archives, and the second archive's entry wins.
  EXPECT_EQ(main.archive, &set.data2);
  EXPECT_EQ(readText(*main.archive, main.index), "new");
  const Found only1 = findScript(set, "ONLY1");
  ASSERT_TRUE(only1);
  // A name found only in the first archive falls back to it.
  EXPECT_EQ(only1.archive, &set.data);
  EXPECT_FALSE(findScript(set, "nothing"));

  EXPECT_EQ(set.gra[1].status, ArchiveStatus::Ok);  // found although its name differs in case
  EXPECT_EQ(readText(set.gra[1], findEntry(set.gra[1], "BG01")), "picture");
  // An absent file leaves its slot Missing and empty; the rest of the set still loads.
  EXPECT_EQ(set.bgm.status, ArchiveStatus::Missing);
  EXPECT_EQ(set.bgm.entryCount, 0);
}

TEST(ArchiveSet, LayoutFollowsTheFileName) {
  const struct {
    const char* name;
    Layout layout;
  } cases[] = {{"zr_data.qar", Layout::S}, {"ZR_DATA2.QAR", Layout::S}, {"game/Zr_Data.qar", Layout::S},
               {"zr_data3.qar", Layout::G}, {"zr_gra.qar", Layout::G},     {"my_zr_data.qar", Layout::G}};
  // Layout S goes with zr_data.qar and zr_data2.qar, in any case and any directory. Other names
  // get G, even those that contain zr_data.
  for (const auto& c : cases) EXPECT_EQ(layoutForFileName(c.name), c.layout) << c.name;
}

}  // namespace
}  // namespace tavrin::resources
