// The real window under a virtual X server: the menu bar's band above the picture, the picture itself
// unscaled below it. Skipped where no xvfb-run is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/png_io.h"
#include "persist/atomic_file.h"
#include "support/archive_builder.h"

namespace tavrin {
namespace {

graphics::Surface readPicture(const std::filesystem::path& path) {
  graphics::Surface picture;
  auto bytes = persist::readWholeFile(path.string());
  if (bytes) graphics::readPng(*bytes, picture);
  return picture;
}

bool sameColour(const uint8_t* a, const uint8_t* b, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

TEST(Window, ShowsTheMenuBarAboveThePicture) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  fixtures::ScratchDir config, out;
  const auto window = out.path() / "window.png", picture = out.path() / "picture.png";
  // What the GL and X libraries keep until exit is theirs: leaks are checked by the headless runs.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 xvfb-run -a -s '-screen 0 1024x768x24' " +
                              std::string(TAVRIN_BINARY) + " play " +
                              TAVRIN_DEMO_DIR + " --config-dir " + config.path().string() +
                              " --save-dir " + config.path().string() + " --run-for 2500 --window-screenshot 2000:" + window.string() +
                              " --screenshot 2000:" + picture.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const graphics::Surface shot = readPicture(window), pic = readPicture(picture);
  ASSERT_EQ(shot.width, 800);
  ASSERT_EQ(shot.height, 624);
  ASSERT_EQ(pic.height, 600);
  // The band: the bar's grey beyond the buttons, and caption strokes on the first button.
  const uint8_t barGrey[3] = {200, 208, 212};
  EXPECT_TRUE(sameColour(shot.row(12) + 790 * 3, barGrey, 2));
  int dark = 0;
  for (int y = 2; y < 22; ++y) {
    for (int x = 4; x < 60; ++x) dark += shot.row(y)[x * 3 + 1] < 80 ? 1 : 0;
  }
  EXPECT_GT(dark, 20) << "no caption on the first button";
  // The picture, one to one below the band; above the text window, which may be typing between the
  // two shots.
  int differing = 0;
  for (int y = 0; y < 400; y += 7) {
    for (int x = 0; x < 800; x += 7) differing += sameColour(shot.row(24 + y) + x * 3, pic.row(y) + x * 3, 3) ? 0 : 1;
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tavrin
