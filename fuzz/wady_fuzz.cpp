// Feeds arbitrary bytes to both WADY decoders: as whole files, and as raw block and stream code data into
// small output buffers with odd strides and sizes. The sanitizers catch any read or write outside a buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/wady.h"

using namespace tavrin::audio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  decodeWadyFile(bytes, WadyCoding::Block);
  decodeWadyFile(bytes, WadyCoding::Stream);
  if (size < 2) return 0;
  // The first two bytes choose the buffer shape; the rest is code data.
  const size_t capacity = data[0] * 7u;
  const size_t stride = 1 + data[1] % 3;
  std::vector<int16_t> out(capacity);
  decodeBlockChannel(bytes.subspan(2), out, stride);
  int16_t p1 = static_cast<int16_t>(data[0] << 8), p2 = static_cast<int16_t>(data[1] << 8);
  decodeStream(bytes.subspan(2), out, data[1], p1, p2, 1 + (data[0] & 1), capacity);
  return 0;
}
