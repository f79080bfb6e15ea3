#pragma once
// What outlives a game: the player's progress over all games, as the global file, the recollection
// file and the settings hold it. A save file holds none of it but the read marks, which it keeps a copy
// of; loading a game puts that copy back (and the global file then merges in again).
#include <array>
#include <cstdint>
#include <string>

#include "base/bit_array.h"

namespace tavrin::persist {

// kaiso.dat: 10 records × 50 int32 scene indices (0 ends a record), then 10 names × 64 bytes.
inline constexpr int kRecollectionRecords = 10;
inline constexpr int kRecollectionEntries = 50;

struct RecollectionRecords {
  std::array<std::array<int32_t, kRecollectionEntries>, kRecollectionRecords> records{};
  std::array<std::string, kRecollectionRecords> names;  // Shift-JIS, at most 63 bytes
};

using GlobalFlags = base::BitArray<1024>;  // the E bank

// The global values G0–G9 are not here: scripts reach them as the end of the integer array that V, P
// and S indices may run over into (script::VariableTable), and the settings hold them.
struct GlobalState {
  GlobalFlags e;                       // global flags (E000–E1023)
  base::BitArray<2048> cgSeen;         // 2000 used
  base::BitArray<2048> sceneSeen;      // 2000 used
  base::BitArray<81920> readMarks;     // mark numbers 0 … script::kLastReadMark
  RecollectionRecords recollection;    // zeros until the recollection screen fills them
};

}  // namespace tavrin::persist
