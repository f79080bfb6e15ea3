/*
 * Tests the save-slot layer on a scratch game folder. Slot numbers map to save/saveNN.dat, and
 * single slots are written whole or not at all. The auto-save ring shifts older saves toward slot
 * 80, and the edit screen moves, swaps, copies and deletes slots. Writes and edits return an
 * optional error, or a list of errors, whose text starts with the slot's relative file name.
 * ScopedFileFault makes a chosen file step (create, write, sync, close, rename, exchange, link)
 * return an error number while the scope lasts, so tests can fail each step and check that no save
 * was damaged and no stray file remains.
 */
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

// All eight bytes equal n, so the first byte tells which save a file holds.
std::vector<uint8_t> marked(int n) { return std::vector<uint8_t>(8, static_cast<uint8_t>(n)); }

// The marker byte of each slot's file, 0 for a free slot.
std::vector<int> ring(const SaveDirectory& dir) {
  std::vector<int> out;
  // The tests show the auto slots as 61 to 80, twenty in all.
  for (int slot = kFirstAutoSlot; slot <= kLastAutoSlot; ++slot) {
    const auto bytes = readWholeFile(slotFile(dir, slot));
    out.push_back(bytes ? (*bytes)[0] : 0);
  }
  return out;
}

TEST(SaveSlots, FilesAreNamedFromTheSlotNumberOnly) {
  EXPECT_EQ(slotFileName(3), "save/save03.dat");
  EXPECT_EQ(slotFileName(99), "save/save99.dat");
  // Slots 1–80 and 99 are valid; 0, 81 and 98 are not. Names use the two-digit, zero-padded
  // number.
  for (int slot : {1, 20, 61, 80, 99}) EXPECT_TRUE(isSaveSlot(slot)) << slot;
  for (int slot : {-1, 0, 81, 98, 100}) EXPECT_FALSE(isSaveSlot(slot)) << slot;
  const SaveDirectory dir{"/games/x"};
  EXPECT_EQ(slotFile(dir, 7), fs::path("/games/x/save/save07.dat"));
}

TEST(SaveSlots, TheFirstSaveCreatesTheSaveFolder) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  EXPECT_FALSE(slotUsed(dir, 5));
  // No value means success, and the missing save folder is created on the way.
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
    // The first write runs outside the fault scope and leaves an old save to replace.
    ASSERT_FALSE(writeSaveSlot(dir, 4, marked(1)));
    {
      // The hook returns a non-zero error number for the chosen step only and 0 for every other
      // step.
      platform::ScopedFileFault fault([failing](FileStep step, const fs::path&) { return step == failing ? 28 : 0; });
      const auto error = writeSaveSlot(dir, 4, marked(2));
      ASSERT_TRUE(error) << static_cast<int>(failing);
      EXPECT_TRUE(error->starts_with("save/save04.dat: ")) << *error;
    }
    EXPECT_EQ(readWholeFile(slotFile(dir, 4)).value(), marked(1)) << static_cast<int>(failing);
    // A single entry, the old save, means no temporary file was left behind.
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
  // The newest save takes 61 and the previous one moves to 62.
  EXPECT_EQ(ring(dir), expected);

  for (int n = 3; n <= 20; ++n) ASSERT_TRUE(writeAutoSave(dir, marked(n)).empty());
  for (int i = 0; i < 20; ++i) expected[static_cast<size_t>(i)] = 20 - i;
  EXPECT_EQ(ring(dir), expected);  // 61–80 all used

  EXPECT_TRUE(writeAutoSave(dir, marked(21)).empty());
  for (int i = 0; i < 20; ++i) expected[static_cast<size_t>(i)] = 21 - i;
  // With all 20 slots used, the oldest (marker 1, in 80) is dropped, each of 61–79 moves up one
  // and the new save takes 61. The staging file is removed afterwards.
  EXPECT_EQ(ring(dir), expected);  // 80 (the first save) dropped, 61–79 moved up, 61 new
  EXPECT_FALSE(fs::exists(autoSaveStagingFile(dir)));
}

