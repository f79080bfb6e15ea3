/*
 * Lays out an animation entry as bytes for tests. The entry is a 24-byte header of six
 * little-endian 32-bit fields, then the frame tables, then every frame's data in order and the
 * sound last. Data offsets are counted from the entry's first byte.
 */
#include "support/anim_builder.h"

#include "base/byte_order.h"
#include "support/picture_builder.h"
#include "support/game_builder.h"

namespace tavrin::fixtures {

std::vector<uint8_t> buildAnimEntry(const AnimSource& source) {
  using resources::appendLe16;
  using resources::appendLe32;
  const size_t n = source.frames.size();
  // Data starts after the 24-byte header and 14 table bytes per frame (three 16-bit and two 32-bit
  // fields). With 2 frames the first data byte sits at 52.
  uint32_t offset = static_cast<uint32_t>(24 + 14 * n);
  std::vector<uint32_t> offsets;
  for (const AnimFrameSource& f : source.frames) {
    // An empty frame records offset 0 and, adding 0 below, leaves the running offset where it was.
    offsets.push_back(f.data.empty() ? 0 : offset);
    offset += static_cast<uint32_t>(f.data.size());
  }
  std::vector<uint8_t> out;
  appendLe32(out, static_cast<uint32_t>(n));
  appendLe32(out, static_cast<uint32_t>(source.period));
  appendLe32(out, static_cast<uint32_t>(source.width));
  appendLe32(out, static_cast<uint32_t>(source.height));
  appendLe32(out, static_cast<uint32_t>(source.sound.size()));
  // After the loop `offset` points just past the last frame's data, which is where the sound is
  // appended.
  appendLe32(out, source.sound.empty() ? 0 : offset);
  // Tables are written column by column, all kinds then all x and so on, not as one record per
  // frame.
  for (const AnimFrameSource& f : source.frames) appendLe16(out, static_cast<uint16_t>(f.kind));
  for (const AnimFrameSource& f : source.frames) appendLe16(out, static_cast<uint16_t>(f.x));
  for (const AnimFrameSource& f : source.frames) appendLe16(out, static_cast<uint16_t>(f.y));
  for (uint32_t o : offsets) appendLe32(out, o);
  for (const AnimFrameSource& f : source.frames) appendLe32(out, static_cast<uint32_t>(f.data.size()));
  for (const AnimFrameSource& f : source.frames) out.insert(out.end(), f.data.begin(), f.data.end());
  out.insert(out.end(), source.sound.begin(), source.sound.end());
  return out;
}

AnimFrameSource solidKeyFrame(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
  // Kind 0 at position (0, 0).
  return {0, 0, 0, jpegFile(solidPicture(width, height, blue, green, red), 95, false)};
}

}  // namespace tavrin::fixtures
