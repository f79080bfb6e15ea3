#include "graphics/packed_image.h"
#include "base/byte_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "graphics/packed_image_layout.h"

namespace tavrin::graphics {
namespace {

using resources::readLe32;

// Fast copies write whole 16-byte chunks and may run up to 15 bytes past the end of what they produce;
// every stage buffer keeps this much room beyond its length.
constexpr size_t kSlack = 32;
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

// The count of a long match by its third byte.
constexpr std::array<uint16_t, 256> kLongCounts = [] {
  std::array<uint16_t, 256> counts{};
  for (unsigned c = 0; c < 256; ++c) counts[c] = static_cast<uint16_t>(c + 3);
  counts[0xFD] = 256, counts[0xFE] = 1024, counts[0xFF] = 4096;
  return counts;
}();
// The farthest a match reaches back: bytes further behind the output are final.
constexpr size_t kMaxDistance = size_t{0x3F} << 8 | 0xFF;

// 16 bytes read whole, then written: the two may overlap (a match's source fewer than 16 bytes back).
inline void copy16(uint8_t* out, const uint8_t* src) {
  uint8_t chunk[16];
  std::memcpy(chunk, src, 16);
  std::memcpy(out, chunk, 16);
}

// 32 bytes read whole (both halves loaded before either is stored), then written.
inline void copy32(uint8_t* out, const uint8_t* src) {
  using Chunk = uint8_t __attribute__((vector_size(16)));
  Chunk low, high;
  std::memcpy(&low, src, 16);
  std::memcpy(&high, src + 16, 16);
  std::memcpy(out, &low, 16);
  std::memcpy(out + 16, &high, 16);
}

inline uint32_t loadLe32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

const detail::PackedPath kPackedPath = detail::fastestPackedPath();
const bool kHasSsse3 = kPackedPath != detail::PackedPath::Scalar;

#if defined(__x86_64__) || defined(__i386__)

// For a source 1–15 bytes back: which of its bytes each of 16 output bytes repeats (j mod dist), and
// the longest whole number of periods within 16 bytes.
constexpr auto kNearShuffles = [] {
  std::array<std::array<uint8_t, 16>, 16> table{};
  for (unsigned dist = 1; dist < 16; ++dist)
    for (unsigned j = 0; j < 16; ++j) table[dist][j] = static_cast<uint8_t>(j % dist);
  return table;
}();
constexpr auto kNearPeriods = [] {
  std::array<uint8_t, 16> periods{};
  for (unsigned dist = 1; dist < 16; ++dist) periods[dist] = static_cast<uint8_t>(dist * (16 / dist));
  return periods;
}();

// A match from 1–15 bytes back: the repeating pattern is shuffled out of one load of the bytes before
// out, then stored whole periods apart (each store starts at the pattern's first byte), so no store
// waits on another. Writes up to 15 bytes past count.
__attribute__((target("ssse3"))) void copyNearMatchSsse3(uint8_t* out, size_t dist, size_t count) {
  const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out - dist));
  const __m128i pattern =
      _mm_shuffle_epi8(source, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNearShuffles[dist].data())));
  const size_t period = kNearPeriods[dist];
  for (size_t i = 0; i < count; i += period) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pattern);
}
#endif