TEST(AutoSaveRing, AGapStopsTheShift) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  // Slot 63 stays free.
  for (int slot : {61, 62, 64}) ASSERT_FALSE(writeSaveSlot(dir, slot, marked(slot)));
  EXPECT_TRUE(writeAutoSave(dir, marked(1)).empty());
  const std::vector<int> got = ring(dir);
  // Only slots before the first free one shift: 61 moves to 62 and 62 into the gap at 63, while 64
  // stays put.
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
  // The error is named after slot 61, and every slot keeps its own marker, so no slot moved when
  // staging failed.
  EXPECT_TRUE(errors[0].starts_with("save/save61.dat: ")) << errors[0];
  std::vector<int> unchanged;
  for (int slot = 61; slot <= 80; ++slot) unchanged.push_back(slot);
  EXPECT_EQ(ring(dir), unchanged);
}

}  // namespace
}  // namespace tavrin::persist

namespace tavrin::persist {
namespace {

// The edit screen's file operations ("save_slot_edit" so that `ctest -R slot` finds them).
struct EditCase {
  const char* what;
  // copy chooses copySlot over moveSlot.
  bool copy;
  int from, to;
  std::vector<int> after;  // the marker of slots 1–3 afterwards, 0 free
};

TEST(save_slot_edit, MovesSwapsCopiesAndNeverReplaces) {
  // Slots 1 and 2 start used and slot 3 free. None of these edits returns an error, even a copy
  // that declines to overwrite.
  const EditCase cases[] = {
      {"move onto its own slot", false, 1, 1, {1, 2, 0}},
      {"move onto a used slot swaps", false, 1, 2, {2, 1, 0}},
      {"move onto a free slot renames", false, 1, 3, {0, 2, 1}},
      {"copy onto a used slot does nothing", true, 1, 2, {1, 2, 0}},
      {"copy onto a free slot", true, 2, 3, {1, 2, 2}},
      {"copy onto its own slot", true, 1, 1, {1, 2, 0}},
  };
  for (const EditCase& c : cases) {
    fixtures::ScratchDir scratch;
    const SaveDirectory dir{scratch.path()};
    ASSERT_FALSE(writeSaveSlot(dir, 1, marked(1)));
    ASSERT_FALSE(writeSaveSlot(dir, 2, marked(2)));
    EXPECT_FALSE(c.copy ? copySlot(dir, c.from, c.to) : moveSlot(dir, c.from, c.to)) << c.what;
    for (int slot = 1; slot <= 3; ++slot) {
      const auto bytes = readWholeFile(slotFile(dir, slot));
      EXPECT_EQ(bytes ? (*bytes)[0] : 0, c.after[static_cast<size_t>(slot - 1)]) << c.what << ", slot " << slot;
    }
    const auto entries = std::distance(fs::directory_iterator(scratch.path() / "save"), fs::directory_iterator());
    // The entry count equals the number of used slots, so no temporary file remains.
    EXPECT_EQ(entries, std::count_if(c.after.begin(), c.after.end(), [](int m) { return m != 0; })) << c.what;
  }
}

TEST(save_slot_edit, OnlySlotsOneToEightyAreTouched) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  // kQuickSaveSlot and 81 lie outside 1–80. Moving, copying or deleting them returns no error and
  // changes nothing, while slot 80 can be deleted.
  ASSERT_FALSE(writeSaveSlot(dir, kQuickSaveSlot, marked(9)));
  ASSERT_FALSE(writeSaveSlot(dir, 80, marked(8)));
  EXPECT_FALSE(moveSlot(dir, kQuickSaveSlot, 1));
  EXPECT_FALSE(copySlot(dir, 80, 81));
  EXPECT_FALSE(deleteSlot(dir, kQuickSaveSlot));
  EXPECT_TRUE(slotUsed(dir, kQuickSaveSlot));
  EXPECT_FALSE(slotUsed(dir, 1));
  EXPECT_FALSE(deleteSlot(dir, 80));
  EXPECT_FALSE(slotUsed(dir, 80));
}

// A swap that fails at any step leaves both saves whole: the one-step exchange changes nothing when it
// fails, and on a file system without it the temporary route is undone.
TEST(save_slot_edit, ASwapFailingInTheMiddleLeavesBothSavesWhole) {
  using platform::FileStep;
  struct Failure {
    const char* what;
    bool exchangeUnsupported;
    int failingRename;  // 1-based rename of the temporary route that fails; 0 none
  };
  const Failure failures[] = {{"the exchange fails", false, 0},
                              {"temporary route, first step", true, 1},
                              {"temporary route, second step", true, 2},
                              {"temporary route, third step", true, 3}};
  for (const Failure& f : failures) {
    fixtures::ScratchDir scratch;
    const SaveDirectory dir{scratch.path()};
    ASSERT_FALSE(writeSaveSlot(dir, 5, marked(5)));
    ASSERT_FALSE(writeSaveSlot(dir, 6, marked(6)));
    int renames = 0;
    {
      platform::ScopedFileFault fault([&](FileStep step, const fs::path&) {
        // EINVAL from the exchange sends the move down the temporary route, whereas EIO is taken
        // as a plain failure.
        if (step == FileStep::Exchange) return f.exchangeUnsupported ? EINVAL : EIO;
        // Counting renames lets only the nth rename of the temporary route fail.
        if (step == FileStep::Rename && ++renames == f.failingRename) return EIO;
        return 0;
      });
      // Every case reports an error.
      EXPECT_TRUE(moveSlot(dir, 5, 6)) << f.what;
    }
    EXPECT_EQ(readWholeFile(slotFile(dir, 5)).value(), marked(5)) << f.what;
    EXPECT_EQ(readWholeFile(slotFile(dir, 6)).value(), marked(6)) << f.what;
    EXPECT_FALSE(fs::exists(swapTemporaryFile(dir))) << f.what;
  }
}

TEST(save_slot_edit, TheTemporaryRouteSwapsWhenTheExchangeIsMissing) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  ASSERT_FALSE(writeSaveSlot(dir, 5, marked(5)));
  ASSERT_FALSE(writeSaveSlot(dir, 6, marked(6)));
  {
    platform::ScopedFileFault fault(
        [](platform::FileStep step, const fs::path&) { return step == platform::FileStep::Exchange ? ENOSYS : 0; });
    EXPECT_FALSE(moveSlot(dir, 5, 6));
  }
  EXPECT_EQ(readWholeFile(slotFile(dir, 5)).value(), marked(6));
  EXPECT_EQ(readWholeFile(slotFile(dir, 6)).value(), marked(5));
  EXPECT_FALSE(fs::exists(swapTemporaryFile(dir)));
}

