#pragma once
// A fixed set of numbered bits, stored as files hold it: bit n lives in byte n / 8 at bit n % 8.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin::base {

// Out-of-range writes do nothing; out-of-range reads give 0.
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

}  // namespace tavrin::base
