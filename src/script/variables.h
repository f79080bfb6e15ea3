#pragma once
// The variable banks shared by scripts and engine: four integer banks in one array (V, P, S, G),
// bit arrays of flags and marks, and ten short string slots.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin::script {

inline constexpr int kBankV = 0;
inline constexpr int kBankP = 1000;
inline constexpr int kBankS = 2000;
inline constexpr int kBankG = 3000;
inline constexpr int kIntegerCells = 3010;
inline constexpr int kStringSlots = 10;
inline constexpr int kStringSlotBytes = 32;

// Bit n lives in byte n / 8 at bit n % 8. Out-of-range writes do nothing; out-of-range reads give 0.
template <int Bits>
struct BitArray {
  static constexpr int kBits = Bits;
  std::array<uint8_t, (Bits + 7) / 8> bytes{};

  bool get(int n) const { return n >= 0 && n < Bits && (bytes[static_cast<size_t>(n) >> 3] >> (n & 7)) & 1; }
  void set(int n) {
    if (n >= 0 && n < Bits) bytes[static_cast<size_t>(n) >> 3] |= static_cast<uint8_t>(1u << (n & 7));
  }
  void clear(int n) {
    if (n >= 0 && n < Bits) bytes[static_cast<size_t>(n) >> 3] &= static_cast<uint8_t>(~(1u << (n & 7)));
  }
  void clearAll() { bytes.fill(0); }
};

// The highest number a `mark` line records as read; a line with a number outside 0 … this is ignored.
inline constexpr int32_t kLastReadMark = 80000;

struct VariableTable {
  std::array<int32_t, kIntegerCells> cells{};  // V000–V999, P000–P999, S000–S999, G0–G9
  BitArray<1024> e;                            // global flags
  BitArray<1024> f;                            // game flags
  BitArray<10000> t;                           // further game flags
  BitArray<81920> readMarks;                   // mark numbers 0 … kLastReadMark
  BitArray<2048> cgSeen;                       // 2000 used
  BitArray<2048> sceneSeen;                    // 2000 used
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