// A file that appears in the target slot while the copy is written is kept, and the copy reports it.
TEST(save_slot_edit, ACopyNeverReplacesAFileThatAppearsMeanwhile) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  ASSERT_FALSE(writeSaveSlot(dir, 1, marked(1)));
  std::optional<std::string> error;
  {
    platform::ScopedFileFault fault([&](platform::FileStep step, const fs::path& path) {
      // When the link step runs before the target exists, the hook writes save07.dat there. The
      // copy must then fail rather than replace it.
      if (step == platform::FileStep::Link && !fs::exists(path)) scratch.write("save/save07.dat", marked(7));
      return 0;
    });
    error = copySlot(dir, 1, 7);
  }
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with("save/save07.dat: ")) << *error;
  EXPECT_EQ(readWholeFile(slotFile(dir, 7)).value(), marked(7));
  const auto entries = std::distance(fs::directory_iterator(scratch.path() / "save"), fs::directory_iterator());
  // Two entries remain, slot 1 and the intruding slot 7, and no temporary file.
  EXPECT_EQ(entries, 2);
}

TEST(save_slot_edit, TheDescriptionIsWhatTheFileHoldsUpToItsNul) {
  fixtures::ScratchDir scratch;
  const SaveDirectory dir{scratch.path()};
  // A free slot has no description.
  EXPECT_FALSE(readSlotDescription(dir, 3));
  ASSERT_FALSE(writeSaveSlot(dir, 3, std::vector<uint8_t>{'a', 'b', 0, 'c'}));
  EXPECT_EQ(readSlotDescription(dir, 3), "ab");
  ASSERT_FALSE(writeSaveSlot(dir, 4, std::vector<uint8_t>(300, 'x')));  // damaged: no NUL in 128 bytes
  // With no NUL in the first 128 bytes, the description is the first 127.
  EXPECT_EQ(readSlotDescription(dir, 4), std::string(127, 'x'));
}

}  // namespace
}  // namespace tavrin::persist
