#pragma once
// Little-endian integers in the engine's file formats. Callers check bounds before reading.
#include <cstdint>
#include <vector>

namespace tavrin::base {

inline uint16_t readLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t readLe32(const uint8_t* p) { return readLe16(p) | static_cast<uint32_t>(readLe16(p + 2)) << 16; }

inline void writeLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void writeLe32(uint8_t* p, uint32_t v) {
  writeLe16(p, static_cast<uint16_t>(v));
  writeLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

inline void appendLe16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void appendLe32(std::vector<uint8_t>& out, uint32_t v) {
  appendLe16(out, static_cast<uint16_t>(v));
  appendLe16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace tavrin::base

// The readers and writers of the file formats name these resources::…; they live here, below every folder.
namespace tavrin::resources {
using base::appendLe16;
using base::appendLe32;
using base::readLe16;
using base::readLe32;
using base::writeLe16;
using base::writeLe32;
}  // namespace tavrin::resources
