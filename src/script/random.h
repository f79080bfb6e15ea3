#pragma once
// The engine's random generator: x ← x × 22695477 + 1 (32-bit), r = (x >> 16) & 0x7FFF.
#include <cstdint>

namespace tavrin::script {

struct Random {
  uint32_t state = 1;

  void seed(uint32_t value) { state = value; }
  int32_t next() {
    state = state * 22695477u + 1u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  }
};

}  // namespace tavrin::script
