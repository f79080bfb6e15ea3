#include "graphics/packed_image.h"
#include "base/byte_order.h"

#include <algorithm>
#include <cstring>

#include "graphics/packed_image_layout.h"

namespace tavrin::graphics {
namespace {

using resources::readLe32;

// Fast copies write whole 16-byte chunks and may run up to 15 bytes past the end of what they produce;
// every stage buffer keeps this much room beyond its length.
constexpr size_t kSlack = 32;
// Matches from at least this far back are copied straight from the output.
constexpr size_t kFarDistance = 64;
// Most output one input byte can yield: an LZ long match is 3 bytes and a control bit for 4096 bytes;
// a run of 8192 four-byte units is 6 bytes. Headers that promise more are damaged. The run-length stage
// never needs more than two bytes per output byte (a one-byte literal), so a longer LZ stage is damaged too.
constexpr uint64_t kMaxLzExpansion = 1366;
constexpr uint64_t kMaxRunExpansion = 5462;
constexpr uint64_t kMaxRunInputPerByte = 2;

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

using detail::fail;

}  // namespace

namespace detail {

// The checks both decoders share: the header, the size limit and whether the lengths can be consistent.
std::optional<PackedLayout> checkPackedLayout(std::span<const uint8_t> data, std::string* error) {
  const auto header = readPackedImageHeader(data);
  if (!header) return fail(error, "shorter than the 16-byte header"), std::nullopt;
  if (header->bytesPerPixel != 3) return fail(error, "bytes per pixel is not 3"), std::nullopt;
  if (uint64_t{header->width} * header->height > kMaxPicturePixels) return fail(error, "picture too large"), std::nullopt;
  if (header->compressedLength > data.size() - kPackedImageHeaderSize) {
    return fail(error, "compressed data shorter than the header says"), std::nullopt;
  }
  PackedLayout layout{*header, data.subspan(kPackedImageHeaderSize, header->compressedLength), 0, 0};
  layout.pixelBytes = static_cast<size_t>(header->pixelBytes());
  const bool runs = header->flags & kPackedRunLengthFlag;
  layout.lzLength = runs ? header->stageLength : layout.pixelBytes;
  if (layout.lzLength > kMaxLzExpansion * layout.compressed.size() ||
      (runs && (layout.pixelBytes > kMaxRunExpansion * layout.lzLength ||
                layout.lzLength > kMaxRunInputPerByte * layout.pixelBytes))) {
    return fail(error, "lengths in the header cannot match the data"), std::nullopt;
  }
  return layout;
}

}  // namespace detail

namespace {

// Copies count bytes from dist bytes back, as if one at a time (the source may overlap the bytes being
// produced), in 16-byte chunks that may write up to 15 bytes past count. Needs dist ≤ bytes already
// output and kSlack bytes of room after count.
inline void copyMatch(uint8_t* out, size_t dist, size_t count) {
  const uint8_t* src = out - dist;
  if (count <= 16 && dist < 16) {
    for (size_t i = 0; i < count; ++i) out[i] = src[i];
    return;
  }
  if (dist >= kFarDistance || count <= 16) {
    for (size_t i = 0; i < count; i += 16) std::memcpy(out + i, src + i, 16);
    return;
  }
  // Near sources would be read back while the chunks just written are still on their way to memory,
  // which stalls every chunk. Instead the repeating pattern is laid out once, period p (the smallest
  // multiple of dist of at least 16 bytes) plus 16 bytes, and each chunk is taken from its phase in it.
  uint8_t pattern[kFarDistance + 16];
  const size_t period = dist * ((15 + dist) / dist);
  std::memcpy(pattern, src, dist);
  for (size_t i = dist; i < period + 16; ++i) pattern[i] = pattern[i - dist];
  size_t phase = 0;
  for (size_t i = 0; i < count; i += 16) {
    std::memcpy(out + i, pattern + phase, 16);
    phase += 16;
    if (phase >= period) phase -= period;
  }
}

// Where the LZ stage reads and writes; every step checks against the ends.
struct LzCursor {
  const uint8_t* in;
  const uint8_t* inEnd;
  uint8_t* start;
  uint8_t* out;
  uint8_t* outEnd;
};

// The distance and count of a match token whose first byte f (< 0x80 without the run bits, or ≥ 0x80)
// was read; false when the token's other bytes are missing.
bool readMatch(LzCursor& c, unsigned f, size_t& dist, size_t& count) {
  if (f < 0x80) {
    dist = (f >> 2) + 1, count = (f & 3) + 2;
  } else if (f < 0xC0) {
    if (c.in == c.inEnd) return false;
    const unsigned b = *c.in++;
    dist = ((f & 0x3F) << 4) + (b >> 4) + 1, count = (b & 0x0F) + 3;
  } else {
    if (c.inEnd - c.in < 2) return false;
    const unsigned b = c.in[0], n = c.in[1];
    c.in += 2;
    dist = ((f & 0x3F) << 8) + b + 1;
    count = n == 0xFF ? 4096 : n == 0xFE ? 1024 : n == 0xFD ? 256 : n + 3;
  }
  return true;
}

// One token after a set control bit: a literal run (9..40 bytes) or a match.
bool unpackToken(LzCursor& c, std::string* error) {
  const unsigned f = *c.in++;
  if (f < 0x80 && (f & 3) == 3) {
    const size_t run = (f >> 2) + 9;
    if (run > static_cast<size_t>(c.inEnd - c.in)) return fail(error, "compressed data ends early");
    if (run > static_cast<size_t>(c.outEnd - c.out)) return fail(error, "a literal run passes the stage length");
    std::memcpy(c.out, c.in, run);
    c.in += run, c.out += run;
    return true;
  }
  size_t dist = 0, count = 0;
  if (!readMatch(c, f, dist, count)) return fail(error, "compressed data ends early");
  if (dist > static_cast<size_t>(c.out - c.start)) return fail(error, "a match reaches before the start");
  if (count > static_cast<size_t>(c.outEnd - c.out)) return fail(error, "a match passes the stage length");
  copyMatch(c.out, dist, count);
  c.out += count;
  return true;
}

// The LZ stage into out[0, length): control bits from the most significant down, one per token, a new
// control byte after every eight tokens.
bool unpackLz(std::span<const uint8_t> compressed, uint8_t* out, size_t length, std::string* error) {
  LzCursor c{compressed.data(), compressed.data() + compressed.size(), out, out, out + length};
  unsigned control = 0, bitsLeft = 0;
  while (c.out < c.outEnd) {
    if (bitsLeft == 0) {
      if (c.in == c.inEnd) return fail(error, "compressed data ends early");
      control = *c.in++;
      bitsLeft = 8;
    }
    if (control & 0x80) {
      --bitsLeft;
      control <<= 1;
      if (c.in == c.inEnd) return fail(error, "compressed data ends early");
      if (!unpackToken(c, error)) return false;
      continue;
    }
    // Literal bytes: as many as the control byte's next clear bits say, copied together.
    const unsigned zeros = (control & 0xFF) ? static_cast<unsigned>(__builtin_clz(control & 0xFF)) - 24 : 8;
    const size_t n = std::min<size_t>(std::min(zeros, bitsLeft), static_cast<size_t>(c.outEnd - c.out));
    if (n > static_cast<size_t>(c.inEnd - c.in)) return fail(error, "compressed data ends early");
    if (c.inEnd - c.in >= 8) {
      std::memcpy(c.out, c.in, 8);  // the output has room past its end for the extra bytes
    } else {
      std::memcpy(c.out, c.in, n);
    }
    c.in += n, c.out += n;
    bitsLeft -= static_cast<unsigned>(n);
    control <<= n;
  }
  return true;
}

// The run-length stage from in[0, inLength) into out[0, length).
bool unpackRuns(const uint8_t* in, size_t inLength, uint8_t* out, size_t length, std::string* error) {
  size_t i = 0, o = 0;
  while (o < length) {
    if (i == inLength) return fail(error, "run-length data ends early");
    const unsigned k = in[i++];
    if (k < 0x80) {
      const size_t n = (k & 0x7F) + 1;
      if (n > inLength - i) return fail(error, "run-length data ends early");
      if (n > length - o) return fail(error, "a literal run passes the picture's length");
      std::memcpy(out + o, in + i, n);
      i += n, o += n;
      continue;
    }
    if (inLength - i < 1) return fail(error, "run-length data ends early");
    size_t count = ((k & 0x1F) << 8) + in[i++] + 1;
    const size_t unit = ((k >> 5) & 3) + 1;
    if (unit > inLength - i) return fail(error, "run-length data ends early");
    count = std::min(count, (length - o) / unit);  // a run that would pass the end is shortened
    if (count > 0) {
      std::memcpy(out + o, in + i, unit);
      copyMatch(out + o + unit, unit, (count - 1) * unit);
    }
    i += unit, o += count * unit;
  }
  return true;
}

// The last stage: copy into the surface, undoing the delta coding on the way when it was applied.
void storePixels(const uint8_t* from, size_t length, bool delta, uint8_t* to) {
  if (length == 0) return;  // an empty surface may have no buffer at all
  if (!delta) return static_cast<void>(std::memcpy(to, from, length));
  uint8_t s0 = 0, s1 = 0, s2 = 0;  // a running sum per channel, across row ends
  for (size_t i = 0; i + 2 < length; i += 3) {
    to[i] = s0 = static_cast<uint8_t>(s0 + from[i]);
    to[i + 1] = s1 = static_cast<uint8_t>(s1 + from[i + 1]);
    to[i + 2] = s2 = static_cast<uint8_t>(s2 + from[i + 2]);
  }
}

}  // namespace

std::optional<PackedImageHeader> readPackedImageHeader(std::span<const uint8_t> data) {
  if (data.size() < kPackedImageHeaderSize) return std::nullopt;
  PackedImageHeader h;
  h.identifier = {data[0], data[1]};
  h.flags = data[2];
  h.bytesPerPixel = data[3];
  h.compressedLength = readLe32(&data[4]);
  h.stageLength = readLe32(&data[8]);
  h.width = readU16(&data[12]);
  h.height = readU16(&data[14]);
  return h;
}

std::array<uint8_t, kPackedImageHeaderSize> packedImageHeaderBytes(const PackedImageHeader& h) {
  std::array<uint8_t, kPackedImageHeaderSize> out{};
  out[0] = h.identifier[0], out[1] = h.identifier[1], out[2] = h.flags, out[3] = h.bytesPerPixel;
  for (int i = 0; i < 4; ++i) {
    out[4 + i] = static_cast<uint8_t>(h.compressedLength >> (8 * i));
    out[8 + i] = static_cast<uint8_t>(h.stageLength >> (8 * i));
  }
  out[12] = static_cast<uint8_t>(h.width), out[13] = static_cast<uint8_t>(h.width >> 8);
  out[14] = static_cast<uint8_t>(h.height), out[15] = static_cast<uint8_t>(h.height >> 8);
  return out;
}

bool decodePackedImage(std::span<const uint8_t> data, Surface& target, PackedImageScratch& scratch,
                       std::string* error) {
  const auto layout = detail::checkPackedLayout(data, error);
  if (!layout) return false;
  const bool runs = layout->header.flags & kPackedRunLengthFlag;
  if (scratch.lz.size() < layout->lzLength + kSlack) scratch.lz.resize(layout->lzLength + kSlack);
  if (!unpackLz(layout->compressed, scratch.lz.data(), layout->lzLength, error)) return false;
  const uint8_t* stageOut = scratch.lz.data();
  if (runs) {
    if (scratch.runs.size() < layout->pixelBytes + kSlack) scratch.runs.resize(layout->pixelBytes + kSlack);
    if (!unpackRuns(scratch.lz.data(), layout->lzLength, scratch.runs.data(), layout->pixelBytes, error)) return false;
    stageOut = scratch.runs.data();
  }
  target.setSizeForOverwrite(layout->header.width, layout->header.height);
  storePixels(stageOut, layout->pixelBytes, layout->header.flags & kPackedDeltaFlag, target.pixels.data());
  return true;
}

bool decodePackedImage(std::span<const uint8_t> data, Surface& target, std::string* error) {
  PackedImageScratch scratch;
  return decodePackedImage(data, target, scratch, error);
}

}  // namespace tavrin::graphics
