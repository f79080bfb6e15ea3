/*
 * Parses an animation entry's header and column-wise frame table, checks frame and sound ranges,
 * and plays the frames on the host against a millisecond schedule. readAnimEntry only checks that
 * the table fits, so checkAnimEntry must pass before playAnimation. A local Player holds one
 * playback's surfaces: each drawn frame is decoded into `decoded` and, for doubled playback,
 * composed into frameSurface and enlarged into display before it reaches the window. The loop
 * compares elapsed ticks with animTargetMs, sleeps when early, jumps ahead when late, and records
 * the drawn frames in the AnimationRun.
 */
#include "graphics/animation.h"

#include <algorithm>

#include "graphics/frame_clock.h"
#include "graphics/jpeg_decoder.h"
#include "base/byte_order.h"

namespace tavrin::graphics {
namespace {

using resources::readLe16;
using resources::readLe32;

int32_t readInt32(std::span<const uint8_t> b, size_t at) { return static_cast<int32_t>(readLe32(b.data() + at)); }
int16_t readInt16(std::span<const uint8_t> b, size_t at) { return static_cast<int16_t>(readLe16(b.data() + at)); }

void report(std::vector<std::string>* problems, std::string text) {
  if (problems) problems->push_back(std::move(text));
}

// Whether [offset, offset + length) lies inside an entry of `size` bytes.
bool fits(int64_t offset, int64_t length, size_t size) {
  // The sum is taken in 64 bits, so two int32 fields cannot overflow. An empty range that sits
  // exactly at the end still fits.
  return offset >= 0 && length >= 0 && offset + length <= static_cast<int64_t>(size);
}

// (a >> 1) + (b >> 1) per byte over n bytes.
void halfSum(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
  // Each input is halved before adding, so the sum stays at most 254 and cannot overflow a byte,
  // but low bits are lost: 255 and 255 give 254, and 1 and 1 give 0.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] >> 1) + (b[i] >> 1));
}

void copyPixel(uint8_t* row, int to, int from) { std::copy_n(row + 3 * from, 3, row + 3 * to); }

// The decoder and the surfaces of one playback.
struct Player {
  AnimationContext& c;
  const AnimEntry& entry;
  std::span<const uint8_t> bytes;
  int x, y;
  bool doubled;
  AnimationRun& run;
  Surface decoded, frameSurface, display;
  PixelBuffer scratch;

