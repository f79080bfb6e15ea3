#include "persist/save_slots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "persist/atomic_file.h"
#include "platform/files/file_io.h"
#include "support/archive_builder.h"

namespace tavrin::persist {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> marked(int n) { return std::vector<uint8_t>(8, static_cast<uint8_t>(n)); }

// The marker byte of each slot's file, 0 for a free slot.
std::vector<int> ring(const SaveDirectory& dir) {
  std::vector<int> out;
  for (int slot = kFirstAutoSlot; slot <= kLastAutoSlot; ++slot) {
    const auto bytes = readWholeFile(slotFile(dir, slot));
    out.push_back(bytes ? (*bytes)[0] : 0);
  }
  return out;
}

TEST(SaveSlots, FilesAreNamedFromTheSlotNumberOnly) {
  EXPECT_EQ(slotFileName(3), "save/save03.dat");
  EXPECT_EQ(slotFileName(99), "save/save99.dat");
  for (int slot : {1, 20, 61, 80, 99}) EXPECT_TRUE(isSaveSlot(slot)) << slot;
  for (int slot : {-1, 0, 81, 98, 100}) EXPECT_FALSE(isSaveSlot(slot)) << slot;
  const SaveDirectory dir{"/games/x"};
  EXPECT_EQ(slotFile(dir, 7), fs::path("/games/x/save/save07.dat"));
}

TEST(SaveSlots, TheFirstSaveCreatesTheSaveFolder) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  EXPECT_FALSE(slotUsed(dir, 5));
  EXPECT_FALSE(writeSaveSlot(dir, 5, marked(5)));
  EXPECT_TRUE(slotUsed(dir, 5));
  EXPECT_EQ(readWholeFile(scratch.path() / "save" / "save05.dat").value(), marked(5));
}

TEST(SaveSlots, AFailedSaveNamesItsFileAndTouchesNoOther) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  scratch.write("save", marked(1));  // a regular file where the save folder belongs
  const auto error = writeSaveSlot(dir, 3, marked(3));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with("save/save03.dat: ")) << *error;
  EXPECT_EQ(readWholeFile(scratch.path() / "save").value(), marked(1));
}

// A save replacing another fails at each step of the file layer in turn (an injected fault: CI runs as
// root, so permissions prove nothing): the old save stays whole and nothing else is left in the folder.
TEST(SaveSlots, AWriteFailingAtAnyStepLeavesTheOldSaveWhole) {
  using platform::FileStep;
  for (FileStep failing : {FileStep::CreateTemp, FileStep::Write, FileStep::Sync, FileStep::Close, FileStep::Rename}) {
    fixtures::ScratchDir scratch;
    const SaveDirectory dir{scratch.path()};
    ASSERT_FALSE(writeSaveSlot(dir, 4, marked(1)));
    {
      platform::ScopedFileFault fault([failing](FileStep step, const fs::path&) { return step == failing ? 28 : 0; });
      const auto error = writeSaveSlot(dir, 4, marked(2));
      ASSERT_TRUE(error) << static_cast<int>(failing);
      EXPECT_TRUE(error->starts_with("save/save04.dat: ")) << *error;
    }
    EXPECT_EQ(readWholeFile(slotFile(dir, 4)).value(), marked(1)) << static_cast<int>(failing);
    const auto entries = std::distance(fs::directory_iterator(scratch.path() / "save"), fs::directory_iterator());
    EXPECT_EQ(entries, 1) << static_cast<int>(failing);
  }
}

TEST(AutoSaveRing, NewestInSixtyOneOldestDroppedOnlyWhenFull) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  EXPECT_TRUE(writeAutoSave(dir, marked(1)).empty());
  EXPECT_TRUE(writeAutoSave(dir, marked(2)).empty());
  std::vector<int> expected(20, 0);
  expected[0] = 2;
  expected[1] = 1;
  EXPECT_EQ(ring(dir), expected);

  for (int n = 3; n <= 20; ++n) ASSERT_TRUE(writeAutoSave(dir, marked(n)).empty());
  for (int i = 0; i < 20; ++i) expected[static_cast<size_t>(i)] = 20 - i;
  EXPECT_EQ(ring(dir), expected);  // 61–80 all used

  EXPECT_TRUE(writeAutoSave(dir, marked(21)).empty());
  for (int i = 0; i < 20; ++i) expected[static_cast<size_t>(i)] = 21 - i;
  EXPECT_EQ(ring(dir), expected);  // 80 (the first save) dropped, 61–79 moved up, 61 new
  EXPECT_FALSE(fs::exists(autoSaveStagingFile(dir)));
}

TEST(AutoSaveRing, AGapStopsTheShift) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  for (int slot : {61, 62, 64}) ASSERT_FALSE(writeSaveSlot(dir, slot, marked(slot)));
  EXPECT_TRUE(writeAutoSave(dir, marked(1)).empty());
  const std::vector<int> got = ring(dir);
  EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 5), (std::vector<int>{1, 61, 62, 64, 0}));
}

TEST(AutoSaveRing, AFailedWriteShiftsNothing) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  for (int slot = 61; slot <= 80; ++slot) ASSERT_FALSE(writeSaveSlot(dir, slot, marked(slot)));
  // A folder where the staging file goes: the write cannot end in it, whoever runs the test.
  fs::create_directories(autoSaveStagingFile(dir) / "occupied");
  const std::vector<std::string> errors = writeAutoSave(dir, marked(1));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("save/save61.dat: ")) << errors[0];
  std::vector<int> unchanged;
  for (int slot = 61; slot <= 80; ++slot) unchanged.push_back(slot);
  EXPECT_EQ(ring(dir), unchanged);
}

}  // namespace
}  // namespace tavrin::persist
