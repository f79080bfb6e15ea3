/*
 * Tests buildArchiveImage and writeArchive by reading their output back through the resources
 * archive parser. Each case checks the name field width chosen per layout, names stored as
 * Shift-JIS bytes, and every entry's bytes found at its recorded offset and size. Refused inputs
 * must give an error naming the cause and an empty image. writeArchive must leave an existing file
 * untouched when the archive cannot be built and leave no temporary file behind when it succeeds.
 */
#include "authoring/archive_writer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/archive_builder.h"
#include "base/encoding.h"

namespace tavrin::authoring {
namespace {

using resources::Layout;

// Copies the characters only; no terminator is added.
std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ArchiveWriter, ImagesReadBackInEitherLayout) {
  // A non-ASCII name, an empty body, and a 15-byte name, the longest that fits a 16-byte field,
  // since a 16-byte name is refused below.
  const std::vector<ArchiveInput> entries = {
      {"main", bytesOf("script")}, {"背景01", bytesOf("picture")}, {"empty", {}}, {"fifteen_bytes_x", bytesOf("z")}};
  const struct {
    Layout layout;
    std::optional<int32_t> requested;
    int32_t width;
  } cases[] = {{Layout::S, std::nullopt, 16}, {Layout::S, 16, 16}, {Layout::G, std::nullopt, 16}, {Layout::G, 40, 40}};
  for (const auto& c : cases) {
    const ArchiveImage image = buildArchiveImage(entries, c.layout, c.requested);
    ASSERT_TRUE(image.ok()) << image.error;
    const resources::Archive archive = resources::parseArchiveIndex(image.bytes, image.bytes.size(), c.layout);
    ASSERT_EQ(archive.status, resources::ArchiveStatus::Ok) << archive.error;
    EXPECT_EQ(archive.nameLength, c.width);
    ASSERT_EQ(archive.entryCount, 4);
    // Names are stored as the Shift-JIS form of their UTF-8 input, not as UTF-8.
    EXPECT_EQ(archive.storedNames[1], text::utf8ToSjis("背景01").value());
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto begin = image.bytes.begin() + archive.offsets[i];
      EXPECT_EQ(std::vector<uint8_t>(begin, begin + archive.sizes[i]), entries[i].bytes) << entries[i].name;
    }
    // The last entry ends exactly at the image's end, so nothing trails the entry data.
    EXPECT_EQ(static_cast<size_t>(archive.offsets[3] + archive.sizes[3]), image.bytes.size());
  }
}

TEST(ArchiveWriter, DefaultWidthFitsTheLongestName) {
  const std::vector<ArchiveInput> longName = {{"a", {}}, {std::string(20, 'n'), {}}};
  // A 20-byte name gives width 21, one byte more than the longest name.
  EXPECT_EQ(buildArchiveImage(longName, Layout::G).nameLength, 21);
  const std::vector<ArchiveInput> shortNames = {{"背景", {}}};
  // Two characters take 4 bytes in Shift-JIS, yet the width stays 16, so short names do not shrink
  // it below that.
  EXPECT_EQ(buildArchiveImage(shortNames, Layout::G).nameLength, 16);
}

TEST(ArchiveWriter, RefusesNamesThatCannotBeStoredOrFound) {
  const struct {
    const char* what;
    Layout layout;
    std::optional<int32_t> width;
    std::vector<std::string> names;
    const char* inError;
  } cases[] = {
      {"16 bytes in layout S", Layout::S, std::nullopt, {"sixteen_bytes_xx"}, "sixteen_bytes_xx"},
      {"8 bytes in a field of 8", Layout::G, 8, {"ok", "eight_bx"}, "eight_bx"},
      {"two-byte characters count as bytes", Layout::S, std::nullopt, {"背景背景背景背景"}, "背景背景背景背景"},
      {"no Shift-JIS form", Layout::G, std::nullopt, {"snow\u2603"}, "Shift-JIS"},
      {"empty name", Layout::G, std::nullopt, {""}, "empty"},
      {"same name in another case", Layout::S, std::nullopt, {"Main", "MAIN"}, "MAIN"},
      {"layout S with another width", Layout::S, 20, {"a"}, "16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ArchiveInput> entries;
    for (const std::string& name : c.names) entries.push_back({name, bytesOf("x")});
    const ArchiveImage image = buildArchiveImage(entries, c.layout, c.width);
    EXPECT_FALSE(image.ok());
    EXPECT_NE(image.error.find(c.inError), std::string::npos) << image.error;
    // A refused archive yields no bytes at all, not a partial image.
    EXPECT_TRUE(image.bytes.empty());
  }
}

TEST(ArchiveWriter, WriteReplacesTheFileOnlyWhenTheArchiveIsSound) {
  fixtures::ScratchDir dir;
  const auto path = dir.write("zr_bgm.qar", bytesOf("old"));
  const std::vector<ArchiveInput> bad = {{"snow\u2603", {}}};
  // The name has no Shift-JIS form, so the write fails with a non-empty error before touching the
  // file.
  EXPECT_FALSE(writeArchive(path, bad, Layout::G).empty());
  std::ifstream kept(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
  const std::vector<ArchiveInput> good = {{"track1", bytesOf("music")}};
  EXPECT_EQ(writeArchive(path, good, Layout::G), "");

  const resources::Archive archive = resources::loadArchiveIndex(path, Layout::G);
  std::vector<uint8_t> bytes;
  // Lookup by "TRACK1" finds "track1", the case-blind matching that makes "Main" and "MAIN" clash
  // above.
  ASSERT_TRUE(resources::readEntry(archive, resources::findEntry(archive, "TRACK1"), bytes));
  EXPECT_EQ(bytes, bytesOf("music"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

}  // namespace
}  // namespace tavrin::authoring
