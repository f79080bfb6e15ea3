/*
 * Checks the packed picture format: a header, then an LZ token stream with optional run-length and
 * delta stages. Every decode goes through one helper that runs both decoders and requires the same
 * verdict and pixels. A failed decode must leave the target untouched. Token streams are written
 * by hand from the encoding the random test spells out, generated at random, produced by the
 * authoring encoder, or damaged on purpose. A separate test drives the delta stage's scalar and
 * vector paths directly, as one piece and in parts.
 */
#include "graphics/packed_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "authoring/image_encoder.h"
#include "graphics/packed_image_layout.h"
#include "support/picture_builder.h"

namespace tavrin::graphics {
namespace {

using Bytes = std::vector<uint8_t>;
using fixtures::lzStream;
using fixtures::packedImageFile;

// Decodes with both decoders, which must agree on the verdict and the pixels; a failed decode must leave
// the target as it was.
std::optional<Bytes> decode(const Bytes& file) {
  // A small non-empty target, so a failed decode that touched it would show.
  const Surface before = fixtures::noisePicture(3, 2, 99);
  Surface fast = before, slow = before;
  PackedImageScratch scratch;
  // The fast decoder reuses a scratch object; the reference decoder needs none.
  const bool ok = decodePackedImage(file, fast, scratch);
  EXPECT_EQ(ok, decodePackedImageReference(file, slow)) << "the decoders disagree";
  EXPECT_EQ(fast.pixels, slow.pixels);
  EXPECT_EQ(fast.width, slow.width);
  if (!ok) {
    EXPECT_EQ(fast.pixels, before.pixels) << "a failed decode changed the surface";
    EXPECT_EQ(fast.width, before.width);
    return std::nullopt;
  }
  // Three bytes per pixel, with no padding at row ends.
  EXPECT_EQ(fast.pixels.size(), static_cast<size_t>(fast.width) * fast.height * 3);
  return Bytes(fast.pixels.begin(), fast.pixels.end());
}

Bytes repeat(const Bytes& unit, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Token bytes follow the forms encoded in the random test below. For example, 0x09 is a short
// match: (dist − 1) << 2 | (count − 2) gives dist 3, count 3. The medium pair 0x80, 0x2F gives
// dist 2 + 1 = 3 and count 15 + 3 = 18. In a long match, the third byte is count − 3 unless it is
// 0xFD, 0xFE or 0xFF.
TEST(PackedImageLz, TokensDecodeAsDescribed) {
  const Bytes rgb = {1, 2, 3};
  const Bytes abcdefghi = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
  const struct {
    const char* what;
    uint16_t width;
    Bytes stream;
    Bytes pixels;
  } cases[] = {
      {"literal bytes", 1, lzStream({{false, {7}}, {false, {8}}, {false, {9}}}), {7, 8, 9}},
      {"distance 1 repeats the last byte (short match, count 4)", 2,
       lzStream({{false, {5}}, {false, {6}}, {true, {0x02}}}), {5, 6, 6, 6, 6, 6}},
      {"short match: distance 3, count 3", 2, lzStream({{false, {1}}, {false, {2}}, {false, {3}}, {true, {0x09}}}),
       repeat(rgb, 2)},
      {"literal run of 9", 3, lzStream({{true, concat({{0x03}, abcdefghi})}}), abcdefghi},
      {"medium match: distance 3, count 18", 7, lzStream({{false, {1}}, {false, {2}}, {false, {3}}, {true, {0x80, 0x2F}}}),
       repeat(rgb, 7)},
      {"a long match with c = 0xFD copies 256 bytes", 87,
       lzStream({{false, {1}}, {false, {2}}, {false, {3}}, {true, {0xC0, 0x02, 0xFD}}, {false, {1}}, {false, {2}}}),
       concat({repeat(rgb, 86), {1, 1, 2}})},
      {"c = 0xFE copies 1024", 343, lzStream({{false, {1}}, {false, {2}}, {false, {3}}, {true, {0xC0, 0x02, 0xFE}}, {false, {1}}, {false, {2}}}),
       concat({repeat(rgb, 342), {1, 1, 2}})},
      {"c = 0xFF copies 4096", 1367, lzStream({{false, {1}}, {false, {2}}, {false, {3}}, {true, {0xC0, 0x02, 0xFF}}, {false, {1}}, {false, {2}}}),
       concat({repeat(rgb, 1366), {1, 1, 2}})},
      {"c = 0 copies 3, over the ninth token's new control byte", 4,
       lzStream({{false, {1}}, {false, {2}}, {false, {3}}, {false, {4}}, {false, {5}}, {false, {6}}, {false, {7}},
                 {false, {8}}, {false, {9}}, {true, {0xC0, 0x08, 0x00}}}),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    // Every case is one row high, so the expected bytes must be exactly three per pixel.
    ASSERT_EQ(c.pixels.size(), c.width * 3u) << c.what;
    EXPECT_EQ(decode(packedImageFile(c.width, 1, 0, c.stream)), c.pixels) << c.what;
  }
}

TEST(PackedImageStages, RunLengthAndDelta) {
  // The run-length stage's bytes are carried by LZ literals.
  const auto literals = [](const Bytes& bytes) {
    Bytes stream;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i % 8 == 0) stream.push_back(0);
      stream.push_back(bytes[i]);
    }
    return stream;
  };
  const struct {
    const char* what;
    uint16_t width;
    uint8_t flags;
    Bytes stage;
    Bytes pixels;
  } cases[] = {
      {"a three-byte unit repeats the three bytes after the count byte", 4, kPackedRunLengthFlag,
       {0xC0, 0x03, 9, 8, 7}, repeat({9, 8, 7}, 4)},
      {"a literal stretch, then a one-byte unit", 2, kPackedRunLengthFlag, {0x01, 4, 5, 0x80, 0x03, 6}, {4, 5, 6, 6, 6, 6}},
      {"a run of 10 two-byte units passing the end is shortened to 4", 3, kPackedRunLengthFlag,
       {0xA0, 0x09, 1, 2, 0x00, 3}, {1, 2, 1, 2, 1, 2, 1, 2, 3}},
      {"delta: 10, 5, 5 in one channel decode to 10, 15, 20", 3, kPackedDeltaFlag, {10, 0, 1, 5, 1, 1, 5, 255, 1},
       {10, 0, 1, 15, 1, 2, 20, 0, 3}},
      {"both stages", 3, kPackedRunLengthFlag | kPackedDeltaFlag, {0xC0, 0x02, 1, 2, 3}, {1, 2, 3, 2, 4, 6, 3, 6, 9}},
  };
  for (const auto& c : cases) {
    const bool runs = c.flags & kPackedRunLengthFlag;
    // The fifth argument is given only when the run-length stage is on, and then equals the
    // stage's byte count.
    const Bytes file = packedImageFile(c.width, 1, c.flags, literals(c.stage), runs ? static_cast<uint32_t>(c.stage.size()) : 0);
    EXPECT_EQ(decode(file), c.pixels) << c.what;
  }
  // A run of 257 one-byte units: the count's high bits come from k.
  const Bytes longRun = {0x81, 0x00, 42};
  // Three copies of the 3-byte run make 3 × 257 = 771 bytes, one full row of 257 pixels; the stage
  // is 9 bytes long.
  EXPECT_EQ(decode(packedImageFile(257, 1, kPackedRunLengthFlag, literals(concat({longRun, longRun, longRun})), 9)),
            Bytes(771, 42));
  // Two rows of one pixel: the running sums carry from the first row into the second.
  EXPECT_EQ(decode(packedImageFile(1, 2, kPackedDeltaFlag, literals({100, 50, 0, 1, 1, 1}))), Bytes({100, 50, 0, 101, 51, 1}));
}

// Token streams of every kind at random, over pictures long enough for whole control groups: literal
// bytes and runs, matches of each form from 1 to 16384 bytes back (near ones overlap what they write),
// counts up to 4096, with and without the delta stage; the last token ends exactly at the picture's end.
TEST(PackedImageLz, RandomTokenStreamsDecodeAsTheReference) {
  // Fixed seeds keep every stream the same on each run.
  std::mt19937 rng(11);
  const auto below = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  for (const auto& [width, height] : {std::pair{256, 200}, std::pair{97, 61}, std::pair{5, 3}}) {
    const size_t length = size_t{3} * width * height;
    std::vector<fixtures::LzToken> tokens;
    size_t produced = 0;
    while (produced < length) {
      const size_t left = length - produced;
      // The first token is always a literal, since a match needs bytes already written.
      const size_t kind = produced == 0 ? 0 : below(6);
      // With fewer than 3 bytes left, a medium or long match could not fit, so a literal is
      // written instead.
      if (kind == 0 || left < 3) {
        tokens.push_back({false, {static_cast<uint8_t>(rng())}}), produced += 1;
      } else if (kind == 1 && left >= 9) {
        // Runs are 9 to min(left, 40) bytes long. The header byte stores run − 9 above the two low
        // bits 11; for example, 0x03 is a run of 9.
        const size_t run = 9 + below(std::min<size_t>(left - 8, 32));
        Bytes bytes = {static_cast<uint8_t>((run - 9) << 2 | 3)};
        for (size_t i = 0; i < run; ++i) bytes.push_back(static_cast<uint8_t>(rng()));
        tokens.push_back({true, bytes}), produced += run;
      } else {
        // A match: short (2..4, 1..32 back), medium (3..18, 1..1024) or long (3..258 or 256/1024/4096, 1..16384).
        // One in four from under 16 bytes back, one in eight from under 48 (the source overlapping
        // the match's own bytes), the rest anywhere the form reaches.
        const size_t form = below(3), nearness = below(8);
        // Capping at `produced` keeps every match from reaching before the first byte.
        const size_t maxDist = std::min<size_t>(produced, form == 0 ? 32 : form == 1 ? 1024 : 16384);
        // Nearness 0 or 1 gives a distance of 1 to 15, 2 gives 1 to 47, and anything else gives
        // the whole range the form allows.
        const size_t dist = 1 + below(nearness < 2 ? std::min<size_t>(maxDist, 15) : nearness == 2 ? std::min<size_t>(maxDist, 47) : maxDist);
        if (form == 0) {
          const size_t count = 2 + below(3);
          tokens.push_back({true, {static_cast<uint8_t>((dist - 1) << 2 | (count - 2))}}), produced += count;
        } else if (form == 1) {
          const size_t count = std::min<size_t>(3 + below(16), left);
          // Medium form: 0x80 plus the top bits of dist − 1, then its low four bits above count −
          // 3.
          tokens.push_back({true, {static_cast<uint8_t>(0x80 | (dist - 1) >> 4), static_cast<uint8_t>(((dist - 1) & 15) << 4 | (count - 3))}});
          produced += count;
        } else {
          const size_t special[] = {256, 1024, 4096};
          size_t count = below(4) == 0 ? special[below(3)] : 3 + below(253);
          // Capped at 255, a count that is too long is always coded as count − 3, so it never
          // takes one of the special codes.
          if (count > left) count = std::min<size_t>(left, 255);
          // For example, count 4096 is coded 0xFF, while count 100 is coded 97.
          const uint8_t c = count == 4096 ? 0xFF : count == 1024 ? 0xFE : count == 256 ? 0xFD : static_cast<uint8_t>(count - 3);
          tokens.push_back({true, {static_cast<uint8_t>(0xC0 | (dist - 1) >> 8), static_cast<uint8_t>(dist - 1), c}});
          produced += count;
        }
      }
    }
    const Bytes stream = fixtures::lzStream(tokens);
    for (const uint8_t flags : {uint8_t{0}, kPackedDeltaFlag}) {
      Bytes file = packedImageFile(static_cast<uint16_t>(width), static_cast<uint16_t>(height), flags, stream);
      file.shrink_to_fit();  // the data ends where the buffer does
      ASSERT_TRUE(decode(file)) << width << "x" << height << " flags " << int(flags);
      // Cut short anywhere (the header saying so), the stream fails in both decoders.
      for (int cut = 0; cut < 20; ++cut) {
        // The cut is always strictly shorter than the full stream, so the picture can never be
        // completed.
        const Bytes part(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(below(stream.size())));
        Bytes shorter = packedImageFile(static_cast<uint16_t>(width), static_cast<uint16_t>(height), flags, part);
        shorter.shrink_to_fit();
        EXPECT_EQ(decode(shorter), std::nullopt);
      }
    }
  }
}

// With the delta stage, the sums are undone behind the output as it grows; a match from the farthest
// distance must still copy the bytes as the LZ stage wrote them.
TEST(PackedImageLz, DeltaBehindTheOutputLeavesTheFarthestMatchItsBytes) {
  std::mt19937 rng(5);
  std::vector<fixtures::LzToken> tokens;
  const auto literals = [&](int n) {
    for (int i = 0; i < n; ++i) tokens.push_back({false, {static_cast<uint8_t>(rng())}});
  };
  // 16384 literals come first, so the first match can already reach its farthest distance back, to
  // byte 0.
  literals(16384);
  for (int group = 0; group < 31; ++group) {
    // 0xC0 | 0x3F and then 0xFF make dist − 1 = 16383, and the count code 0xFF means 4096.
    tokens.push_back({true, {0xFF, 0xFF, 0xFF}});  // 4096 bytes from 16384 back
    // A match plus seven literals is eight tokens, one control group per loop turn.
    literals(7);
  }
  // 16384 + 127193 + 384 = 143961 bytes, which is 3 × 47987.
  literals(384);  // 16384 + 31 × 4103 + 384 bytes: 47987 pixels
  const Bytes stream = fixtures::lzStream(tokens);
  const auto plain = decode(packedImageFile(47987, 1, 0, stream));
  const auto summed = decode(packedImageFile(47987, 1, kPackedDeltaFlag, stream));
  ASSERT_TRUE(plain && summed);
  std::array<uint8_t, 3> sums{};
  // Each channel's running sum over the plain decode, with 8-bit wraparound, must equal the delta
  // decode's byte.
  for (size_t i = 0; i < plain->size(); ++i) {
    sums[i % 3] = static_cast<uint8_t>(sums[i % 3] + (*plain)[i]);
    ASSERT_EQ((*summed)[i], sums[i % 3]) << "at " << i;
  }
}

// Every path this processor runs undoes the sums as the plain definition does (byte k adds byte k − 3),
// whether the bytes come in one piece or in parts that start and stop anywhere, as the decoder settles
// them behind its output.
TEST(PackedImageDelta, EveryPathMatchesTheRunningSums) {
  using detail::PackedPath;
  // The scalar path always runs; the vector paths run only where fastestPackedPath reports them,
  // relying on the enum's order.
  std::vector<PackedPath> paths = {PackedPath::Scalar};
  for (PackedPath p : {PackedPath::Ssse3, PackedPath::Avx2})
    if (detail::fastestPackedPath() >= p) paths.push_back(p);
  std::mt19937 rng(3);
  // The lengths sit around 16- and 32-byte vector widths, plus the empty and tiny cases.
  for (const size_t length : {size_t{0}, size_t{3}, size_t{15}, size_t{31}, size_t{32}, size_t{33}, size_t{47},
                              size_t{96}, size_t{1000}, size_t{4099}}) {
    Bytes coded(length);
    for (uint8_t& b : coded) b = static_cast<uint8_t>(rng());
    Bytes expected = coded;
    // The plain definition: byte i adds the already summed byte i − 3, wrapping at 256.
    for (size_t i = 3; i < length; ++i) expected[i] = static_cast<uint8_t>(expected[i] + expected[i - 3]);
    for (const PackedPath path : paths) {
      for (const bool inParts : {false, true}) {
        Bytes bytes = coded;
        bytes.resize(length + 32);  // room the vector steps never touch
        size_t done = inParts ? std::min<size_t>(length, 1) : 0, to = done;  // parts may start at any byte
        // In parts, byte 0 is finished first by the scalar path, so the vector paths start at an
        // offset of 1.
        if (done > 0) detail::undoDelta(detail::PackedPath::Scalar, bytes.data(), 0, done, true);
        while (inParts && to < length) {
          to = std::min(length, to + 1 + rng() % 70);
          // A call that is not final may stop short of `to`, but never before `done`; the loop
          // checks both bounds.
          const size_t stop = detail::undoDelta(path, bytes.data(), done, to, false);
          ASSERT_TRUE(stop >= done && stop <= to) << stop;
          done = stop;  // what a path leaves is taken up by the next part
        }
        // The final call must finish every remaining byte, whatever the earlier calls left.
        EXPECT_EQ(detail::undoDelta(path, bytes.data(), done, length, true), length);
        bytes.resize(length);
        EXPECT_EQ(bytes, expected) << "path " << static_cast<int>(path) << ", length " << length
                                   << (inParts ? ", in parts" : "");
      }
    }
  }
}

TEST(PackedImageDamage, FailsCleanlyAndLeavesTheSurface) {
  const Bytes twoLiterals = lzStream({{false, {1}}, {false, {2}}, {false, {3}}});
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"shorter than a header", Bytes(15, 0)},
      {"compressed length past the data", packedImageFile(1, 1, 0, twoLiterals, 0, 5)},
      {"data ends before the picture is complete", packedImageFile(2, 1, 0, twoLiterals)},
      {"no control byte at all", packedImageFile(1, 1, 0, {})},
      {"a match before the start", packedImageFile(1, 1, 0, lzStream({{true, {0x00}}, {false, {1}}}))},
      {"a match one byte too far back", packedImageFile(1, 1, 0, lzStream({{false, {1}}, {true, {0x04}}}))},
      {"a match passing the length", packedImageFile(1, 1, 0, lzStream({{false, {1}}, {true, {0x02}}}))},
      {"a long match cut off", packedImageFile(2, 1, 0, lzStream({{false, {1}}, {false, {2}}, {false, {3}}, {true, {0xC0, 0x02}}}))},
      {"a literal run passing the length", packedImageFile(2, 1, 0, lzStream({{true, concat({{0x03}, Bytes(9, 1)})}}))},
      {"a literal run cut off", packedImageFile(3, 1, 0, lzStream({{true, concat({{0x03}, Bytes(8, 1)})}}))},
      {"run-length literal passing the picture", packedImageFile(1, 1, kPackedRunLengthFlag, lzStream({{false, {0x03}}, {false, {1}}, {false, {2}}, {false, {3}}, {false, {4}}}), 5)},
      {"run-length data ends before the picture", packedImageFile(2, 1, kPackedRunLengthFlag, lzStream({{false, {0x80}}, {false, {0x00}}, {false, {7}}}), 3)},
      {"run-length unit cut off", packedImageFile(2, 1, kPackedRunLengthFlag, lzStream({{false, {0xC0}}, {false, {0x00}}, {false, {1}}, {false, {2}}}), 4)},
      {"four bytes per pixel", [&] { Bytes f = packedImageFile(1, 1, 0, twoLiterals); f[3] = 4; return f; }()},
      {"larger than any picture of the engine", packedImageFile(4097, 4097, 0, twoLiterals)},
      {"a stage length no data can produce", packedImageFile(1, 1, kPackedRunLengthFlag, twoLiterals, 0xFFFFFFFF)},
      {"a picture length no data can produce", packedImageFile(4000, 4000, 0, twoLiterals)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.file), std::nullopt) << c.what;
    Surface target;
    std::string error;
    // The overload with an error string must also fail, and it must explain why.
    EXPECT_FALSE(decodePackedImage(c.file, target, &error));
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// The larger picture is decoded mostly in whole control groups, far from both ends.
TEST(PackedImageDamage, DecodersAgreeOnMutatedPictures) {
  std::mt19937 rng(3);
  const std::pair<Surface, int> cases[] = {{fixtures::drawingPicture(40, 30), 300},
                                           {fixtures::drawingPicture(200, 150), 30}};
  for (const auto& [picture, trials] : cases) {
    for (auto runs : {authoring::StageChoice::Off, authoring::StageChoice::On}) {
      for (auto delta : {authoring::StageChoice::Off, authoring::StageChoice::On}) {
        const Bytes good = *authoring::encodePackedImage(picture, {runs, delta});
        EXPECT_EQ(decode(good), picture.pixels);
        for (int trial = 0; trial < trials; ++trial) {
          Bytes bad = good;
          const int flips = 1 + static_cast<int>(rng() % 4);
          // XOR with 1 to 255 always changes the byte, and only bytes after the header are
          // flipped.
          for (int i = 0; i < flips; ++i) bad[kPackedImageHeaderSize + rng() % (bad.size() - kPackedImageHeaderSize)] ^= static_cast<uint8_t>(1 + rng() % 255);
          // One trial in four also cuts the data at a random point after the header.
          if (rng() % 4 == 0) bad.resize(kPackedImageHeaderSize + rng() % (bad.size() - kPackedImageHeaderSize));
          decode(bad);
          // Stops at the first disagreement rather than repeating it for the remaining trials.
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST(PackedImageScratch, ReusedBuffersCarryNothingOver) {
  PackedImageScratch scratch;
  Surface target;
  const Surface big = fixtures::noisePicture(64, 64, 1), small = fixtures::gradientPicture(5, 3);
  // Large, then small, then large again, so leftover bytes from a bigger earlier decode would show
  // in the next picture.
  for (const Surface* picture : {&big, &small, &big}) {
    for (auto runs : {authoring::StageChoice::Off, authoring::StageChoice::On}) {
      ASSERT_TRUE(decodePackedImage(*authoring::encodePackedImage(*picture, {runs, authoring::StageChoice::On}), target, scratch));
      EXPECT_EQ(target.width, picture->width);
      EXPECT_EQ(target.pixels, picture->pixels);
    }
  }
}

}  // namespace
}  // namespace tavrin::graphics
