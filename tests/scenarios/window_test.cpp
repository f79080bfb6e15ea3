// The real window under a virtual X server: the menu bar's band above the picture, the picture itself
// unscaled below it; full screen under a window manager; the close question answered from the keyboard.
// Skipped where Xvfb (or the window manager and the X tools a test drives the window with) is not
// installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "graphics/png_io.h"
#include "persist/atomic_file.h"
#include "support/archive_builder.h"
#include "support/game_builder.h"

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

bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What the window manager needs to start: a core font it finds on a bare X server.
constexpr const char* kWindowManager = "evilwm -fn fixed";

// Runs the demo in a window on a 1024 × 768 virtual screen with a window manager, while `driver` (a shell
// script) acts on the window from outside; "$WINDOW" names the game's window there once it exists.
int playUnderWindowManager(const std::filesystem::path& config, const std::string& options, const std::string& driver) {
  const std::string game = std::string(TAVRIN_BINARY) + " play " + TAVRIN_DEMO_DIR + " --config-dir " +
                           config.string() + " --save-dir " + config.string() + " " + options;
  const std::string script = std::string(kWindowManager) + " >/dev/null 2>&1 & sleep 1; " + game +
                             " >/dev/null 2>&1 & game=$!; "
                             "for i in $(seq 200); do WINDOW=$(xdotool search --class tavrin 2>/dev/null | tail -1); "
                             "[ -n \"$WINDOW\" ] && break; sleep 0.05; done; " +
                             driver + "; wait $game";
  const std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " + std::string(TAVRIN_SOURCE_DIR) + "/tests/scenarios/with_xvfb.sh 1024x768x24 sh -c '" +
                              script + "'";
  return std::system(command.c_str());
}

TEST(Window, ShowsTheMenuBarAboveThePicture) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  fixtures::ScratchDir config, out;
  const auto window = out.path() / "window.png", picture = out.path() / "picture.png";
  // What the GL and X libraries keep until exit is theirs: leaks are checked by the headless runs.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " + std::string(TAVRIN_SOURCE_DIR) + "/tests/scenarios/with_xvfb.sh 1024x768x24 " +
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

// SMode 1 starts full screen: the window covers the screen and the whole picture is scaled into it
// (1024 × 768 is exactly 1.28 times the picture), nothing cropped.
TEST(Window, FullScreenUnderAWindowManagerShowsTheWholePictureScaled) {
  for (const char* program : {"Xvfb", "evilwm", "xdotool"}) {
    if (!installed(program)) GTEST_SKIP() << program << " is not installed";
  }
  fixtures::ScratchDir config, out;
  config.write("settings.ini", fixtures::bytesOf("[Software\\Korvadelle\\ZENFO]\nSMode=1\n"));
  const auto window = out.path() / "window.png", picture = out.path() / "picture.png";
  ASSERT_EQ(playUnderWindowManager(config.path(), "--run-for 6000 --window-screenshot 5000:" + window.string() +
                                                      " --screenshot 5000:" + picture.string(), "true"),
            0);
  const graphics::Surface shot = readPicture(window), pic = readPicture(picture);
  ASSERT_EQ(shot.width, 1024);
  ASSERT_EQ(shot.height, 768);
  ASSERT_EQ(pic.width, 800);
  // Every part of the picture above the text window, corners included, at 1.28 times its place.
  int differing = 0, compared = 0;
  for (int y = 2; y < 400; y += 9) {
    for (int x = 2; x < 798; x += 9) {
      const int sx = static_cast<int>(x * 1.28 + 0.5), sy = static_cast<int>(y * 1.28 + 0.5);
      differing += sameColour(shot.row(sy) + sx * 3, pic.row(y) + x * 3, 16) ? 0 : 1;
      ++compared;
    }
  }
  EXPECT_LT(differing, compared / 50) << differing << " of " << compared << " points differ";
}

