// The PackedImage decoder written byte by byte, straight from the format's description, to check the fast
// decoder against (tests and the fuzz target compare the two). Not used by the engine.
#include <cstdint>
#include <vector>

#include "graphics/packed_image.h"
#include "graphics/packed_image_layout.h"

namespace tavrin::graphics {
namespace {

using detail::fail;

// Reads bytes of a span one at a time, reporting when it runs out.
struct Reader {
  // The span is only read; pos counts the bytes taken so far and never passes bytes.size().
  std::span<const uint8_t> bytes;
  size_t pos = 0;
  // Hands out the byte at pos and advances; once pos reaches the end it returns false and leaves b
  // as it was, which every caller turns into an "ends early" failure.
  bool next(uint8_t& b) {
    if (pos >= bytes.size()) return false;
    b = bytes[pos++];
    return true;
  }
};

// Gives the length of a long match from its third byte. Three values stand for fixed lengths (0xFF
// gives 4096, 0xFE 1024, 0xFD 256). Any other value c means c + 3, so 0 gives 3 and 0xFC gives
// 255.
int matchCount(uint8_t c) {
  if (c == 0xFF) return 4096;
  if (c == 0xFE) return 1024;
  if (c == 0xFD) return 256;
  return c + 3;
}

// One token after a set control bit: a literal run or a match, appended to `out`.
bool lzToken(Reader& in, std::vector<uint8_t>& out, size_t length, std::string* error) {
  uint8_t f = 0, b = 0, c = 0;
  if (!in.next(f)) return fail(error, "compressed data ends early");
  size_t dist = 0, count = 0;
  // A first byte below 0x80 with both low bits set starts a literal run of (f >> 2) + 9 bytes: f =
  // 0x07 copies 1 + 9 = 10 bytes, and f = 0x7F copies 40.
  if (f < 0x80 && (f & 3) == 3) {
    for (int i = 0; i < (f >> 2) + 9; ++i) {
      if (!in.next(b)) return fail(error, "compressed data ends early");
      // Checked before each byte is appended, so a run that would overshoot the stage length fails
      // instead of growing past it.
      if (out.size() == length) return fail(error, "a literal run passes the stage length");
      out.push_back(b);
    }
    return true;
  }
  // The match forms, chosen by f. One byte (below 0x80) gives a distance of 1–32 and a count of
  // 2–4. Two bytes (0x80–0xBF) give a distance of 1–1024 and a count of 3–18, so f = 0x85, b =
  // 0x2A gives distance 83 and count 13. Three bytes (0xC0 and up) give a distance of up to 16384
  // and a count from matchCount.
  if (f < 0x80) {
    dist = (f >> 2) + 1, count = (f & 3) + 2;
  } else if (f < 0xC0) {
    if (!in.next(b)) return fail(error, "compressed data ends early");
    dist = ((f & 0x3F) << 4) + (b >> 4) + 1, count = (b & 0x0F) + 3;
  } else {
    if (!in.next(b) || !in.next(c)) return fail(error, "compressed data ends early");
    dist = ((f & 0x3F) << 8) + b + 1, count = matchCount(c);
  }
  // The distance counts back from the end of the output. It is never 0, because every form adds 1.
  if (dist > out.size()) return fail(error, "a match reaches before the start");
  // This cannot underflow: lzToken runs only while out.size() < length, and literal runs stop at
  // length.
  if (count > length - out.size()) return fail(error, "a match passes the stage length");
  // Reading from out itself one byte at a time lets a match longer than its distance repeat recent
  // bytes: distance 1 with count 5 copies the last byte five times.
  for (size_t i = 0; i < count; ++i) out.push_back(out[out.size() - dist]);
  return true;
}

// Reads a control byte only when its eight bits are used up, and takes its bits most significant
// first. A set bit means a token from lzToken; a clear bit means one literal byte. The stage stops
// as soon as length bytes exist, so leftover input and unused control bits are ignored.
bool lzStage(std::span<const uint8_t> compressed, size_t length, std::vector<uint8_t>& out, std::string* error) {
  Reader in{compressed};
  uint8_t control = 0;
  int bit = 0;
  while (out.size() < length) {
    if (bit == 0 && !in.next(control)) return fail(error, "compressed data ends early");
    const bool set = control & (0x80 >> bit);
    bit = (bit + 1) % 8;
    uint8_t literal = 0;
    if (set) {
      if (!lzToken(in, out, length, error)) return false;
    } else {
      if (!in.next(literal)) return fail(error, "compressed data ends early");
      out.push_back(literal);
    }
  }
  return true;
}

// A header byte k below 0x80 brings k + 1 literal bytes. Otherwise k's low five bits and the next
// byte give a repeat count, bits 5–6 give a unit of 1 to 4 bytes, and the unit follows. For
// example, k = 0xA0 with next byte 4 repeats a 2-byte unit 5 times.
bool runStage(const std::vector<uint8_t>& stage, size_t length, std::vector<uint8_t>& out, std::string* error) {
  Reader in{stage};
  uint8_t k = 0, b = 0;
  while (out.size() < length) {
    if (!in.next(k)) return fail(error, "run-length data ends early");
    if (k < 0x80) {
      for (int i = 0; i <= k; ++i) {
        if (!in.next(b)) return fail(error, "run-length data ends early");
        if (out.size() == length) return fail(error, "a literal run passes the picture's length");
        out.push_back(b);
      }
      continue;
    }
    if (!in.next(b)) return fail(error, "run-length data ends early");
    size_t count = ((k & 0x1F) << 8) + b + 1;
    const size_t unit = ((k >> 5) & 3) + 1;
    uint8_t bytes[4] = {};
    for (size_t i = 0; i < unit; ++i) {
      if (!in.next(bytes[i])) return fail(error, "run-length data ends early");
    }
    // A repeat that passes the picture's length is cut to the whole units that fit rather than
    // refused. With 5 bytes left and a unit of 2, it writes 2 units, and the next header supplies
    // the last byte.
    if (count * unit > length - out.size()) count = (length - out.size()) / unit;
    for (size_t n = 0; n < count; ++n) out.insert(out.end(), bytes, bytes + unit);
  }
  return true;
}

}  // namespace

// Runs the layout check, the LZ stage into lzLength bytes, the optional run-length stage into
// pixelBytes, then the optional delta. target is assigned only after every step succeeds, so a
// failure leaves it untouched.
bool decodePackedImageReference(std::span<const uint8_t> data, Surface& target, std::string* error) {
  const auto layout = detail::checkPackedLayout(data, error);
  if (!layout) return false;
  std::vector<uint8_t> bytes;
  if (!lzStage(layout->compressed, layout->lzLength, bytes, error)) return false;
  if (layout->header.flags & kPackedRunLengthFlag) {
    std::vector<uint8_t> expanded;
    if (!runStage(bytes, layout->pixelBytes, expanded, error)) return false;
    bytes.swap(expanded);
  }
  if (layout->header.flags & kPackedDeltaFlag) {
    // Each of the three channels keeps its own running sum over every third byte from c. Channel
    // bytes 10, 5, 250 become 10, 15, 9, because 265 wraps modulo 256.
    for (size_t c = 0; c < 3; ++c) {
      uint8_t s = 0;
      for (size_t i = c; i < bytes.size(); i += 3) s = bytes[i] = static_cast<uint8_t>(bytes[i] + s);
    }
  }
  target = Surface(layout->header.width, layout->header.height);
  target.pixels.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace tavrin::graphics
