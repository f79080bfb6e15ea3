/*
 * Turns a sequence of same-sized pictures into one animation entry. Each frame is classified
 * against the one before it by the changed rectangle, and encoded as JPEG where it has a picture.
 * Then the header, the five columns of the per-frame table and the frame data are written,
 * followed by the sound bytes. Offsets in the table are absolute within the entry, so every frame
 * is encoded before anything is written, and `out` is cleared only after every check has passed.
 */
#include "authoring/anim_encoder.h"

#include <algorithm>
#include <cstring>

#include "authoring/jpeg_encoder.h"
#include "graphics/animation.h"
#include "base/byte_order.h"

namespace tavrin::authoring {
namespace {

// Rectangle edges snap to multiples of this: a change whose left edge is 17 and right edge 33
// becomes 16 to 48, with the right edge then clamped to the picture width.
constexpr int kBlock = 16;
// The largest entry, so that every offset and length fits the table's signed 32-bit fields.
constexpr size_t kMaxEntryBytes = 0x7FFFFFFF;

bool rowsEqual(const graphics::Surface& a, const graphics::Surface& b, int y) {
  // Uses a's stride for both rows, so the two pictures must share one row layout.
  return std::memcmp(a.row(y), b.row(y), static_cast<size_t>(a.stride())) == 0;
}

bool columnEqual(const graphics::Surface& a, const graphics::Surface& b, int x, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    // Three bytes per pixel, so the pixel at x starts at byte 3 * x of each row, from top up to
    // but not including bottom.
    if (std::memcmp(a.row(y) + 3 * x, b.row(y) + 3 * x, 3) != 0) return false;
  }
  return true;
}

struct EncodedFrame {
  graphics::AnimFrame frame;
  std::vector<uint8_t> data;
};

EncodedFrame encodeFrame(std::span<const graphics::Surface> frames, size_t i, int quality) {
  const graphics::Surface& picture = frames[i];
  if (i == 0) return {{graphics::kAnimKeyFrame, 0, 0, 0, 0}, encodeJpeg(picture, quality)};
  const ChangedRect r = changedRect(frames[i - 1], picture);
  // Equal pictures give a repeat frame with no data; it later gets offset 0 and size 0.
  if (r.w == 0) return {{graphics::kAnimRepeatFrame, 0, 0, 0, 0}, {}};
  // A rectangle covering half the picture or more gives a key frame. At 640 x 480 (307200 pixels),
  // a 320 x 480 rectangle gives 2 x 153600 = 307200 and is a key frame, while 320 x 464 is
  // partial. The 64-bit products cannot overflow at 32767 x 32767.
  if (2 * int64_t{r.w} * r.h >= int64_t{picture.width} * picture.height) {
    return {{graphics::kAnimKeyFrame, 0, 0, 0, 0}, encodeJpeg(picture, quality)};
  }
  graphics::Surface part(r.w, r.h);
  graphics::copyRect(part, 0, 0, picture, r.x, r.y, r.w, r.h);
  // Only the position is set here; offset and size are filled in once every frame is encoded.
  return {{graphics::kAnimPartialFrame, static_cast<int16_t>(r.x), static_cast<int16_t>(r.y), 0, 0},
          encodeJpeg(part, quality)};
}

}  // namespace

ChangedRect changedRect(const graphics::Surface& before, const graphics::Surface& after) {
  int top = 0, bottom = after.height;
  while (top < bottom && rowsEqual(before, after, top)) ++top;
  // Every row is equal, so the result is the empty rectangle.
  if (top == bottom) return {};
  while (rowsEqual(before, after, bottom - 1)) --bottom;
  int left = 0, right = after.width;
  while (columnEqual(before, after, left, top, bottom)) ++left;
  while (columnEqual(before, after, right - 1, top, bottom)) --right;
  // Whole blocks keep the JPEG's 8- and 16-pixel grid on the picture's.
  left = left / kBlock * kBlock;
  top = top / kBlock * kBlock;
  right = std::min((right + kBlock - 1) / kBlock * kBlock, after.width);
  bottom = std::min((bottom + kBlock - 1) / kBlock * kBlock, after.height);
  return {left, top, right - left, bottom - top};
}

std::string encodeAnimation(std::span<const graphics::Surface> frames, const AnimEncodeOptions& options,
                            std::vector<uint8_t>& out, AnimEncodeStats* stats) {
  if (frames.empty()) return "no frames";
  if (frames.size() > 0x7FFF) return "too many frames (at most 32767)";
  const int w = frames[0].width, h = frames[0].height;
  if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) return "frame 0 has no usable size";
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i].width != w || frames[i].height != h) {
      return "frame " + std::to_string(i) + " is " + std::to_string(frames[i].width) + " x " +
             std::to_string(frames[i].height) + ", frame 0 is " + std::to_string(w) + " x " + std::to_string(h);
    }
  }
  std::vector<EncodedFrame> encoded;
  AnimEncodeStats counts;
  for (size_t i = 0; i < frames.size(); ++i) {
    encoded.push_back(encodeFrame(frames, i, options.quality));
    const int16_t kind = encoded.back().frame.kind;
    // Counts go into a local so that `stats` is written only on success.
    ++(kind == graphics::kAnimKeyFrame ? counts.keyFrames : kind == graphics::kAnimPartialFrame ? counts.partialFrames
                                                                                               : counts.repeatFrames);
  }
  const size_t n = frames.size();
  // Frame data begins after the header and the per-frame table. Offsets accumulate in frame order,
  // so after the loop `offset` is where the sound starts.
  size_t offset = graphics::kAnimHeaderBytes + graphics::kAnimTableBytesPerFrame * n;
  for (EncodedFrame& e : encoded) {
    e.frame.offset = static_cast<int32_t>(e.data.empty() ? 0 : offset);
    e.frame.size = static_cast<int32_t>(e.data.size());
    offset += e.data.size();
  }
  // Checked before `out` is touched, so a refused entry leaves the caller's buffer as it was.
  if (offset + options.sound.size() > kMaxEntryBytes) return "the entry would pass 2 GB";
  out.clear();
  for (int32_t v : {static_cast<int32_t>(n), options.period, w, h, static_cast<int32_t>(options.sound.size()),
                    options.sound.empty() ? 0 : static_cast<int32_t>(offset)}) {
    resources::appendLe32(out, static_cast<uint32_t>(v));
  }
  // The table is stored column by column: every kind, then every x, every y, every offset and
  // every size.
  for (const EncodedFrame& e : encoded) resources::appendLe16(out, static_cast<uint16_t>(e.frame.kind));
  for (const EncodedFrame& e : encoded) resources::appendLe16(out, static_cast<uint16_t>(e.frame.x));
  for (const EncodedFrame& e : encoded) resources::appendLe16(out, static_cast<uint16_t>(e.frame.y));
  for (const EncodedFrame& e : encoded) resources::appendLe32(out, static_cast<uint32_t>(e.frame.offset));
  for (const EncodedFrame& e : encoded) resources::appendLe32(out, static_cast<uint32_t>(e.frame.size));
  for (const EncodedFrame& e : encoded) out.insert(out.end(), e.data.begin(), e.data.end());
  out.insert(out.end(), options.sound.begin(), options.sound.end());
  if (stats) *stats = counts;
  return "";
}

}  // namespace tavrin::authoring