// Copies count bytes from dist bytes back, as if one at a time (the source may overlap the bytes being
// produced), in 16-byte chunks that may write up to 15 bytes past count. Needs dist ≤ bytes already
// output and kSlack bytes of room after count.
inline void copyMatch(uint8_t* out, size_t dist, size_t count) {
  const uint8_t* src = out - dist;
  if (dist >= 16) {
    // Each chunk's source lies wholly before it, in bytes already final.
    copy16(out, src);
    for (size_t i = 16; i < count; i += 16) copy16(out + i, src + i);
    return;
  }
#if defined(__x86_64__) || defined(__i386__)
  if (kHasSsse3) return copyNearMatchSsse3(out, dist, count);
#endif
  if (count <= 16) {
    for (size_t i = 0; i < count; ++i) out[i] = src[i];
    return;
  }
  // Near sources would be read back while the chunks just written are still on their way to memory,
  // which stalls every chunk. Instead the repeating pattern is laid out once, period p (the smallest
  // multiple of dist of at least 16 bytes) plus 16 bytes, and each chunk is taken from its phase in it.
  uint8_t pattern[32 + 16];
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

// Bytes in a match token: one below 0x80, two below 0xC0, else three.
inline size_t matchTokenLength(unsigned f) { return f < 0x80 ? 1 : f < 0xC0 ? 2 : 3; }

// The distance and count of the match token at p (not a literal run; three bytes readable at p).
// Reads three bytes whatever the token's length; the three forms are worked out side by side and one
// is chosen, which compiles to selects rather than branches.
inline void readMatch(const uint8_t* p, size_t& dist, size_t& count) {
  const unsigned f = p[0], b = p[1];
  const size_t shortDist = (f >> 2) + 1, shortCount = (f & 3) + 2;
  const size_t mediumDist = ((f & 0x3F) << 4 | b >> 4) + 1, mediumCount = (b & 0x0F) + 3;
  const size_t longDist = ((f & 0x3F) << 8 | b) + 1, longCount = kLongCounts[p[2]];
  dist = f < 0x80 ? shortDist : f < 0xC0 ? mediumDist : longDist;
  count = f < 0x80 ? shortCount : f < 0xC0 ? mediumCount : longCount;
}

inline bool isLiteralRun(unsigned f) { return f < 0x80 && (f & 3) == 3; }

// Undoes the delta coding in place over bytes[i, length): a running sum per channel, across row ends,
// carried on from the bytes before i (byte k adds byte k − 3). Starts anywhere.
void undoDeltaScalar(uint8_t* bytes, size_t i, size_t length) {
  const auto one = [bytes](size_t k) { bytes[k] = static_cast<uint8_t>(bytes[k] + (k >= 3 ? bytes[k - 3] : 0)); };
  for (; i < length && i % 3 != 0; ++i) one(i);
  uint8_t s0 = 0, s1 = 0, s2 = 0;
  if (i > 0) s0 = bytes[i - 3], s1 = bytes[i - 2], s2 = bytes[i - 1];
  for (; i + 2 < length; i += 3) {
    bytes[i] = s0 = static_cast<uint8_t>(s0 + bytes[i]);
    bytes[i + 1] = s1 = static_cast<uint8_t>(s1 + bytes[i + 1]);
    bytes[i + 2] = s2 = static_cast<uint8_t>(s2 + bytes[i + 2]);
  }
  for (; i < length; ++i) one(i);
}

#if defined(__x86_64__) || defined(__i386__)
// The sums carried in from before `from`, spread so that each byte holds its own channel's: byte j is
// byte from − 3 + j mod 3, or 0 before the start.
struct Carry {
  alignas(32) uint8_t bytes[32] = {};
  Carry(const uint8_t* data, size_t from) {
    for (size_t j = 0; j < 32; ++j) {
      const size_t at = from + j % 3;
      bytes[j] = at >= 3 ? data[at - 3] : 0;
    }
  }
};

// Five pixels at a time over bytes[from, to), from anywhere: a prefix sum within the vector (lanes 3, 6
// and 12 apart), plus the sums so far, kept spread over every byte. Each step's input is loaded before
// the previous step's store, which overlaps it by a byte; the last step keeps its sixteenth byte, so
// nothing at or past `to` is read or written. Returns where it stopped: `from` plus a multiple of 15.
__attribute__((target("ssse3"))) size_t undoDeltaSsse3(uint8_t* bytes, size_t from, size_t to) {
  if (to < from + 16) return from;
  const __m128i lastLane = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
  const __m128i spreadLast = _mm_setr_epi8(12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12);
  auto sums = [](__m128i in) {
    __m128i x = _mm_add_epi8(in, _mm_slli_si128(in, 3));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 6));
    return _mm_add_epi8(x, _mm_slli_si128(x, 12));
  };
  __m128i carry = _mm_load_si128(reinterpret_cast<const __m128i*>(Carry(bytes, from).bytes));
  __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
  size_t i = from;
  for (; i + 31 <= to; i += 15) {
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 15));
    const __m128i local = sums(in);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_add_epi8(local, carry));
    // The step's own sums are spread and added to the carry apart from the store, so that one step
    // waits on the one before only for that add.
    carry = _mm_add_epi8(carry, _mm_shuffle_epi8(local, spreadLast));
    in = next;
  }
  const __m128i x = _mm_add_epi8(sums(in), carry);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i),
                   _mm_or_si128(_mm_andnot_si128(lastLane, x), _mm_and_si128(lastLane, in)));
  return i + 15;
}