  bool decode(int index) {
    // animFrameData gives an empty span for a frame without valid data, such as a repeat frame of
    // size 0, and the decoder is then not called.
    const std::span<const uint8_t> data = animFrameData(bytes, entry.frames[static_cast<size_t>(index)]);
    return !data.empty() && decodeJpeg(data, decoded, scratch);
  }
  // Where frame `index` goes relative to the animation's corner: partial frames at their offsets.
  std::pair<int, int> offsetOf(int index) const {
    const AnimFrame& f = entry.frames[static_cast<size_t>(index)];
    return f.kind == kAnimPartialFrame ? std::pair<int, int>{f.x, f.y} : std::pair<int, int>{0, 0};
  }
  // Decodes frame `index` and shows it; false when it does not decode.
  bool draw(int index) {
    if (!decode(index)) return false;
    const auto [fx, fy] = offsetOf(index);
    Surface& window = c.host.windowContents();
    if (doubled) {
      // frameSurface keeps the composed picture between frames, so a partial frame overwrites only
      // its rectangle and the rest of the previous picture stays. The whole enlarged picture then
      // goes to (x, y).
      copySurface(frameSurface, decoded, fx, fy);
      if (c.quality == 0) {
        doubleQuick(frameSurface, display);
      } else {
        doubleSmooth(frameSurface, display);
      }
      copySurface(window, display, x, y);
    } else {
      copySurface(window, decoded, x + fx, y + fy);
    }
    c.host.present();
    return true;
  }
  void drawInLoop(int index) {
    if (draw(index)) run.framesDrawn.push_back(index);
  }
  // A frame without a picture after skipped frames: the key frames skipped over, newest first, back to
  // the first partial frame.
  void lookBack(int pos, int skipped) {
    // Example: pos 10 with skipped 3 checks frames 9, 8 and 7. If 9 is a repeat frame, 8 a key
    // frame and 7 a partial frame, frame 8 is drawn and the walk stops at 7. The max with 0 keeps
    // k from going negative.
    for (int k = pos - 1; k >= std::max(pos - skipped, 0); --k) {
      const int16_t kind = entry.frames[static_cast<size_t>(k)].kind;
      if (kind == kAnimPartialFrame) return;
      if (kind == kAnimKeyFrame) drawInLoop(k);
    }
  }
};

}  // namespace

std::optional<AnimEntry> readAnimEntry(std::span<const uint8_t> bytes, std::vector<std::string>* problems) {
  if (bytes.size() < kAnimHeaderBytes) {
    report(problems, "header: " + std::to_string(bytes.size()) + " bytes, less than 24");
    return std::nullopt;
  }
  const int32_t count = readInt32(bytes, 0);
  if (count < 1) {
    report(problems, "frames: " + std::to_string(count) + " is not a frame count");
    return std::nullopt;
  }
  // Computed in 64 bits so that a huge count cannot wrap; 3 frames need 24 + 14 × 3 = 66 bytes.
  const uint64_t tableEnd = kAnimHeaderBytes + uint64_t{kAnimTableBytesPerFrame} * static_cast<uint64_t>(count);
  if (tableEnd > bytes.size()) {
    report(problems, "frameTable: " + std::to_string(count) + " frames need " + std::to_string(tableEnd) +
                         " bytes, the entry has " + std::to_string(bytes.size()));
    return std::nullopt;
  }
  AnimEntry e;
  e.period = readInt32(bytes, 4);
  e.width = readInt32(bytes, 8);
  e.height = readInt32(bytes, 12);
  e.soundLength = readInt32(bytes, 16);
  e.soundOffset = readInt32(bytes, 20);
  const size_t n = static_cast<size_t>(count);
  e.frames.resize(n);
  // The table is stored column by column. For n = 2 the kinds sit at 24 and 26, x at 28, y at 32,
  // the offsets at 36 and 40, and the sizes at 44 and 48, ending at 52 = 24 + 14 × 2.
  for (size_t i = 0; i < n; ++i) {
    AnimFrame& f = e.frames[i];
    f.kind = readInt16(bytes, kAnimHeaderBytes + 2 * i);
    f.x = readInt16(bytes, kAnimHeaderBytes + 2 * n + 2 * i);
    f.y = readInt16(bytes, kAnimHeaderBytes + 4 * n + 2 * i);
    f.offset = readInt32(bytes, kAnimHeaderBytes + 6 * n + 4 * i);
    f.size = readInt32(bytes, kAnimHeaderBytes + 10 * n + 4 * i);
  }
  return e;
}

bool checkAnimEntry(const AnimEntry& entry, size_t entrySize, std::vector<std::string>* problems) {
  bool ok = !entry.frames.empty();
  if (!ok) report(problems, "frames: no frame");
  for (size_t i = 0; i < entry.frames.size(); ++i) {
    const AnimFrame& f = entry.frames[i];
    const std::string at = "frameTable[" + std::to_string(i) + "]: ";
    if (f.kind < kAnimKeyFrame || f.kind > kAnimRepeatFrame) {
      report(problems, at + "kind " + std::to_string(f.kind) + " is not 0, 1 or 2");
      ok = false;
    }
    const bool noData = f.kind == kAnimRepeatFrame && f.size == 0;
    if (!noData && (f.size <= 0 || !fits(f.offset, f.size, entrySize))) {
      report(problems, at + "data at " + std::to_string(f.offset) + ", " + std::to_string(f.size) +
                           " bytes, is outside the entry of " + std::to_string(entrySize));
      ok = false;
    }
  }
  // A sound length of 0 means no sound, so its offset is not checked; a negative length is always
  // a fault.
  if (entry.soundLength < 0 || (entry.soundLength > 0 && !fits(entry.soundOffset, entry.soundLength, entrySize))) {
    report(problems, "sound: " + std::to_string(entry.soundLength) + " bytes at " +
                         std::to_string(entry.soundOffset) + " are outside the entry");
    ok = false;
  }
  return ok;
}

std::span<const uint8_t> animFrameData(std::span<const uint8_t> entry, const AnimFrame& frame) {
  if (frame.size <= 0 || !fits(frame.offset, frame.size, entry.size())) return {};
  return entry.subspan(static_cast<size_t>(frame.offset), static_cast<size_t>(frame.size));
}

void doubleQuick(const Surface& in, Surface& out) {
  for (int i = 0; i < in.height; ++i) {
    const uint8_t* src = in.row(i);
    uint8_t* even = out.row(2 * i);
    for (int j = 0; j < in.width; ++j) {
      std::copy_n(src + 3 * j, 3, even + 6 * j);
      std::copy_n(src + 3 * j, 3, even + 6 * j + 3);
    }
    // The whole even row, stride bytes, is copied to the odd row below, which completes each 2 × 2
    // block.
    std::copy_n(even, out.stride(), out.row(2 * i + 1));
  }
}

void doubleSmooth(const Surface& in, Surface& out) {
  const int w = in.width, h = in.height;
  if (w < 2 || h < 2) {
    doubleQuick(in, out);
    return;
  }
  for (int i = 0; i <= h - 2; ++i) {
    const uint8_t* src = in.row(i);
    uint8_t* even = out.row(2 * i);
    // For w = 3 the even row becomes s0, avg(s0, s1), s1, avg(s1, s2), and then pixels 4 and 5
    // repeat pixel 3.
    for (int j = 0; j <= w - 2; ++j) {
      std::copy_n(src + 3 * j, 3, even + 6 * j);
      halfSum(src + 3 * j, src + 3 * j + 3, 3, even + 6 * j + 3);
    }
    copyPixel(even, 2 * w - 2, 2 * w - 3);
    copyPixel(even, 2 * w - 1, 2 * w - 3);
  }
  // Rows 2H − 2 and 2H − 1 have no source row below to interpolate with: they repeat row 2H − 4.
  std::copy_n(out.row(2 * h - 4), out.stride(), out.row(2 * h - 2));
  std::copy_n(out.row(2 * h - 4), out.stride(), out.row(2 * h - 1));
  // This loop must run after the row copies above: its last pass, i = h − 2, averages row 2h − 4
  // with row 2h − 2, which only those copies fill. Row 2h − 1 is left as copied.
  for (int i = 0; i <= h - 2; ++i) {
    uint8_t* odd = out.row(2 * i + 1);
    halfSum(out.row(2 * i), out.row(2 * i + 2), static_cast<size_t>(2 * w - 2) * 3, odd);
    copyPixel(odd, 2 * w - 2, 2 * w - 3);
    copyPixel(odd, 2 * w - 1, 2 * w - 3);
  }
}

int64_t animTargetMs(int pos, int32_t period, bool doubled) {
  if (!doubled) return int64_t{pos} * period;
  // For doubled playback the period is in thousandths of a ms, and the division truncates: pos 3
  // with period 33 gives 99999 / 1000 = 99 ms, and with period 15 gives 199 ms.
  const int64_t q = period == 33 ? 33333 : period == 15 ? 66666 : int64_t{1000} * period;
  return int64_t{pos} * q / 1000;
}

void playAnimation(AnimationContext& c, const AnimEntry& entry, std::span<const uint8_t> bytes, int x, int y,
                   bool doubled, bool skippable, AnimationRun& run) {
  Player player{c, entry, bytes, x, y, doubled, run, {}, {}, {}, {}};
  run.played = true;
  run.doubled = doubled;
  if (doubled) {
    player.frameSurface = Surface(entry.width, entry.height);
    player.display = Surface(2 * entry.width, 2 * entry.height);
    c.backSurface.fill(255, 255, 255);
  }
  // A period of 0 or less would divide by zero below: it counts as 1 ms.
  const int64_t p = std::max<int32_t>(entry.period, 1);
  const int count = static_cast<int>(entry.frames.size());
  const uint32_t start = c.host.ticks();
  for (int pos = 0, skipped = 0; pos < count;) {
    const int16_t kind = entry.frames[static_cast<size_t>(pos)].kind;
    if (kind == kAnimKeyFrame) {
      player.drawInLoop(pos);
      skipped = 0;
    } else if (kind == kAnimPartialFrame && skipped == 0) {
      player.drawInLoop(pos);
    } else if (kind == kAnimRepeatFrame && skipped > 0) {
      player.lookBack(pos, skipped);
    }
    c.host.pumpEvents();
    const int64_t late = int64_t{c.host.ticks() - start} - animTargetMs(pos, entry.period, doubled);
    // Example with p = 40 and late = 130: skipped = 3, the sleep is 40 − 10 = 30 ms, and pos
    // advances by 4. The tick difference wraps in uint32 before it is widened.
    if (late > p) {
      skipped = static_cast<int>(std::min<int64_t>(late / p, count));
      if (late % p != 0) c.host.sleep(static_cast<uint32_t>(p - late % p));
      pos += skipped + 1;
    } else {
      // A negative late lengthens the sleep: late −10 with p 40 sleeps 50 ms. A late of exactly p
      // sleeps nothing.
      if (late != p) c.host.sleep(static_cast<uint32_t>(p - late));
      ++pos;
      skipped = 0;
    }
    if (c.skipRequest != kSkipNone && skippable) {
      run.skipped = true;
      break;
    }
  }
  run.durationMs = static_cast<int>(c.host.ticks() - start);
  // The last frame stays as the current picture (anim only): the window's rectangle, the last frame drawn
  // over it, goes onto the back surface.
  if (player.decode(count - 1) && !doubled) {
    const auto [fx, fy] = player.offsetOf(count - 1);
    copySurface(c.host.windowContents(), player.decoded, x + fx, y + fy);
    copyRect(c.backSurface, x, y, c.host.windowContents(), x, y, std::max(entry.width, player.decoded.width),
             std::max(entry.height, player.decoded.height));
    c.host.present();
  }
}

}  // namespace tavrin::graphics
