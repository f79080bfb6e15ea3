#pragma once
// The variable banks shared by scripts and engine: four integer banks in one array (V, P, S, G), the
// game flags and ten short string slots. The global flags and marks are persist::GlobalState's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bit_array.h"

namespace tavrin::script {

inline constexpr int kBankV = 0;
inline constexpr int kBankP = 1000;
inline constexpr int kBankS = 2000;
inline constexpr int kBankG = 3000;
inline constexpr int kIntegerCells = 3010;
inline constexpr int kStringSlots = 10;
inline constexpr int kStringSlotBytes = 32;

using base::BitArray;

// The highest number a `mark` line records as read; a line with a number outside 0 … this is ignored.
inline constexpr int32_t kLastReadMark = 80000;

struct VariableTable {
  // V000–V999, P000–P999, S000–S999, G0–G9. The global values G0–G9 outlive a game (the settings hold
  // them, not a save file) but stay at the end of this array: an index past the end of V, P or S reads
  // and writes on into the next bank, and past S into G.
  std::array<int32_t, kIntegerCells> cells{};
  BitArray<1024> f;                            // game flags
  BitArray<10000> t;                           // further game flags
  std::array<std::string, kStringSlots> strings;  // Shift-JIS, at most 31 bytes each

  int32_t& v(int i) { return cells[static_cast<size_t>(kBankV + i)]; }
  int32_t& p(int i) { return cells[static_cast<size_t>(kBankP + i)]; }
  int32_t& s(int i) { return cells[static_cast<size_t>(kBankS + i)]; }
  int32_t& g(int i) { return cells[static_cast<size_t>(kBankG + i)]; }
  int32_t v(int i) const { return cells[static_cast<size_t>(kBankV + i)]; }
  int32_t p(int i) const { return cells[static_cast<size_t>(kBankP + i)]; }
  int32_t s(int i) const { return cells[static_cast<size_t>(kBankS + i)]; }
  int32_t g(int i) const { return cells[static_cast<size_t>(kBankG + i)]; }
};

}  // namespace tavrin::script