// 32 bytes at a time over bytes[from, to), from anywhere; returns from plus a multiple of 32. Each half
// sums its own bytes (lanes 3, 6 and 12 apart); the low half's totals are then spread into the high half.
// The carry moves on by 32 bytes (two bytes of phase) with one in-half shuffle, and the step's totals,
// spread over the next step's bytes, are added to it apart from the store.
__attribute__((target("avx2"))) size_t undoDeltaAvx2(uint8_t* bytes, size_t from, size_t to) {
  // Byte 16 + k takes the channel of byte 13 + k mod 3 (16 ≡ 13 mod 3).
  const __m256i lowTotals = _mm256_setr_epi8(13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13,  //
                                             13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13);
  // The next step's byte j (32 + j) takes the channel of this step's byte 29, 30 or 31 that matches it.
  const __m256i stepTotals = _mm256_setr_epi8(13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13,  //
                                              14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14);
  // Byte j of the next step's carry is byte j − 1 of this one (j + 32 ≡ j − 1 mod 3), and byte 2 at a
  // half's start.
  const __m256i rephase = _mm256_setr_epi8(2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,  //
                                           2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
  __m256i carry = _mm256_load_si256(reinterpret_cast<const __m256i*>(Carry(bytes, from).bytes));
  size_t i = from;
  for (; i + 32 <= to; i += 32) {
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    __m256i x = _mm256_add_epi8(in, _mm256_slli_si256(in, 3));
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 6));
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 12));
    x = _mm256_add_epi8(x, _mm256_shuffle_epi8(_mm256_permute2x128_si256(x, x, 0x08), lowTotals));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + i), _mm256_add_epi8(x, carry));
    carry = _mm256_add_epi8(_mm256_shuffle_epi8(carry, rephase),
                            _mm256_shuffle_epi8(_mm256_permute2x128_si256(x, x, 0x11), stepTotals));
  }
  return i;
}
#endif

}  // namespace

namespace detail {

PackedPath fastestPackedPath() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return PackedPath::Avx2;
  if (__builtin_cpu_supports("ssse3")) return PackedPath::Ssse3;
#endif
  return PackedPath::Scalar;
}

size_t undoDelta(PackedPath path, uint8_t* bytes, size_t from, size_t to, bool finish) {
#if defined(__x86_64__) || defined(__i386__)
  if (path == PackedPath::Avx2) from = undoDeltaAvx2(bytes, from, to);
  if (path != PackedPath::Scalar) from = undoDeltaSsse3(bytes, from, to);
#endif
  if (!finish) return from;
  undoDeltaScalar(bytes, from, to);
  return to;
}

}  // namespace detail

