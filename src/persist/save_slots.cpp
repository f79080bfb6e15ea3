/*
 * Maps slot numbers to "save/saveNN.dat" paths under a save directory and performs the file
 * operations on them, returning each failure as "PATH: REASON" text. A player save is one atomic
 * write. An automatic save is staged first; firstFreeRingSlot and shiftRing then push 61…79 up by
 * one so the staged file can become slot 61. moveSlot, copySlot and deleteSlot serve the edit
 * range 1–80, and onto a free slot moving and copying use calls that do not replace an existing
 * file. Swapping two used slots tries a one-step exchange and falls back to three renames through
 * a temporary name.
 */
#include "persist/save_slots.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "persist/atomic_file.h"
#include "platform/files/file_io.h"

namespace tavrin::persist {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveFolder = "save";
constexpr const char* kStagingName = "autosave.new";
constexpr const char* kSwapTemporaryName = "$$temp$$$.dat";
// Bytes read from a slot's head for its description; at most 127 of them are kept, after cutting
// at the first NUL.
constexpr size_t kDescriptionBytes = 128;
// A file larger than this is no save; copying it is refused rather than reading it whole.
constexpr uintmax_t kMaxCopyBytes = 1 << 20;

// Gives text such as "save/save62.dat: cannot rename save/save61.dat (reason)": the target comes
// first, and both paths are relative to the save directory root.
std::string renameFailure(const SaveDirectory& directory, const fs::path& from, const fs::path& to,
                          const std::error_code& ec) {
  return to.lexically_relative(directory.root).generic_string() + ": cannot rename " +
         from.lexically_relative(directory.root).generic_string() + " (" + ec.message() + ")";
}

// The first free slot of the ring, or 80 when 61–79 are all used (80 itself may be used then).
int firstFreeRingSlot(const SaveDirectory& directory) {
  // Stops at 80 without testing it, so a full ring yields 80 and shiftRing must delete that file.
  int n = kFirstAutoSlot;
  while (n < kLastAutoSlot && slotUsed(directory, n)) ++n;
  return n;
}

// Makes slot 61 free by moving 61…n−1 one up; false (with the failure) when a step fails.
bool shiftRing(const SaveDirectory& directory, std::vector<std::string>& errors) {
  const int n = firstFreeRingSlot(directory);
  std::error_code ec;
  // A smaller n is free because of where firstFreeRingSlot stops, so in practice a file is deleted
  // only when the ring is full.
  if (slotUsed(directory, n) && !fs::remove(slotFile(directory, n), ec)) {
    errors.push_back(slotFileName(n) + ": cannot delete (" + ec.message() + ")");
    return false;
  }
  // Renames from the top down so each target is already free: with n = 64 the steps are 63→64,
  // 62→63, 61→62, leaving 61 free. With n = 61 the loop does nothing.
  for (int k = n; k > kFirstAutoSlot; --k) {
    fs::rename(slotFile(directory, k - 1), slotFile(directory, k), ec);
    // Stops at the first failed rename; slots moved before it stay moved.
    if (ec) {
      errors.push_back(renameFailure(directory, slotFile(directory, k - 1), slotFile(directory, k), ec));
      return false;
    }
  }
  return true;
}

// Wraps writeFailure's "PATH: REASON" text in an optional.
std::optional<std::string> failure(const SaveDirectory& directory, const fs::path& path, const std::string& error) {
  return writeFailure(directory, path, error);
}

// The temporary route of a swap: a → temp, b → a, temp → b, each step undone when a later one fails.
std::optional<std::string> swapThroughTemporary(const SaveDirectory& directory, const fs::path& a, const fs::path& b) {
  const fs::path temp = swapTemporaryFile(directory);
  std::string error;
  if (!platform::renameNoReplace(a, temp, &error)) return failure(directory, temp, error);
  if (!platform::renameNoReplace(b, a, &error)) {
    // b is still in place, so only a's save needs to come back from the temporary name.
    platform::renameNoReplace(temp, a);
    return failure(directory, a, error);
  }
  if (!platform::renameNoReplace(temp, b, &error)) {
    // a now holds b's save. It goes back to b first, and the temporary file returns to a only if
    // that worked, so no rename lands on a taken name.
    if (platform::renameNoReplace(a, b)) platform::renameNoReplace(temp, a);
    return failure(directory, b, error);
  }
  return std::nullopt;
}

std::optional<std::string> swapSlots(const SaveDirectory& directory, int from, int to) {
  const fs::path a = slotFile(directory, from), b = slotFile(directory, to);
  std::string error;
  // Done and Failed both end here; only Unsupported falls through to the three-rename route.
  switch (platform::exchangeFiles(a, b, &error)) {
    case platform::ExchangeResult::Done: return std::nullopt;
    case platform::ExchangeResult::Failed: return failure(directory, b, error);
    case platform::ExchangeResult::Unsupported: break;
  }
  return swapThroughTemporary(directory, a, b);
}

}  // namespace

bool isSaveSlot(int slot) { return (slot >= 1 && slot <= kLastAutoSlot) || slot == kQuickSaveSlot; }

