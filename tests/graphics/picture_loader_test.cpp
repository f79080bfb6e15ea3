/*
 * Checks picture loading from the graphics archives: which archive wins when one name is in
 * several, and JPEG entries. A failed load must leave the surface unchanged, whatever the cause: a
 * missing, damaged or oversized entry, or no archives at all. It also checks the JPEG decoder's
 * own rejection of damaged and over-scanned files.
 */
#include "graphics/picture_loader.h"

#include <gtest/gtest.h>

#include "authoring/image_encoder.h"
#include "graphics/jpeg_decoder.h"
#include "support/archive_builder.h"
#include "support/picture_builder.h"

namespace tavrin::graphics {
namespace {

using fixtures::FixtureEntry;
using resources::Layout;

Surface solid(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Surface s(w, h);
  s.fill(b, g, r);
  return s;
}

std::vector<uint8_t> packed(const Surface& s) { return *authoring::encodePackedImage(s); }

class LoadGraphic : public ::testing::Test {
 protected:
  void write(const std::string& archive, const std::vector<FixtureEntry>& entries) {
    dir.write(archive, fixtures::buildArchive(Layout::G, entries));
  }

  fixtures::ScratchDir dir;
  // The three solid colours have different sizes, so a wrong pick shows in the width as well as in
  // the pixels.
  const Surface red = solid(8, 4, 0, 0, 255), green = solid(6, 2, 0, 255, 0), blue = solid(5, 5, 255, 0, 0);
  const Surface photo = fixtures::gradientPicture(48, 32);
};

TEST_F(LoadGraphic, EarlierArchivesOverrideLaterOnes) {
  write("zr_gra.qar", {{"BG01", packed(red)}, {"ONLYOLD", packed(red)}, {"IN3", packed(red)}});
  write("zr_gra2.qar", {{"BG01", packed(green)}});
  write("zr_gra3.qar", {{"BG01", packed(blue)}, {"IN3", packed(blue)}, {"JP", packed(blue)}});
  write("zr_gjp.qar", {{"JP", fixtures::jpegFile(photo, 95, false)}});
  const resources::ArchiveSet archives = resources::loadArchiveSet(dir.path());
  PictureBuffers buffers;
  const struct {
    const char* name;
    const Surface* expected;
  } cases[] = {{"bg01", &blue}, {"In3", &blue}, {"onlyold", &red}};
  for (const auto& c : cases) {
    // A 1 × 1 start, so a loaded picture must resize the surface.
    Surface s(1, 1);
    ASSERT_TRUE(loadGraphic(archives, c.name, s, buffers)) << c.name;
    EXPECT_EQ(s.width, c.expected->width) << c.name;
    EXPECT_EQ(s.pixels, c.expected->pixels) << c.name;
  }
  Surface jpeg;
  ASSERT_TRUE(loadGraphic(archives, "jp", jpeg, buffers));  // zr_gjp comes first, as a JPEG
  ASSERT_EQ(jpeg.width, 48);
  ASSERT_EQ(jpeg.height, 32);
  // JPEG at quality 95 is lossy, so each byte may differ from the source by up to 12.
  for (size_t i = 0; i < jpeg.pixels.size(); ++i) ASSERT_NEAR(jpeg.pixels[i], photo.pixels[i], 12) << i;
  EXPECT_TRUE(buffers.entry.empty());
}

TEST_F(LoadGraphic, FailuresLeaveTheSurfaceAlone) {
  std::vector<uint8_t> truncated = packed(fixtures::noisePicture(10, 10));
  truncated.resize(truncated.size() - 1);  // the header claims one byte more than the entry holds
  std::vector<uint8_t> badJpeg = fixtures::jpegFile(photo);
  badJpeg.resize(20);
  write("zr_gra.qar", {{"TRUNC", truncated}, {"BADJPG", packed(red)}});
  write("zr_gjp.qar", {{"BADJPG", badJpeg}, {"PACKEDINJPG", packed(red)}});
  const resources::ArchiveSet archives = resources::loadArchiveSet(dir.path());
  // BADJPG fails even though zr_gra holds a good entry of that name, so a damaged entry is not
  // passed over for another archive. Packed data stored in zr_gjp also fails.
  for (const char* name : {"missing", "TRUNC", "BADJPG", "PACKEDINJPG", ""}) {
    Surface s = green;
    EXPECT_FALSE(loadGraphic(archives, name, s)) << name;
    EXPECT_EQ(s.width, green.width) << name;
    EXPECT_EQ(s.pixels, green.pixels) << name;
  }
  Surface none = green;
  EXPECT_FALSE(loadGraphic(resources::loadArchiveSet(dir.path() / "nowhere"), "BG01", none));
  EXPECT_EQ(none.pixels, green.pixels);
}

// An entry of 2 GiB in a sparse archive: refused by its size, never read into memory.
TEST_F(LoadGraphic, AnEntryLargerThanAnyPictureIsDamaged) {
  auto image = fixtures::buildArchive(Layout::G, {{"HUGE", packed(red)}});
  // Overwrites the entry's size field with nearly 2 GiB. The file is then enlarged sparsely, so
  // the entry still lies within the file and only its size can refuse it.
  fixtures::putInt32(image, fixtures::offsetFieldPos(Layout::G, 16, 0) + 4, INT32_MAX - 64);
  const auto path = dir.write("zr_gra.qar", image);
  std::filesystem::resize_file(path, uint64_t{INT32_MAX} + 4096);
  Surface s = green;
  EXPECT_FALSE(loadGraphic(resources::loadArchiveSet(dir.path()), "HUGE", s));
  EXPECT_EQ(s.pixels, green.pixels);
}

TEST(DecodeJpeg, RejectsDamageAndKeepsTheTarget) {
  const Surface photo = fixtures::gradientPicture(33, 17);
  const std::vector<uint8_t> good = fixtures::jpegFile(photo);
  Surface target = fixtures::noisePicture(2, 2);
  const Surface before = target;
  std::string error;
  // Cuts of 0, 1, 2 and 40 bytes from the start all fail with a message, and the target stays as
  // it was.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, size_t{40}}) {
    std::vector<uint8_t> bad(good.begin(), good.begin() + static_cast<long>(cut));
    EXPECT_FALSE(decodeJpeg(bad, target, &error)) << cut;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(target.pixels, before.pixels);
  }
  // A file cut inside its picture data only draws a warning from the decoder: what is there is shown.
  std::vector<uint8_t> tail(good.begin(), good.end() - 40);
  // Dropping the last 40 bytes still decodes, at the full width.
  EXPECT_TRUE(decodeJpeg(tail, target));
  EXPECT_EQ(target.width, 33);
  graphics::PixelBuffer scratch;
  ASSERT_TRUE(decodeJpeg(good, target, scratch));
  EXPECT_EQ(target.height, 17);
  EXPECT_EQ(target.pixels.size(), 33u * 17 * 3);
}

// A progressive picture of a reasonable number of scans decodes; one of hundreds of scans (each a pass
// over the whole picture) is damaged.
TEST(DecodeJpeg, ManyScansMakeAPictureDamaged) {
  const Surface photo = fixtures::gradientPicture(32, 16);
  Surface target;
  std::string error;
  EXPECT_TRUE(decodeJpeg(fixtures::jpegFile(photo, 90, true, fixtures::JpegScans::Progressive), target, &error));
  EXPECT_EQ(target.width, 32);
  EXPECT_FALSE(decodeJpeg(fixtures::jpegFile(photo, 90, true, fixtures::JpegScans::EveryCoefficient), target, &error));
  // The exact message is part of what is checked.
  EXPECT_EQ(error, "more than 64 scans");
}

}  // namespace
}  // namespace tavrin::graphics
