/*
 * Runs the image command's encode and decode verbs on scratch files and reads the PNG results back
 * to compare pixels. Encoding a PNG can also write a separate mask file from its opacity, and each
 * packed file then decodes back to a PNG on its own; failing runs must exit 2 without creating the
 * output.
 */
#include <gtest/gtest.h>

#include "app/commands.h"
#include "graphics/packed_image.h"
#include "graphics/png_io.h"
#include "persist/atomic_file.h"
#include "support/archive_builder.h"
#include "support/picture_builder.h"

namespace tavrin::app {
namespace {

using fixtures::ScratchDir;
using graphics::Surface;
namespace fs = std::filesystem;

int image(std::vector<std::string> args) { return runImageCommand(args); }

// Reads a PNG that the command wrote, with its opacity when asked.
Surface pngAt(const fs::path& path, Surface* alpha = nullptr) {
  Surface picture;
  const auto bytes = persist::readWholeFile(path);
  // A failed read or parse only marks the test failed and returns the empty surface, so the
  // caller's pixel comparison fails too instead of crashing.
  EXPECT_TRUE(bytes && graphics::readPng(*bytes, picture, alpha)) << path;
  return picture;
}

TEST(ImageCommand, EncodeWithMaskThenDecodeRoundTrips) {
  ScratchDir dir;
  const Surface picture = fixtures::drawingPicture(123, 77), alpha = fixtures::gradientPicture(123, 77);
  const auto in = dir.write("chara.png", fixtures::rgbaPngFile(picture, alpha));
  const std::string out = (dir.path() / "B01").string(), mask = (dir.path() / "M01").string();
  ASSERT_EQ(image({"encode", in.string(), out, "--mask", mask}), 0);
  ASSERT_EQ(image({"decode", out, (dir.path() / "b.png").string()}), 0);
  ASSERT_EQ(image({"decode", mask, (dir.path() / "m.png").string()}), 0);
  EXPECT_EQ(pngAt(dir.path() / "b.png").pixels, picture.pixels);
  Surface grey = alpha;  // the mask is the opacity in all three channels
  // Surface pixels are three bytes each, so copying byte 0 of every pixel into bytes 1 and 2 gives
  // the grey form the decoded mask should have.
  for (size_t i = 0; i < grey.pixels.size(); i += 3) grey.pixels[i + 1] = grey.pixels[i + 2] = grey.pixels[i];
  EXPECT_EQ(pngAt(dir.path() / "m.png").pixels, grey.pixels);
  const auto stored = persist::readWholeFile(out);
  ASSERT_TRUE(stored);
  EXPECT_LT(stored->size(), picture.pixels.size() / 4);  // a drawing shrinks
}

TEST(ImageCommand, OpaquePngGetsAFullMaskAndRgbPngsRoundTrip) {
  ScratchDir dir;
  const Surface noise = fixtures::noisePicture(31, 9);
  const auto rgb = dir.path() / "noise.png";
  ASSERT_TRUE(graphics::writePng(rgb, noise));
  ASSERT_EQ(image({"encode", rgb.string(), (dir.path() / "n").string(), "--mask", (dir.path() / "nm").string()}), 0);
  ASSERT_EQ(image({"decode", (dir.path() / "n").string(), (dir.path() / "n.png").string()}), 0);
  ASSERT_EQ(image({"decode", (dir.path() / "nm").string(), (dir.path() / "nm.png").string()}), 0);
  EXPECT_EQ(pngAt(dir.path() / "n.png").pixels, noise.pixels);
  // A PNG with no opacity channel yields a mask of 255 in every byte, that is, fully opaque.
  EXPECT_EQ(pngAt(dir.path() / "nm.png").pixels, std::vector<uint8_t>(noise.pixels.size(), 255));
}

TEST(ImageCommand, DecodesJpegEntries) {
  ScratchDir dir;
  const Surface photo = fixtures::gradientPicture(64, 48);
  const auto in = dir.write("bg.jpg", fixtures::jpegFile(photo, 95, false));
  ASSERT_EQ(image({"decode", in.string(), (dir.path() / "bg.png").string()}), 0);
  const Surface back = pngAt(dir.path() / "bg.png");
  ASSERT_EQ(back.width, 64);
  ASSERT_EQ(back.height, 48);
  // JPEG is lossy, so each decoded byte only has to lie within 12 of the source, even at quality
  // 95.
  for (size_t i = 0; i < back.pixels.size(); ++i) ASSERT_NEAR(back.pixels[i], photo.pixels[i], 12) << i;
}

TEST(ImageCommand, ErrorsExitWithTwoAndWriteNothing) {
  ScratchDir dir;
  const auto notPng = dir.write("text.png", fixtures::bytesOf("not a picture"));
  const auto damaged = dir.write("damaged", fixtures::packedImageFile(4, 4, 0, {0, 1, 2}));
  const std::string out = (dir.path() / "out").string();
  // Cases: a missing input, a PNG that is not a picture, a damaged packed image, a non-packed file
  // given to decode, a mask beside a damaged image, encode without an output, and an unknown verb;
  // all share one output path, which must never appear.
  const std::vector<std::vector<std::string>> cases = {
      {"encode", (dir.path() / "missing.png").string(), out},
      {"encode", notPng.string(), out},
      {"decode", damaged.string(), out},
      {"decode", notPng.string(), out},
      {"decode", damaged.string(), out, "--mask", out},
      {"encode", notPng.string()},
      {"shrink", notPng.string(), out},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(image(args), 2) << args[0] << " " << args[1];
    EXPECT_FALSE(fs::exists(out)) << args[0] << " " << args[1];
  }
  EXPECT_EQ(image({"--help"}), 0);
}

}  // namespace
}  // namespace tavrin::app
