/*
 * Tests the game-wide persistence: the bit-flag file save0.dat, which is OR-merged with the
 * in-memory GlobalState; the ten global values, which go to a settings store; and the recollection
 * file kaiso.dat with its validation. GlobalFiles builds a scratch game folder, a settings file
 * and a state, and data() bundles them into the GlobalData that saveGlobalData takes. Each save
 * reads the old global file, merges it into memory and rewrites every file. Failures come back as
 * a list of messages keyed by file name.
 */
#include "persist/global_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "persist/atomic_file.h"
#include "base/byte_order.h"
#include "persist/global_state.h"
#include "support/archive_builder.h"

namespace tavrin::persist {
namespace {

namespace fs = std::filesystem;

// settings and root are initialised from dir, which is declared before them, so dir must stay the
// first member. values holds the integers that appear as GVnn keys in the settings file.
struct GlobalFiles {
  fixtures::ScratchDir dir;
  GlobalState global;
  std::array<int32_t, 10> values{};
  SettingsStore settings{dir.path() / "settings.ini"};
  fs::path root = dir.path() / "game";

  GlobalFiles() { fs::create_directories(root); }
  GlobalData data() { return {{root}, global, values, settings}; }
  // A missing or unreadable file yields an empty vector, so its size compares as 0.
  std::vector<uint8_t> file(std::string_view name) { return readWholeFile(root / name).value_or(std::vector<uint8_t>{}); }
};

TEST(GlobalData, TheFileMergesByOrInLayoutOrderAsFarAsItGoes) {
  GlobalState p;
  p.e.set(1);
  // Bits count from the least significant bit of each byte: 0x04 in byte 0 is bit 2, 0x80 in scene
  // byte 255 is 255*8+7 = 2047, and 0x02 in read-mark byte 10000 is 80001.
  std::vector<uint8_t> file(kGlobalFileSize, 0);
  file[0] = 0x04;                 // E2
  file[128 + 1] = 0x01;           // CG 8
  file[384 + 255] = 0x80;         // scene 2047
  file[640 + 10000] = 0x02;       // read mark 80001
  mergeGlobalFile(file, p);
  EXPECT_TRUE(p.e.get(1) && p.e.get(2));
  EXPECT_TRUE(p.cgSeen.get(8));
  EXPECT_TRUE(p.sceneSeen.get(2047));
  EXPECT_TRUE(p.readMarks.get(80001));
  // The rewrite is the merged file plus bit 1, which memory already had (0x04 | 0x02 in byte 0),
  // because merging ORs and never clears a memory bit.
  EXPECT_EQ(writeGlobalFile(p), [&] { file[0] |= 0x02; return file; }());

  GlobalState shortMerge;
  // Two hundred bytes cover E (bytes 0–127) and CG bytes 128–199. The scene byte at 639 lies
  // beyond them, so that bit stays clear while the earlier ones merge.
  std::vector<uint8_t> shortFile(file.begin(), file.begin() + 200);  // E and part of the CG flags
  mergeGlobalFile(shortFile, shortMerge);
  EXPECT_TRUE(shortMerge.e.get(2) && shortMerge.cgSeen.get(8));
  EXPECT_FALSE(shortMerge.sceneSeen.get(2047));
}

TEST(GlobalData, AnUpdateCreatesMergesAndRewritesEveryFile) {
  GlobalFiles g;
  g.global.e.set(999);
  g.values[3] = -42;
  g.global.recollection.records[1][0] = 17;
  g.global.recollection.names[1] = "rec";
  EXPECT_TRUE(saveGlobalData(g.data()).empty());  // save0.dat was missing: created from memory
  EXPECT_EQ(g.file("save0.dat").size(), 10880u);
  // GV09 is read with default 1 and comes back 0, so every value is written, zeros included.
  EXPECT_EQ(g.settings.readInt(kMainSection, "GV03", 0), -42);
  EXPECT_EQ(g.settings.readInt(kMainSection, "GV09", 1), 0);
  const std::vector<uint8_t> kaiso = g.file("kaiso.dat");
  ASSERT_EQ(kaiso.size(), 2640u);
  // Records are rows of 50 little-endian 32-bit words, so records[1][0] sits at byte 4*50 = 200.
  // Names follow the 2000 bytes of records in 64-byte slots, so names[1] starts at 2064.
  EXPECT_EQ(base::readLe32(kaiso.data() + 4 * 50), 17u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kaiso.data()) + 2064), "rec");

  // A bit the file holds comes back into memory even after memory lost it; deleting the file loses nothing.
  g.global.e.clear(999);
  g.global.readMarks.set(5);
  EXPECT_TRUE(saveGlobalData(g.data()).empty());
  // The bit cleared in memory is back because the file still had it and the merge ORs it in before
  // rewriting.
  EXPECT_TRUE(g.global.e.get(999));
  fs::remove(g.root / "save0.dat");
  // With save0.dat gone, the save recreates it from memory alone. Memory still holds 999 from the
  // earlier merge, so nothing is lost.
  EXPECT_TRUE(saveGlobalData(g.data()).empty());
  GlobalState fresh;
  mergeGlobalFile(g.file("save0.dat"), fresh);
  EXPECT_TRUE(fresh.e.get(999) && fresh.readMarks.get(5));
}

