// Movies: the file-name rule, and the demo's movie played by the engine on virtual time (skipped, ended by
// a click, by the timer's check, by a close).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "extras/movie_playback.h"
#include "resources/game_files.h"
#include "persist/atomic_file.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

const std::filesystem::path kDemoMovie = std::filesystem::path(TAVRIN_DEMO_DIR) / "opening.mpg";

TEST(GameFiles, OnlyPlainNamesInsideTheGameDirectory) {
  fixtures::ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "game" / "sub");
  dir.write("x.mpg", {1});
  dir.write("game/Op.MPG", {1});
  dir.write("game/sub/in.mpg", {1});
  const auto game = dir.path() / "game";
  struct Case {
    std::string_view name;
    bool found;
  };
  const Case cases[] = {
      {"Op.MPG", true},  {"op.mpg", true},  {"../x.mpg", false}, {"..", false},          {".", false},
      {"", false},       {"sub/in.mpg", false}, {"sub\\in.mpg", false}, {"sub", false},  // a folder is no movie
      {"C:op.mpg", false}, {"missing.mpg", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!resources::gameFilePath(game, c.name).empty(), c.found) << c.name;
  }
  EXPECT_TRUE(resources::gameFilePath(game, (dir.path() / "x.mpg").string()).empty());  // an absolute path
}

class Movie : public ::testing::Test {
 protected:
  // Plays "*movie NAME" in a game whose directory holds the demo's movie (and a truncated copy).
  fixtures::HeadlessGame& run(const std::string& name, const std::string& replay, uint32_t until) {
    std::filesystem::copy_file(kDemoMovie, dir.path() / "opening.mpg",
                               std::filesystem::copy_options::overwrite_existing);
    const auto bytes = persist::readWholeFile(kDemoMovie.string());
    dir.write("cut.mpg", std::vector<uint8_t>(bytes->begin(), bytes->begin() + 64));
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "*movie " + name + "\nafter\n\\\n"}});
    game = std::make_unique<fixtures::HeadlessGame>(dir.path(), replay);
    game->host.captureAudio(true);
    game->runUntil(until);
    return *game;
  }
  const extras::MovieState& movie() const { return game->engine.movie; }

  fixtures::ScratchDir dir;
  std::unique_ptr<fixtures::HeadlessGame> game;
};

TEST_F(Movie, FilesThatCannotBePlayedAreSkipped) {
  for (const char* name : {"nosuch.mpg", "../opening.mpg", "cut.mpg"}) {
    run(name, "", 1500);
    EXPECT_EQ(movie().lastEnd, extras::MovieEnd::Skipped) << name;
    EXPECT_FALSE(movie().playing) << name;
    EXPECT_EQ(fixtures::pageText(game->engine), "after\n") << name;
    EXPECT_FALSE(game->engine.shell.modalOpen) << name;
    EXPECT_FALSE(game->engine.shell.menuLocked) << name;
    EXPECT_TRUE(game->host.messages().empty()) << name;
  }
}

TEST_F(Movie, PlaysOverThePictureWithItsSound) {
  run("opening.mpg", "", 1000);
  ASSERT_TRUE(movie().playing);
  EXPECT_TRUE(game->engine.shell.modalOpen);
  EXPECT_TRUE(game->engine.shell.menuLocked);
  EXPECT_EQ(fixtures::pageText(game->engine), "");  // the interpreter waits
  EXPECT_GE(movie().framesShown, 20);               // 25 pictures a second, shown a tick at a time
  EXPECT_LE(movie().framesShown, 26);
  // The picture fills the window: the dusk sky at the top, the dark hills at the bottom.
  const graphics::Surface& window = game->host.windowContents();
  EXPECT_GT(window.row(5)[400 * 3 + 2], 120);
  EXPECT_LT(window.row(595)[400 * 3 + 2], 40);
  // The chime's first note starts 0.2 s into the movie.
  const std::vector<int16_t>& audio = game->host.capturedAudio();
  ASSERT_GT(audio.size(), 2u * 22050);
  const auto loudest = std::max_element(audio.begin() + 2 * 8000, audio.begin() + 2 * 22050,
                                        [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
  EXPECT_GT(std::abs(*loudest), 1000);
}

TEST_F(Movie, EndsByClickTimerOrClose) {
  struct Case {
    const char* replay;
    uint32_t until;
    extras::MovieEnd end;
    size_t questions;
  };
  const Case cases[] = {
      {"1000 click 400 300\n", 1800, extras::MovieEnd::Click, 0},
      {"1000 close\n1000 answer no\n", 1800, extras::MovieEnd::Close, 1},  // ended, then asked
  };
  for (const Case& c : cases) {
    run("opening.mpg", c.replay, c.until);
    EXPECT_FALSE(movie().playing) << c.replay;
    EXPECT_EQ(movie().lastEnd, c.end) << c.replay;
    EXPECT_EQ(game->host.messages().size(), c.questions) << c.replay;
    EXPECT_FALSE(game->engine.closed()) << c.replay;
    EXPECT_FALSE(game->engine.shell.modalOpen) << c.replay;
    EXPECT_FALSE(game->engine.shell.menuLocked) << c.replay;
    EXPECT_EQ(fixtures::pageText(game->engine), "after\n") << c.replay;
  }
}

TEST_F(Movie, TheTimerEndsAFinishedMovieWithinElevenTicks) {
  run("opening.mpg", "", 2900);
  ASSERT_TRUE(movie().playing) << "not ended before its pictures and sound have run out";
  uint32_t t = 2900;
  uint64_t soundEnd = 0;
  while (movie().playing && t < 8000) {
    soundEnd = movie().soundEnd;
    game->runUntil(t += 10);
  }
  EXPECT_EQ(movie().lastEnd, extras::MovieEnd::End);
  EXPECT_EQ(movie().framesShown, 75);
  // The last picture is due at 2.96 s; the sound ends where the decoder ran dry.
  const uint32_t finished =
      movie().startTick + std::max<uint32_t>(2960, static_cast<uint32_t>(soundEnd * 1000 / audio::kDeviceRate));
  EXPECT_GT(t, finished);
  EXPECT_LE(t, finished + 11 * platform::Host::kTimerPeriodMs + 10);
  game->runUntil(t + 1000);
  EXPECT_EQ(fixtures::pageText(game->engine), "after\n");
}

}  // namespace
}  // namespace tavrin