std::string slotFileName(int slot) {
  char name[32];
  // %02d pads to two digits: slot 3 gives "save/save03.dat" and slot 99 gives "save/save99.dat".
  std::snprintf(name, sizeof name, "%s/save%02d.dat", kSaveFolder, slot);
  return name;
}

fs::path slotFile(const SaveDirectory& directory, int slot) { return directory.root / slotFileName(slot); }

bool slotUsed(const SaveDirectory& directory, int slot) {
  std::error_code ec;
  // A slot outside isSaveSlot counts as free. An error from exists also reads as free, because the
  // error code is not examined.
  return isSaveSlot(slot) && fs::exists(slotFile(directory, slot), ec);
}

fs::path autoSaveStagingFile(const SaveDirectory& directory) { return directory.root / kSaveFolder / kStagingName; }

std::optional<std::string> writeSaveSlot(const SaveDirectory& directory, int slot, std::span<const uint8_t> bytes) {
  const fs::path path = slotFile(directory, slot);
  std::string error;
  if (writeFileAtomic(path, bytes, &error)) return std::nullopt;
  return writeFailure(directory, path, error);
}

std::vector<std::string> writeAutoSave(const SaveDirectory& directory, std::span<const uint8_t> bytes) {
  std::vector<std::string> errors;
  const fs::path staging = autoSaveStagingFile(directory);
  std::string error;
  if (!writeFileAtomic(staging, bytes, &error)) {
    // A staging failure is reported against slot 61's path, the slot the save was meant for; no
    // slot has been touched yet.
    errors.push_back(writeFailure(directory, slotFile(directory, kFirstAutoSlot), error));
    return errors;
  }
  std::error_code ec;
  if (!shiftRing(directory, errors)) {
    // The ring may be partly shifted, but slot 61 still holds its old save; only the staged file
    // is discarded.
    fs::remove(staging, ec);
    return errors;
  }
  // By now slot 61 is free, so the rename places the new save without replacing one.
  fs::rename(staging, slotFile(directory, kFirstAutoSlot), ec);
  if (ec) {
    errors.push_back(renameFailure(directory, staging, slotFile(directory, kFirstAutoSlot), ec));
    // The ring stays shifted with slot 61 empty, and a failed removal of the staged file adds no
    // message.
    fs::remove(staging, ec);
  }
  return errors;
}

}  // namespace tavrin::persist

namespace tavrin::persist {

std::optional<std::string> readSlotDescription(const SaveDirectory& directory, int slot) {
  if (!isSaveSlot(slot)) return std::nullopt;
  // One open for a used slot; a file that exists but does not open is listed with an empty description.
  const auto head = readFilePrefix(slotFile(directory, slot), kDescriptionBytes);
  // When the head cannot be read, a file that exists is still listed with an empty description; a
  // free slot gives nullopt.
  if (!head) return slotUsed(directory, slot) ? std::optional<std::string>(std::string()) : std::nullopt;
  std::string text(head->begin(), head->end());
  // Cuts at the first NUL, or at 127 bytes when there is none: a head "Chapter 2\0…" gives
  // "Chapter 2".
  text.resize(std::min(text.find('\0'), kDescriptionBytes - 1));
  return text;
}

bool isEditSlot(int slot) { return slot >= 1 && slot <= kLastEditSlot; }

fs::path swapTemporaryFile(const SaveDirectory& directory) { return directory.root / kSaveFolder / kSwapTemporaryName; }

std::optional<std::string> moveSlot(const SaveDirectory& directory, int from, int to) {
  // Each no-op case, including a free source, returns nullopt, the same as success.
  if (!isEditSlot(from) || !isEditSlot(to) || from == to || !slotUsed(directory, from)) return std::nullopt;
  // A used target means a swap, so the target's save ends up in the source slot.
  if (slotUsed(directory, to)) return swapSlots(directory, from, to);
  std::string error;
  if (platform::renameNoReplace(slotFile(directory, from), slotFile(directory, to), &error)) return std::nullopt;
  return failure(directory, slotFile(directory, to), error);
}

std::optional<std::string> copySlot(const SaveDirectory& directory, int from, int to) {
  // The source is not checked for use here; a read failure of any kind comes back as a failure on
  // the source path.
  if (!isEditSlot(from) || !isEditSlot(to) || from == to || slotUsed(directory, to)) return std::nullopt;
  std::string error;
  const auto bytes = readWholeFile(slotFile(directory, from), kMaxCopyBytes, &error);
  if (!bytes) return failure(directory, slotFile(directory, from), error);
  if (platform::writeFileNoReplace(slotFile(directory, to), *bytes, &error)) return std::nullopt;
  return failure(directory, slotFile(directory, to), error);
}

std::optional<std::string> deleteSlot(const SaveDirectory& directory, int slot) {
  // A free or out-of-range slot returns nullopt after at most an existence check.
  if (!isEditSlot(slot) || !slotUsed(directory, slot)) return std::nullopt;
  std::string error;
  if (platform::removeFile(slotFile(directory, slot), &error)) return std::nullopt;
  return failure(directory, slotFile(directory, slot), error);
}

}  // namespace tavrin::persist
