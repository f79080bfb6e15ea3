#pragma once
// The numbered save files of a save directory: "save/saveNN.dat" for slots 1–80 and 99, named only from
// the slot number, written atomically, and the ring of automatic saves in slots 61–80 (61 the newest).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "persist/global_data.h"

namespace tavrin::persist {

inline constexpr int kLastPlayerSlot = 20;
inline constexpr int kFirstAutoSlot = 61;
inline constexpr int kLastAutoSlot = 80;
inline constexpr int kQuickSaveSlot = 99;

// Slots 1–80 and 99.
bool isSaveSlot(int slot);
// "save/saveNN.dat" under the save directory; only for isSaveSlot(slot).
std::filesystem::path slotFile(const SaveDirectory& directory, int slot);
// Where the path lies for messages: "save/save03.dat".
std::string slotFileName(int slot);
bool slotUsed(const SaveDirectory& directory, int slot);

// Writes a save atomically ("save/" is created at the first save). nullopt on success, else "PATH: REASON".
std::optional<std::string> writeSaveSlot(const SaveDirectory& directory, int slot, std::span<const uint8_t> bytes);

// The automatic ring: the new save is written completely to a staging file first; only then is the ring
// shifted (the file of 80 deleted only when 61–80 are all used, 61…79 renamed one up) and the staged
// file renamed into 61. A failed write changes no slot; a failed shift stops before slot 61 is replaced.
// Returns the failures, "PATH: REASON" each.
std::vector<std::string> writeAutoSave(const SaveDirectory& directory, std::span<const uint8_t> bytes);

// The description line at the head of a slot's file (up to its NUL, at most 127 bytes), as much as the
// file holds; nullopt for a free slot. A damaged file gives whatever its first bytes are.
std::optional<std::string> readSlotDescription(const SaveDirectory& directory, int slot);

// The edit screen's file operations, on slots 1–80 only ("save/saveNN.dat"). Each returns nullopt when it
// succeeded or had nothing to do, else "PATH: REASON".
inline constexpr int kLastEditSlot = 80;
bool isEditSlot(int slot);
// Moves the save of `from` to `to`: onto a free slot a rename that never replaces a file; onto a used
// slot the two saves swap, in one step where the file system can, else through a temporary name with
// every step undone when a later one fails, so both saves stay whole. A slot onto itself changes nothing.
std::optional<std::string> moveSlot(const SaveDirectory& directory, int from, int to);
// Copies the save of `from` into `to` only when `to` is free, and never over a file that appears meanwhile.
std::optional<std::string> copySlot(const SaveDirectory& directory, int from, int to);
std::optional<std::string> deleteSlot(const SaveDirectory& directory, int slot);
// The temporary name of a swap on a file system that cannot exchange two names in one step.
std::filesystem::path swapTemporaryFile(const SaveDirectory& directory);

// The staging file of the ring, removed once it has become slot 61.
std::filesystem::path autoSaveStagingFile(const SaveDirectory& directory);

}  // namespace tavrin::persist