// Closing the window (the window manager's close key) asks "ゲームを終了しますか？"; Escape answers Cancel,
// so the game plays on. Window shots every half second show the box over the middle of the picture, then
// the picture again, and the run lasts to its end.
TEST(Window, EscapeAnswersTheCloseQuestionWithCancel) {
  for (const char* program : {"Xvfb", "evilwm", "xdotool"}) {
    if (!installed(program)) GTEST_SKIP() << program << " is not installed";
  }
  fixtures::ScratchDir config, out;
  std::string shots;
  for (int t = 500; t <= 8000; t += 500) {
    const std::string name = (out.path() / std::to_string(t)).string();
    shots += " --window-screenshot " + std::to_string(t) + ":" + name + "-window.png --screenshot " +
             std::to_string(t) + ":" + name + "-picture.png";
  }
  const std::string driver =
      "sleep 1.5; xdotool windowfocus $WINDOW key ctrl+alt+Escape; sleep 2; xdotool windowfocus $WINDOW key Escape";
  ASSERT_EQ(playUnderWindowManager(config.path(), "--run-for 8500" + shots, driver), 0);
  // Whether the box covers the middle of the picture in the window shot taken at `t`.
  auto boxShown = [&](int t) {
    const std::string name = (out.path() / std::to_string(t)).string();
    const graphics::Surface shot = readPicture(name + "-window.png"), pic = readPicture(name + "-picture.png");
    if (shot.height != 624 || pic.height != 600) return std::optional<bool>();
    int differing = 0;
    for (int y = 260; y < 340; y += 4) {
      for (int x = 320; x < 480; x += 4) differing += sameColour(shot.row(24 + y) + x * 3, pic.row(y) + x * 3, 3) ? 0 : 1;
    }
    return std::optional<bool>(differing > 400);
  };
  std::vector<bool> open;
  for (int t = 500; t <= 8000; t += 500) {
    const std::optional<bool> d = boxShown(t);
    ASSERT_TRUE(d.has_value()) << "no window shot at " << t << " ms: the game ended early";
    open.push_back(*d);
  }
  const auto first = std::find(open.begin(), open.end(), true);
  ASSERT_NE(first, open.end()) << "the close question never showed";
  const auto closed = std::find(first, open.end(), false);
  ASSERT_NE(closed, open.end()) << "Escape did not close the question";
  EXPECT_EQ(std::find(closed, open.end(), true), open.end());
}

// How much of the rectangle is the dialogs' light face and how much dark text or frames (per mille).
struct Shares {
  int light = 0, dark = 0;
};
Shares sharesIn(const graphics::Surface& shot, int x0, int y0, int x1, int y1) {
  int light = 0, dark = 0, all = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x, ++all) {
      const uint8_t* p = shot.row(y) + x * 3;
      light += p[0] > 220 && p[1] > 220 && p[2] > 220 ? 1 : 0;
      dark += p[0] < 90 && p[1] < 90 && p[2] < 90 ? 1 : 0;
    }
  }
  return {1000 * light / all, 1000 * dark / all};
}

// The window of a one-line game, photographed at `shotAt` ms; `during` runs beside it (xdotool clicks).
graphics::Surface photograph(const std::string& script, const std::string& during, int shotAt) {
  fixtures::ScratchDir game, out;
  fixtures::writeScriptArchive(game.path(), "zr_data.qar", {{"main", script}});
  const auto window = out.path() / "window.png";
  const std::string play = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " + std::string(TAVRIN_BINARY) + " play " +
                           game.path().string() + " --config-dir " + out.path().string() + " --run-for " +
                           std::to_string(shotAt + 400) + " --window-screenshot " + std::to_string(shotAt) + ":" +
                           window.string() + " 2>/dev/null";
  const std::string command =
      std::string(TAVRIN_SOURCE_DIR) + "/tests/scenarios/with_xvfb.sh 1024x768x24 sh -c \"" + play + " & P=\\$!; " + during + " wait \\$P\" >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return readPicture(window);
}

// The dialogs centred over the window: their light face with dark captions where the dialog lies.
TEST(Window, ShowsTheNameEntryAndTheSettingsDialog) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  const graphics::Surface names = photograph("*setname\n", "", 4000);
  ASSERT_EQ(names.height, 624);
  const Shares n = sharesIn(names, 300, 280, 500, 360);  // inside the 237 × 101 client area
  EXPECT_GT(n.light, 500);
  EXPECT_GT(n.dark, 20);
  EXPECT_EQ(sharesIn(names, 0, 100, 200, 200).light, 0);  // the picture beside it is the game's (black)
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  // "設定" is the fourth button of the bar; the click waits until the window is shown and drawn.
  const graphics::Surface settings = photograph(
      "テキスト\n\\\n",
      "W=\\$(xdotool search --sync --onlyvisible --name . | head -1); sleep 1; "
      "xdotool mousemove --window \\$W 232 12; sleep 0.3; xdotool click 1;",
      6000);
  const Shares s = sharesIn(settings, 180, 170, 620, 470);  // inside the 471 × 323 client area
  EXPECT_GT(s.light, 500);
  EXPECT_GT(s.dark, 20);
}

}  // namespace
}  // namespace tavrin