// A FIFO named like a save is refused at once (a blocking open would wait for a writer for ever).
TEST(GlobalData, APrefixReadRefusesWhatIsNoRegularFileWithoutWaiting) {
  fixtures::ScratchDir dir;
  const auto fifo = dir.path() / "save01.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Each refusal returns no value: a FIFO, a directory and a missing path alike.
  EXPECT_FALSE(readFilePrefix(fifo, 64));
  EXPECT_FALSE(readFilePrefix(dir.path(), 64));
  EXPECT_FALSE(readFilePrefix(dir.path() / "missing.dat", 64));
  const auto file = dir.write("save02.dat", fixtures::bytesOf("abcdef"));
  // A file longer than the limit yields only its first limit bytes; a shorter one yields all it
  // has.
  EXPECT_EQ(readFilePrefix(file, 4), fixtures::bytesOf("abcd"));
  EXPECT_EQ(readFilePrefix(file, 64), fixtures::bytesOf("abcdef"));
}

TEST(GlobalData, ALongerFileIsReadTo10880Bytes) {
  GlobalFiles g;
  std::vector<uint8_t> file(kGlobalFileSize + 100, 0xFF);
  ASSERT_TRUE(writeFileAtomic(g.root / "save0.dat", file));
  // Every bit is set. The read-mark area runs from byte 640 to 10879, which is 10240 bytes or
  // 81920 bits, so its last mark is 81919. The extra 100 bytes are dropped on the rewrite.
  EXPECT_TRUE(saveGlobalData(g.data()).empty());
  EXPECT_TRUE(g.global.readMarks.get(81919));
  EXPECT_EQ(g.file("save0.dat").size(), 10880u);
}

TEST(GlobalData, AFailedWriteIsReportedByItsPathAndChangesNothingElse) {
  GlobalFiles g;
  // The save directory's place is taken by a regular file: every write under it fails, even as root.
  fs::remove_all(g.root);
  ASSERT_TRUE(writeFileAtomic(g.root, std::string_view("not a folder")));
  GlobalData data = g.data();
  // A root beneath a regular file makes both writes fail.
  data.directory.root = g.root / "inner";
  const PersistErrors errors = saveGlobalData(data);
  // There is one message per failed file, save0.dat first and then kaiso.dat. Each starts with the
  // bare file name and does not contain the full root path.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(errors[0].starts_with("save0.dat: ")) << errors[0];
  EXPECT_TRUE(errors[1].starts_with("kaiso.dat: ")) << errors[1];
  EXPECT_EQ(errors[0].find(g.root.string()), std::string::npos) << errors[0];
  // The regular file standing in the folder's place keeps its twelve bytes.
  EXPECT_EQ(readWholeFile(g.root).value(), std::vector<uint8_t>({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'}));
}

TEST(Recollection, TheFileIsUsedOnlyWhenEveryRuleHolds) {
  RecollectionRecords good;
  // 1999 is the highest scene index the parser accepts.
  good.records[0] = {1, 1999, 0};
  good.records[9][49] = 5;
  good.names[0] = "\x82\xA0";  // あ
  const std::vector<uint8_t> bytes = writeRecollectionFile(good);
  ASSERT_EQ(bytes.size(), 2640u);
  RecollectionParse parse = parseRecollectionFile(bytes);
  EXPECT_TRUE(parse.problems.empty());
  EXPECT_EQ(parse.records.records, good.records);
  EXPECT_EQ(parse.records.names, good.names);

  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> patch;
    const char* problem;
  };
  // Patches are little-endian. D0 07 is 2000, at records[0][1] (byte 4), and four 0xFF bytes read
  // as -1, at records[1][0] (byte 200). Name slot i starts at 2000 + 64*i.
  const Case cases[] = {
      {"index 2000", 4, {0xD0, 0x07, 0, 0}, "records[0][1]: 2000 is not a scene index below 2000"},
      {"negative", 4 * 50, {0xFF, 0xFF, 0xFF, 0xFF}, "records[1][0]: -1 is not a scene index below 2000"},
      {"no NUL", 2000 + 64 * 3, std::vector<uint8_t>(64, 'a'), "recordNames[3]: no NUL within its 64 bytes"},
      {"not Shift-JIS", 2000, {0x82, 0x20, 0}, "recordNames[0]: not Shift-JIS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = bytes;
    // Each case damages a fresh copy, so exactly one rule breaks and exactly one problem is
    // expected.
    std::copy(c.patch.begin(), c.patch.end(), damaged.begin() + static_cast<std::ptrdiff_t>(c.offset));
    parse = parseRecollectionFile(damaged);
    ASSERT_EQ(parse.problems.size(), 1u);
    EXPECT_EQ(parse.problems[0], c.problem);
  }
  // A file one byte short reports its size as the first problem.
  EXPECT_EQ(parseRecollectionFile(std::vector<uint8_t>(2639, 0)).problems.front(), "size: 2639, not 2640");
}

TEST(Recollection, StartUpReadsAGoodFileAndLeavesABadOneAlone) {
  GlobalFiles g;
  // With no kaiso.dat yet, the read gives no value.
  EXPECT_FALSE(readRecollectionRecords({g.root}));
  g.global.recollection.records[2][0] = 33;
  g.global.recollection.names[2] = "kept";
  ASSERT_TRUE(writeFileAtomic(g.root / "kaiso.dat", writeRecollectionFile(g.global.recollection)));
  const auto read = readRecollectionRecords({g.root});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->records[2][0], 33);
  EXPECT_EQ(read->names[2], "kept");

  std::vector<uint8_t> bad = writeRecollectionFile(g.global.recollection);
  // Setting bytes 0 and 3 gives records[0][0] a top byte of 0x7F. That makes it a positive word
  // far above 1999, so the index rule fails.
  bad[0] = 0xFF;
  bad[3] = 0x7F;
  ASSERT_TRUE(writeFileAtomic(g.root / "kaiso.dat", bad));
  EXPECT_FALSE(readRecollectionRecords({g.root}));
  // Reading a bad file neither rewrites nor deletes it.
  EXPECT_EQ(g.file("kaiso.dat"), bad);
}

}  // namespace
}  // namespace tavrin::persist