namespace {

size_t undoDelta(uint8_t* bytes, size_t from, size_t to, bool finish) {
  return detail::undoDelta(kPackedPath, bytes, from, to, finish);
}

// Where the LZ stage reads and writes. `settled` is how far the delta coding has been undone in place
// (only when the delta stage follows the LZ stage directly); it trails the output by more than a match
// can reach back.
struct LzCursor {
  const uint8_t* in;
  const uint8_t* inEnd;
  uint8_t* start;
  uint8_t* out;
  uint8_t* outEnd;
  bool delta = false;
  size_t settled = 0;
};

// Undoes the delta coding of the bytes no match can reach any more, while they are still in the cache.
inline void settleDelta(LzCursor& c) {
  constexpr size_t kBatch = 4096;
  const size_t done = static_cast<size_t>(c.out - c.start);
  if (c.delta && done > kMaxDistance + kBatch + c.settled) c.settled = undoDelta(c.start, c.settled, done - kMaxDistance, false);
}

// One token after a set control bit, its bounds checked: a literal run (9..40 bytes) or a match.
bool unpackToken(LzCursor& c, std::string* error) {
  const unsigned f = *c.in;
  const size_t inLeft = static_cast<size_t>(c.inEnd - c.in), outLeft = static_cast<size_t>(c.outEnd - c.out);
  if (isLiteralRun(f)) {
    const size_t run = (f >> 2) + 9;
    if (run >= inLeft) return fail(error, "compressed data ends early");
    if (run > outLeft) return fail(error, "a literal run passes the stage length");
    std::memcpy(c.out, c.in + 1, run);
    c.in += 1 + run, c.out += run;
    return true;
  }
  const size_t length = matchTokenLength(f);
  if (length > inLeft) return fail(error, "compressed data ends early");
  uint8_t token[3] = {};  // the token may end the input
  std::memcpy(token, c.in, length);
  size_t dist = 0, count = 0;
  readMatch(token, dist, count);
  if (dist > static_cast<size_t>(c.out - c.start)) return fail(error, "a match reaches before the start");
  if (count > outLeft) return fail(error, "a match passes the stage length");
  copyMatch(c.out, dist, count);
  c.in += length, c.out += count;
  return true;
}

// Most one control byte and its eight tokens can read (the byte, eight 41-byte literal runs, and the
// 8 bytes a wide copy reads beyond the last) and write (eight longest matches, and a chunk's overrun).
constexpr ptrdiff_t kMaxGroupInput = 1 + 8 * 41 + 8;
constexpr ptrdiff_t kMaxGroupOutput = 8 * 4096;

// Whole groups of a control byte and its eight tokens while both ends are further than a group can
// reach: the ends are checked once per control byte, and a match's distance only while the output is
// shorter than the farthest match. Stops at a control byte.
//
// A match's form is told apart without a branch, and it is copied as two 16-byte chunks whatever its
// count: only literal runs, matches longer than their distance from fewer than 32 bytes back, and copies
// longer than 32 bytes leave the straight path.
bool unpackLzGroups(LzCursor& c, std::string* error) {
  const uint8_t* in = c.in;
  uint8_t* out = c.out;
  while (c.inEnd - in >= kMaxGroupInput && c.outEnd - out >= kMaxGroupOutput) {
    const bool nearStart = static_cast<size_t>(out - c.start) < kMaxDistance;
    // The control byte at the top, and an end marker below its last bit: the count of leading zeros
    // is then the number of literal bytes before the next token, or before the end.
    uint32_t control = uint32_t{*in++} << 24 | 1u << 23;
    for (;;) {
      // Literal bytes (often none): as many as the zeros say, copied together.
      const unsigned n = static_cast<unsigned>(__builtin_clz(control));
      std::memcpy(out, in, 8);
      in += n, out += n;
      control <<= n;
      if (control == 1u << 31) break;  // only the end marker is left
      control <<= 1;
      const uint32_t w = loadLe32(in);
      // The token's form (1 f < 0x80, 2 f < 0xC0, 3 the rest) and length, worked out with arithmetic:
      // the next token's place waits on them.
      const unsigned top = (w & 0xFF) >> 6;
      const unsigned form = top | (top == 0);
      const size_t length = 1 + (form >> 1) + (form >> 1 & form);
      if (form == 1 && (w & 3) == 3) {  // a literal run
        const size_t run = ((w & 0xFF) >> 2) + 9;
        std::memcpy(out, in + 1, 48);  // 40 at most; the output has room past its end
        in += 1 + run, out += run;
        continue;
      }
      // Every form's distance and count side by side, one taken by the form.
      const uint64_t dists = uint64_t{(w >> 2 & 0x1F) + 1} << 16 | uint64_t{((w & 0x3F) << 4 | (w >> 12 & 0x0F)) + 1} << 32 |
                             uint64_t{((w & 0x3F) << 8 | (w >> 8 & 0xFF)) + 1} << 48;
      const uint64_t counts = uint64_t{(w & 3) + 2} << 16 | uint64_t{(w >> 8 & 0x0F) + 3} << 32 |
                              uint64_t{kLongCounts[w >> 16 & 0xFF]} << 48;
      const size_t dist = dists >> (16 * form) & 0xFFFF, count = counts >> (16 * form) & 0xFFFF;
      if ((dist < 32 && dist < count) || nearStart) {
        if (dist > static_cast<size_t>(out - c.start)) {
          c.in = in, c.out = out;
          return fail(error, "a match reaches before the start");
        }
        copyMatch(out, dist, count);
      } else {
        // Two chunks whatever the count: most matches are 18 bytes or fewer. A source fewer than 16
        // bytes back holds the match's bytes before the first chunk's store; what the chunks write past
        // the match's end is overwritten by the tokens after it.
        const uint8_t* src = out - dist;
        copy32(out, src);
        for (size_t i = 32; i < count; i += 16) copy16(out + i, src + i);
      }
      in += length, out += count;
    }
    c.in = in, c.out = out;
    settleDelta(c);
  }
  c.in = in, c.out = out;
  return true;
}

// The LZ stage into out[0, length): control bits from the most significant down, one per token, a new
// control byte after every eight tokens. With `delta`, the delta coding is undone too.
bool unpackLz(std::span<const uint8_t> compressed, uint8_t* out, size_t length, bool delta, std::string* error) {
  LzCursor c{compressed.data(), compressed.data() + compressed.size(), out, out, out + length, delta};
  if (!unpackLzGroups(c, error)) return false;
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
  if (delta) undoDelta(out, c.settled, length, true);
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

// The last stage's buffer becomes the surface's pixels (the surface's old buffer becomes the work
// buffer), so no stage output is copied.
void adoptPixels(PixelBuffer& stageOut, const detail::PackedLayout& layout, Surface& target) {
  std::swap(target.pixels, stageOut);
  target.pixels.resize(layout.pixelBytes);
  target.width = layout.header.width;
  target.height = layout.header.height;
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
  const bool delta = layout->header.flags & kPackedDeltaFlag;
  if (!unpackLz(layout->compressed, scratch.lz.data(), layout->lzLength, delta && !runs, error)) return false;
  if (!runs) {
    adoptPixels(scratch.lz, *layout, target);
    return true;
  }
  if (scratch.runs.size() < layout->pixelBytes + kSlack) scratch.runs.resize(layout->pixelBytes + kSlack);
  if (!unpackRuns(scratch.lz.data(), layout->lzLength, scratch.runs.data(), layout->pixelBytes, error)) return false;
  if (delta) undoDelta(scratch.runs.data(), 0, layout->pixelBytes, true);
  adoptPixels(scratch.runs, *layout, target);
  return true;
}

bool decodePackedImage(std::span<const uint8_t> data, Surface& target, std::string* error) {
  PackedImageScratch scratch;
  return decodePackedImage(data, target, scratch, error);
}

}  // namespace tavrin::graphics
