// Numbers from scripts and settings at the edges of their type: every place where such a value becomes a
// size, a count, a delay, a loop bound or a factor clamps it on entry, so the engine neither overflows
// (the sanitizer build stops at the first signed overflow) nor waits or loops for ever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/main_loop.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

using fixtures::HeadlessGame;
using fixtures::solidPicture;

const std::vector<std::string> kHostileNumbers = {"2147483647", "-2147483648", "99999999999", "-1"};

// Replaces every "#" of `pattern` by `value`.
std::string fill(std::string pattern, const std::string& value) {
  for (size_t at = pattern.find('#'); at != std::string::npos; at = pattern.find('#', at + value.size())) {
    pattern.replace(at, 1, value);
  }
  return pattern;
}

class HostileValues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pictures = new fixtures::ScratchDir;
    fixtures::writePictureArchive(pictures->path(), "zr_gra.qar",
                                  {{"A01", solidPicture(800, 600, 200, 100, 50)},
                                   {"A05", solidPicture(16, 16, 1, 2, 3)},
                                   {"A10", solidPicture(800, 900, 9, 9, 9)},
                                   {"B01", solidPicture(100, 200, 40, 50, 60)},
                                   {"M01", solidPicture(100, 200, 255, 255, 255)}});
  }
  static void TearDownTestSuite() {
    delete pictures;
    pictures = nullptr;
  }

  // Runs `lines` after a background is shown and reports whether reading went on past them (V999 set)
  // within `limitMs` of virtual time.
  bool goesOn(const std::string& lines, const std::string& settings = "", uint32_t limitMs = 600000) {
    fixtures::ScratchDir dir;
    std::filesystem::copy_file(pictures->path() / "zr_gra.qar", dir.path() / "zr_gra.qar");
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                                 {{"main", "*gra A01\n" + lines + "\n!V999=1\nおわり\n\\\n"}});
    HeadlessGame game(dir.path(), "", 1, settings.empty() ? "" : "[Software\\Korvadelle\\ZENFO]\n" + settings + "\n");
    shell::runMainLoop(game.host, game.engine,
                       [&] { return game.engine.game.vars.v(999) == 1 || game.host.ticks() >= limitMs; });
    return game.engine.game.vars.v(999) == 1;
  }

  static fixtures::ScratchDir* pictures;
};

fixtures::ScratchDir* HostileValues::pictures = nullptr;

// Script lines with numbers, "#" standing for each hostile number; one test each, as some wait long.
const std::vector<std::string> kScriptPatterns = {
    "*sleep #",
    "*direct A05,#,#,#",
    "*partsload A05\n*ptset #,#,#,#,#,#",
    "*partsload A05\n*ptset 0,0,#,#,8,8",
    "*shake 0,#,#",
    "*shake 2,#,50",
    "*scroll A10,0,#,0",
    "*scroll A10,#,1,#",
    "*gra A05,#",
    "!S020=#;S021=#\n*grb B01 L\n*grb B01 R\n*gra A01,3",
    "!S016=#\n*gra A05,12\n*gra A01,13",
    "!S050=#\n*special 1\n*special 2",
    "!S008=#;S011=#;S013=#\n*gra A01",
    "あ[wait #]い[delay #]う[col #]え",
    "*obj_load 0,A05\n*obj_set 0,#,#,#\n*obj_fix 0,#,#,1\n*obj_era 0,#,#,1",
    "*obj_b_make\n*obj_load 1,A05\n*obj_b_set 1,#,#\n*obj_b_show\n*obj_b_end",
    "*obj_load #,A05\n*obj_set #,0,0,0",
    "*music #",
    "*mark #",
    "*string #",
    "*mode #\n*mode 0",
    "*tw_set #",
    "*cjmp #\n{\n{\n}",
    "!V001=#*#;V002=#/-1;V003=#%-1",
};

class HostileScriptNumbers : public HostileValues, public ::testing::WithParamInterface<std::string> {};

TEST_P(HostileScriptNumbers, AreClampedWhereTheyEnter) {
  for (const std::string& value : kHostileNumbers) {
    const std::string lines = fill(GetParam(), value);
    EXPECT_TRUE(goesOn(lines)) << lines;
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, HostileScriptNumbers, ::testing::ValuesIn(kScriptPatterns));

// Automatic advance at a speed from the script: the tick lengthens, but stays a tick.
TEST_F(HostileValues, AutomaticAdvanceSpeedIsClamped) {
  for (const std::string& value : kHostileNumbers) {
    EXPECT_TRUE(goesOn(fill("!S026=#\nあ\n\\\n!S026=0", value))) << value;
  }
}

// Settings keys with numbers, "#" as above.
const std::vector<std::string> kSettingsPatterns = {
    "Delay=#",   "Vol1=#\nVol2=#\nVol3=#\nVol4=#", "SE_LVL0=#\nSE_LVL4=#", "Left=#\nTop=#", "AnimQuality=#",
    "TXWStyle=#", "FONTAA=#\nFONTBOLD=#\nFONTSIZE=#", "SkipMode=#", "BGM=#\nWave=#\nSE0=#", "SMode=#",
    "Seen=#\nClear=#\nBreakonSelect=#\nGMode=#"};

class HostileSettingsNumbers : public HostileValues, public ::testing::WithParamInterface<std::string> {};

TEST_P(HostileSettingsNumbers, AreClampedWhereTheyEnter) {
  for (const std::string& value : kHostileNumbers) {
    const std::string settings = fill(GetParam(), value);
    EXPECT_TRUE(goesOn("*music 1\n*se S01\n*shake 0,4,10\n*shake 2,4,10\n文字を打つ", settings)) << settings;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, HostileSettingsNumbers, ::testing::ValuesIn(kSettingsPatterns));

}  // namespace
}  // namespace tavrin
