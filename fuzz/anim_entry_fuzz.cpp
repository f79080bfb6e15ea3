// Feeds arbitrary bytes to the animation entry reader and its checks, then decodes every frame the checks
// let through and draws it as playback does: at its offset on a screen, and doubled in both qualities.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/animation.h"
#include "graphics/jpeg_decoder.h"

using namespace tavrin::graphics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto entry = readAnimEntry(bytes);
  if (!entry || !checkAnimEntry(*entry, size)) return 0;
  Surface screen(kScreenWidth, kScreenHeight), frame, doubled;
  tavrin::graphics::PixelBuffer scratch;
  for (const AnimFrame& f : entry->frames) {
    if (!decodeJpeg(animFrameData(bytes, f), frame, scratch) || frame.width > 400 || frame.height > 300) continue;
    copySurface(screen, frame, f.x, f.y);
    doubled = Surface(2 * frame.width, 2 * frame.height);
    doubleQuick(frame, doubled);
    doubleSmooth(frame, doubled);
  }
  return 0;
}
