#include "persist/save_slots.h"

#include <cstdio>
#include <system_error>

#include "persist/atomic_file.h"

namespace tavrin::persist {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveFolder = "save";
constexpr const char* kStagingName = "autosave.new";

std::string renameFailure(const SaveDirectory& directory, const fs::path& from, const fs::path& to,
                          const std::error_code& ec) {
  return to.lexically_relative(directory.root).generic_string() + ": cannot rename " +
         from.lexically_relative(directory.root).generic_string() + " (" + ec.message() + ")";
}

// The first free slot of the ring, or 80 when 61–79 are all used (80 itself may be used then).
int firstFreeRingSlot(const SaveDirectory& directory) {
  int n = kFirstAutoSlot;
  while (n < kLastAutoSlot && slotUsed(directory, n)) ++n;
  return n;
}

// Makes slot 61 free by moving 61…n−1 one up; false (with the failure) when a step fails.
bool shiftRing(const SaveDirectory& directory, std::vector<std::string>& errors) {
  const int n = firstFreeRingSlot(directory);
  std::error_code ec;
  if (slotUsed(directory, n) && !fs::remove(slotFile(directory, n), ec)) {
    errors.push_back(slotFileName(n) + ": cannot delete (" + ec.message() + ")");
    return false;
  }
  for (int k = n; k > kFirstAutoSlot; --k) {
    fs::rename(slotFile(directory, k - 1), slotFile(directory, k), ec);
    if (ec) {
      errors.push_back(renameFailure(directory, slotFile(directory, k - 1), slotFile(directory, k), ec));
      return false;
    }
  }
  return true;
}

}  // namespace

bool isSaveSlot(int slot) { return (slot >= 1 && slot <= kLastAutoSlot) || slot == kQuickSaveSlot; }

std::string slotFileName(int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "%s/save%02d.dat", kSaveFolder, slot);
  return name;
}

fs::path slotFile(const SaveDirectory& directory, int slot) { return directory.root / slotFileName(slot); }

bool slotUsed(const SaveDirectory& directory, int slot) {
  std::error_code ec;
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
    errors.push_back(writeFailure(directory, slotFile(directory, kFirstAutoSlot), error));
    return errors;
  }
  std::error_code ec;
  if (!shiftRing(directory, errors)) {
    fs::remove(staging, ec);
    return errors;
  }
  fs::rename(staging, slotFile(directory, kFirstAutoSlot), ec);
  if (ec) {
    errors.push_back(renameFailure(directory, staging, slotFile(directory, kFirstAutoSlot), ec));
    fs::remove(staging, ec);
  }
  return errors;
}

}  // namespace tavrin::persist
