/*
 * Tests the packed image encoder by decoding its output with both the fast and the reference
 * decoder. Every pairing of the run-length and delta stages, forced off, forced on or left
 * automatic, must round-trip bit-exactly on varied pictures, empty and one-pixel ones included.
 * The automatic choice must match the smallest of the four forced pairings and stay under a size
 * limit for each kind of picture. Each stage also round-trips alone through compressLz inside a
 * hand-built file, and pictures beyond the format's limits are refused.
 */
#include "authoring/image_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "graphics/packed_image.h"
#include "support/picture_builder.h"

namespace tavrin::authoring {
namespace {

using graphics::Surface;
using Bytes = std::vector<uint8_t>;

// A failed decode is recorded but out is still returned, so callers' pixel comparisons fail too.
Surface decoded(const Bytes& file) {
  Surface out;
  EXPECT_TRUE(graphics::decodePackedImage(file, out));
  return out;
}

// One colour throughout, so rows repeat every three bytes.
Surface flat(int w, int h) {
  Surface s(w, h);
  s.fill(40, 90, 200);
  return s;
}

TEST(ImageEncoder, RoundTripsBitExactlyWithEveryStageChoice) {
  const struct {
    const char* what;
    Surface picture;
  } pictures[] = {
      {"drawing", fixtures::drawingPicture(320, 200)}, {"gradient", fixtures::gradientPicture(257, 131)},
      {"noise", fixtures::noisePicture(97, 61)},       {"flat", flat(800, 40)},
      {"one pixel", fixtures::noisePicture(1, 1)},     {"one row", fixtures::drawingPicture(801, 1)},
      {"one column", fixtures::gradientPicture(1, 300)}, {"empty", Surface()},
  };
  // Off and On force the stage's header flag; Auto leaves it to the encoder, so flags are checked
  // only for forced choices.
  const StageChoice choices[] = {StageChoice::Off, StageChoice::On, StageChoice::Auto};
  for (const auto& p : pictures) {
    for (StageChoice runs : choices) {
      for (StageChoice delta : choices) {
        const auto file = encodePackedImage(p.picture, {runs, delta});
        ASSERT_TRUE(file) << p.what;
        const Surface back = decoded(*file);
        EXPECT_EQ(back.width, p.picture.width) << p.what;
        EXPECT_EQ(back.height, p.picture.height) << p.what;
        EXPECT_EQ(back.pixels, p.picture.pixels) << p.what << " runs " << int(runs) << " delta " << int(delta);
        Surface slow;
        // The reference decoder must agree with the fast one on every file.
        EXPECT_TRUE(graphics::decodePackedImageReference(*file, slow));
        EXPECT_EQ(slow.pixels, p.picture.pixels) << p.what;
        const auto header = graphics::readPackedImageHeader(*file);
        if (runs != StageChoice::Auto) {
          EXPECT_EQ(bool(header->flags & graphics::kPackedRunLengthFlag), runs == StageChoice::On);
        }
        if (delta != StageChoice::Auto) {
          EXPECT_EQ(bool(header->flags & graphics::kPackedDeltaFlag), delta == StageChoice::On);
        }
      }
    }
  }
}

TEST(ImageEncoder, AutoKeepsTheSmallestAndCompressesWhatRepeats) {
  const struct {
    const char* what;
    Surface picture;
    size_t limit;  // bytes the automatic choice must stay under
  } cases[] = {
      {"flat: long matches at distance 3", flat(400, 300), 400 * 300 * 3 / 500},
      {"drawing", fixtures::drawingPicture(400, 300), 400 * 300 * 3 / 15},
      {"gradient", fixtures::gradientPicture(400, 300), 400 * 300 * 3 / 15},
      {"noise cannot shrink; literal runs keep the growth small", fixtures::noisePicture(200, 100), 200 * 100 * 3 * 103 / 100},
  };
  for (const auto& c : cases) {
    size_t smallest = SIZE_MAX;
    for (StageChoice runs : {StageChoice::Off, StageChoice::On}) {
      for (StageChoice delta : {StageChoice::Off, StageChoice::On}) {
        // Smallest of the four forced pairings of the two stages.
        smallest = std::min(smallest, encodePackedImage(c.picture, {runs, delta})->size());
      }
    }
    const size_t chosen = encodePackedImage(c.picture)->size();
    // Auto must reach exactly the smallest size, not merely come close.
    EXPECT_EQ(chosen, smallest) << c.what;
    EXPECT_LT(chosen, c.limit) << c.what;
  }
}

TEST(ImageEncoder, StagesRoundTripOnTheirOwn) {
  // A fixed seed makes every run build the same data.
  std::mt19937 rng(5);
  for (int trial = 0; trial < 40; ++trial) {
    // Stretches of noise, runs of 1- to 4-byte units (some past 8192 units), and repeats far back.
    Bytes data;
    while (data.size() < 30000) {
      switch (rng() % 3) {
        case 0:
          for (int i = rng() % 50; i > 0; --i) data.push_back(static_cast<uint8_t>(rng()));
          break;
        case 1: {
          const size_t unit = 1 + rng() % 4, times = rng() % 3 == 0 ? 8190 + rng() % 10 : rng() % 40;
          const Bytes u = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
          for (size_t i = 0; i < times; ++i) data.insert(data.end(), u.begin(), u.begin() + static_cast<long>(unit));
          break;
        }
        default:
          if (data.size() > 100) {
            // from is at most size - 51, so the 50 copied bytes always lie inside the data
            // present.
            const size_t from = rng() % (data.size() - 50);
            for (size_t i = 0; i < 50; ++i) data.push_back(data[from + i]);
          }
      }
    }
    // Trimmed to whole 3-byte pixels and laid out as one row of size / 3 pixels.
    data.resize(data.size() / 3 * 3);
    const auto width = static_cast<uint16_t>(data.size() / 3);
    EXPECT_EQ(decoded(fixtures::packedImageFile(width, 1, 0, compressLz(data))).pixels, data);
    const Bytes runs = encodeRunLength(data);
    // The run-length file also carries the run-length stream's own length.
    EXPECT_EQ(decoded(fixtures::packedImageFile(width, 1, graphics::kPackedRunLengthFlag, compressLz(runs),
                                                static_cast<uint32_t>(runs.size())))
                  .pixels,
              data);
    const Bytes delta = deltaEncode(data);
    EXPECT_EQ(decoded(fixtures::packedImageFile(width, 1, graphics::kPackedDeltaFlag, compressLz(delta))).pixels, data);
    // Stops after the first failing trial so one fault does not repeat forty times.
    if (HasFailure()) return;
  }
}

TEST(ImageEncoder, RefusesPicturesTheFormatCannotHold) {
  // A width of 65536 does not fit 16 bits and is refused; 4097 by 4097 is refused though each side
  // fits, while 65535 by 1 is accepted.
  EXPECT_FALSE(encodePackedImage(Surface(65536, 1)));
  EXPECT_FALSE(encodePackedImage(Surface(4097, 4097)));
  EXPECT_TRUE(encodePackedImage(Surface(65535, 1)));
}

}  // namespace
}  // namespace tavrin::authoring
