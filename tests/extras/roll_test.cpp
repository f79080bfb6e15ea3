// The end roll: its file reader on byte spans, and whole rolls run by the engine on virtual time.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>

#include "extras/roll.h"
#include "shell/main_loop.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

using extras::RollCommand;

// Each case gives a raw line and the command and argument that parseRollLine must report. A
// command starts with "*" or "@", its name is matched whole and in any case, and a space or tab
// ends the name. "*PUTS" and "*WAITWAITWAIT" fall to Other rather than matching by prefix, and
// "*WIN\r" loses its carriage return. A leading space makes even " *PUT" a text line.
TEST(RollFile, CommandNamesAndTextLines) {
  struct Case {
    std::string_view line;
    RollCommand command;
    std::string_view argument;
  };
  const Case cases[] = {
      {"*MUSIC 3", RollCommand::Music, "3"},      {"@music\t4", RollCommand::Music, "4"},
      {"*Gra BG1,2", RollCommand::Gra, "BG1,2"},  {"*WIN\r", RollCommand::Win, ""},
      {"*PUT", RollCommand::Put, ""},             {"*era 1", RollCommand::Era, "1"},
      {"*RESET", RollCommand::Reset, ""},         {"*wait 25", RollCommand::Wait, "25"},
      {"*CENTER xy", RollCommand::Center, "xy"},  {"*HOOK", RollCommand::Hook, ""},
      {"*PUTS 1", RollCommand::Other, "1"},       {"*", RollCommand::Other, ""},
      {"*WAITWAITWAIT 1", RollCommand::Other, "1"},  // the name keeps 10 characters: no match
      {"staff", RollCommand::Text, ""},           {"", RollCommand::Text, ""},
      {" *PUT", RollCommand::Text, ""},
  };
  for (const Case& c : cases) {
    const extras::RollLine line = extras::parseRollLine(c.line);
    EXPECT_EQ(line.command, c.command) << c.line;
    EXPECT_EQ(line.argument, c.argument) << c.line;
    // Only text lines are checked for their text, which must be the whole line unchanged, the
    // empty line included.
    if (c.command == RollCommand::Text) EXPECT_EQ(line.text, c.line);
  }
}

TEST(RollFile, LinesAreSplitAtNul) {
  // The explicit length keeps the embedded NULs: "*PUT 0" (6) + NUL + "line" (4) + NUL + NUL +
  // "last" (4) = 17 bytes.
  const std::string data("*PUT 0\0line\0\0last", 17);
  extras::RollCursor cursor{{reinterpret_cast<const uint8_t*>(data.data()), data.size()}};
  std::vector<std::string> lines;
  std::string_view line;
  while (extras::nextRollLine(cursor, line)) lines.emplace_back(line);
  // Two NULs in a row give an empty line, and the tail "last" still counts though no NUL ends it.
  EXPECT_EQ(lines, (std::vector<std::string>{"*PUT 0", "line", "", "last"}));
}

TEST(RollFile, PictureArguments) {
  struct Case {
    std::string_view argument, name;
    int mode;
  };
  // Names come back upper-cased, and the mode after a comma defaults to 1. A space is no
  // separator: "bg_a 2" keeps mode 1 and drops the rest. An empty argument gives an empty name
  // with mode 1, and the over-long name is cut to the length shown while its ",2" is still read.
  const Case cases[] = {
      {"bg_a", "BG_A", 1}, {"bg_a,2", "BG_A", 2}, {"Bg_a,0", "BG_A", 0}, {"bg_a 2", "BG_A", 1},
      {"", "", 1},         {std::string_view("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa,2"),
                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 2},
  };
  for (const Case& c : cases) {
    const extras::RollPicture p = extras::parseRollPicture(c.argument);
    EXPECT_EQ(p.name, c.name) << c.argument;
    EXPECT_EQ(p.mode, c.mode) << c.argument;
  }
}

TEST(RollFile, RectanglesAreClippedToTheScreen) {
  struct Case {
    std::string_view argument;
    bool kept;
    extras::RollRect clipped;
  };
  // Corners are read as x1,y1,x2,y2 and clipped to 800 × 600: "-50,-20,..." is raised to 0,0, and
  // "700,500,900,700" becomes 700,500,800,600. A zero width (300 to 300), a reversed pair (400 to
  // 200), a rectangle wholly off the screen and an empty argument are all refused.
  const Case cases[] = {
      {"100,50,700,550", true, {100, 50, 700, 550}}, {"-50,-20,300,200", true, {0, 0, 300, 200}},
      {"700,500,900,700", true, {700, 500, 800, 600}}, {"300,300,300,400", false, {}},
      {"400,300,200,500", false, {}},                 {"900,700,1000,800", false, {}},
      {"-300,0,-100,200", false, {}},                 {"", false, {}},
  };
  for (const Case& c : cases) {
    extras::RollRect r = extras::parseRollRect(c.argument);
    // A refused rectangle's fields are not compared, so the clipped values are checked only when
    // it is kept.
    ASSERT_EQ(extras::clipRollRect(r, 800, 600), c.kept) << c.argument;
    if (!c.kept) continue;
    EXPECT_EQ(std::make_tuple(r.x1, r.y1, r.x2, r.y2),
              std::make_tuple(c.clipped.x1, c.clipped.y1, c.clipped.x2, c.clipped.y2)) << c.argument;
  }
}

TEST(RollFile, LayoutPlacesLines) {
  struct Case {
    std::string_view letters;
    int lines, index, width;
    int x, y;
  };
  // A 400 × 400 rectangle, lines of 32 pixels.
  const Case cases[] = {
      {"", 3, 0, 100, 0, 0},        {"", 3, 2, 100, 0, 64},      // no letters: left, from the top
      {"x", 3, 1, 100, 150, 32},    {"y", 2, 0, 100, 0, 168},    {"XY", 2, 1, 100, 150, 200},
      {"r", 1, 0, 100, 300, 0},     {"ry", 1, 0, 100, 300, 184},
      {"y", 20, 0, 100, 0, -120},  // more lines than fit: a negative offset, clipped by the rectangle
  };
  for (const Case& c : cases) {
    const extras::RollTextOrigin o =
        extras::rollTextOrigin(extras::parseRollLayout(c.letters), 400, 400, c.lines, c.index, c.width, 32);
    EXPECT_EQ(std::make_pair(o.x, o.y), std::make_pair(c.x, c.y)) << c.letters << " line " << c.index;
  }
  // A default-built layout has align 1 and vertical centring on, unlike the empty letter string
  // above, which gives left alignment from the top.
  const extras::RollLayout defaults;
  EXPECT_EQ(defaults.align, 1);
  EXPECT_TRUE(defaults.centreVertically);
}

// Runs roll lines on a headless engine's own surfaces and clock.
class Roll : public ::testing::Test {
 protected:
  // The script archive holds only an ending line, so the engine itself runs no roll; the picture
  // archive gives "BLUE", an 800 × 600 picture whose first channel is 200.
  void SetUp() override {
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "\\\n"}});
    fixtures::writePictureArchive(dir.path(), "zr_gra.qar",
                                  {{"BLUE", fixtures::solidPicture(800, 600, 200, 0, 0)}});
    game = std::make_unique<fixtures::HeadlessGame>(dir.path());
    // The hook records every text line the roll hands over, so the tests can see which blocks were
    // sent on.
    game->engine.options.textHook = [this](std::string_view line) { hooked.emplace_back(line); };
    context = std::make_unique<extras::RollContext>(extras::RollContext{
        game->host, game->engine.archives, game->engine.game.script, game->engine.surfaces,
        game->engine.frameClock, game->engine.pictureBuffers, &game->host.fonts(), game->engine.shell.screenMode,
        [this](int n) { music.push_back(n); }, game->engine.options.textHook});
    // The roll is marked active and given 400 × 400 working surfaces by hand, so single lines can
    // be run directly without a "*roll" command.
    roll().active = true;
    roll().textPicture = graphics::Surface(400, 400);
    roll().scratch = graphics::Surface(400, 400);
  }
  extras::RollState& roll() { return game->engine.roll; }
  graphics::SurfaceSet& surfaces() { return game->engine.surfaces; }
  // Runs each line in order on the fixture's roll and context.
  void lines(std::initializer_list<std::string_view> text) {
    for (std::string_view line : text) extras::executeRollLine(roll(), *context, line);
  }

  fixtures::ScratchDir dir;
  std::unique_ptr<fixtures::HeadlessGame> game;
  std::unique_ptr<extras::RollContext> context;
  std::vector<std::string> hooked;
  std::vector<int> music;
};

// WAIT n waits until n × 100 ms after the time mark and then moves the mark to the current tick,
// so "*WAIT 3" then "*WAIT 2" take 300 + 200 = 500 ms. A zero or negative count waits nothing. The
// cases share one fixture, and each leaves the mark at the current tick for the next.
TEST_F(Roll, WaitMeasuresFromTheMark) {
  struct Case {
    std::vector<std::string_view> lines;
    uint32_t elapsed;
  };
  const Case cases[] = {
      {{"*RESET", "*WAIT 0"}, 0},
      {{"*RESET", "*WAIT 5"}, 500},
      {{"*HOOK", "*WAIT 3", "*WAIT 2"}, 500},  // each WAIT moves the mark
      {{"*RESET", "*WAIT -4"}, 0},
  };
  for (const Case& c : cases) {
    const uint32_t start = game->host.ticks();
    for (std::string_view line : c.lines) extras::executeRollLine(roll(), *context, line);
    EXPECT_EQ(game->host.ticks() - start, c.elapsed) << c.lines.back();
    // After any WAIT, even one that waited nothing, the mark equals the clock.
    EXPECT_EQ(roll().timeMark, game->host.ticks());
  }
}

// The first text line after a command starts a new block. "third" is dropped when "fourth" begins
// a block after "*CENTER". "*PUT 0" passes the block to the hook but leaves it in place, so
// "first" and "second" go through once each and "fourth" stays in the block.
TEST_F(Roll, BlocksStartAfterEachCommand) {
  lines({"first", "second", "*PUT 0", "third", "*CENTER", "fourth", "*PUT 0", "*PUT 2"});
  EXPECT_EQ(roll().block, (std::vector<std::string>{"fourth"}));
  EXPECT_EQ(hooked, (std::vector<std::string>{"first", "second", "fourth"}));  // PUT 2 only refreshes
}

TEST_F(Roll, PutDrawsInsideTheRectangleOnly) {
  surfaces().sceneSurface.fill(40, 40, 40);
  graphics::copySurface(surfaces().backSurface, surfaces().sceneSurface);
  // The rectangle is 200 × 64 at (100, 100); twenty lines of full-width letters overflow it in
  // both directions.
  std::vector<std::string_view> block = {"*WIN 100,100,300,164", "*CENTER y"};
  for (int i = 0; i < 20; ++i) block.push_back("ＷＷＷＷＷＷＷＷＷＷＷＷ");  // wider and taller than the rectangle
  for (std::string_view line : block) extras::executeRollLine(roll(), *context, line);
  // Both put modes must draw only inside the rectangle: 0 at once, 1 as a fade.
  for (int put : {0, 1}) {
    const uint32_t start = game->host.ticks();
    extras::executeRollLine(roll(), *context, put == 0 ? "*PUT 0" : "*PUT 1");
    if (put == 1) EXPECT_EQ(game->host.ticks() - start, 32u * 30u);  // 8 per 30 ms frame up to 255
    int inside = 0, outside = 0;
    const graphics::Surface& back = surfaces().backSurface;
    // Every second pixel's first channel is sampled against the grey 40 that both surfaces were
    // filled with. Inside the rectangle that is 100 × 32 samples, of which more than 100 must have
    // changed.
    for (int y = 0; y < 600; y += 2) {
      for (int x = 0; x < 800; x += 2) {
        const bool changed = back.row(y)[x * 3] != 40;
        (x >= 100 && x < 300 && y >= 100 && y < 164 ? inside : outside) += changed ? 1 : 0;
      }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // The window matches the back surface byte for byte, so each put also presents what it drew.
    EXPECT_EQ(0, std::memcmp(game->host.windowContents().pixels.data(), back.pixels.data(), back.pixels.size()));
  }
}

TEST_F(Roll, EmptyOrOffscreenWindowsAreIgnored) {
  // Only the first window is kept: a zero width, reversed corners and an off-screen rectangle all
  // leave it in place.
  lines({"*WIN 100,100,500,300", "*WIN 300,300,300,400", "*WIN 500,100,100,300", "*WIN 900,0,1000,100"});
  EXPECT_EQ(std::make_tuple(roll().textRect.x1, roll().textRect.y1, roll().textRect.x2, roll().textRect.y2),
            std::make_tuple(100, 100, 500, 300));
  // This window is clipped to 700,0,800,50. The working surfaces then take the clipped 100 × 50
  // size.
  lines({"*WIN 700,-50,900,50", "text", "*PUT 1", "*ERA 1"});
  EXPECT_EQ(std::make_tuple(roll().textRect.x1, roll().textRect.y1, roll().textRect.x2, roll().textRect.y2),
            std::make_tuple(700, 0, 800, 50));
  EXPECT_EQ(roll().textPicture.width, 100);
  EXPECT_EQ(roll().scratch.height, 50);
}

TEST_F(Roll, PicturesMusicAndErase) {
  // MUSIC passes its number to the music callback. "*GRA blue,3" reaches the back surface and the
  // window without any wait being checked here.
  lines({"*MUSIC 7", "*GRA blue,3"});
  EXPECT_EQ(music, std::vector<int>{7});
  EXPECT_EQ(surfaces().backSurface.row(300)[400 * 3], 200);
  EXPECT_EQ(game->host.windowContents().row(300)[400 * 3], 200);
  // The scene is blackened so the next two loads must draw the blue picture again.
  surfaces().sceneSurface.fill(0, 0, 0);
  // Modes 1 and 2 take 16 and 32 frames of 30 ms, and both end with the picture on the back
  // surface.
  for (auto [mode, ms] : {std::pair{"*GRA blue,1", 16u * 30u}, {"*GRA blue,2", 32u * 30u}}) {
    const uint32_t start = game->host.ticks();
    lines({mode});
    EXPECT_EQ(game->host.ticks() - start, ms) << mode;
    EXPECT_EQ(surfaces().backSurface.row(10)[10 * 3], 200) << mode;
  }
  lines({"*GRA missing,0"});  // the scene stays as it was
  EXPECT_EQ(surfaces().sceneSurface.row(10)[10 * 3], 200);
  // ERA 0 restores the back surface from the scene, so the 9s are replaced by 200.
  surfaces().backSurface.fill(9, 9, 9);
  lines({"*ERA 0"});
  EXPECT_EQ(surfaces().backSurface.row(10)[10 * 3], 200);
  surfaces().backSurface.fill(9, 9, 9);
  lines({"*ERA 2"});  // only a refresh
  EXPECT_EQ(surfaces().backSurface.row(10)[10 * 3], 9);
}

// Pause and resume toggle the paused flag, and stop raises stopRequested on the fixture's active
// roll.
TEST_F(Roll, ControlRequests) {
  extras::requestRollControl(roll(), extras::kRollPause);
  EXPECT_TRUE(roll().paused);
  extras::requestRollControl(roll(), extras::kRollResume);
  EXPECT_FALSE(roll().paused);
  extras::requestRollControl(roll(), extras::kRollStop);
  EXPECT_TRUE(roll().stopRequested);
  extras::RollState idle;
  // A default RollState is not active, and a stop request leaves it unchanged.
  extras::requestRollControl(idle, extras::kRollStop);  // no roll runs: nothing to stop
  EXPECT_FALSE(idle.stopRequested);
}

// A host that records the roll's state whenever the close question is asked.
class AskingHost final : public platform::Host {
 public:
  explicit AskingHost(std::vector<platform::ReplayEvent> events) : inner(std::move(events)) {}
  uint32_t ticks() override { return inner.ticks(); }
  void sleep(uint32_t ms) override { inner.sleep(ms); }
  void pumpEvents() override { inner.pumpEvents(); }
  void setEventSink(platform::EventSink* sink) override { inner.setEventSink(sink); }
  graphics::Surface& windowContents() override { return inner.windowContents(); }
  // Presenting does nothing; the window contents stay readable through the inner host.
  void present() override {}
  void messageBox(const std::string& t, const std::string& c, platform::MessageIcon i) override { inner.messageBox(t, c, i); }
  // Records whether the roll was paused at the moment the close question is asked, then answers
  // from the inner host's replay. A null roll pointer records false.
  bool askOkCancel(const std::string& text, const std::string& caption) override {
    pausedWhileAsking.push_back(roll != nullptr && roll->paused);
    return inner.askOkCancel(text, caption);
  }
  void setTitle(const std::string&) override {}
  void setWindowPosition(int, int) override {}
  void setMenuBar(const platform::MenuBarView&) override {}
  void openPopupMenu() override {}
  bool setDisplayMode(platform::DisplayMode mode) override { return inner.setDisplayMode(mode); }
  platform::ScreenPoint pictureOrigin() override { return inner.pictureOrigin(); }
  void warpPointer(platform::ScreenPoint o, int x, int y) override { inner.warpPointer(o, x, y); }
  platform::ScreenSize screenSize() override { return inner.screenSize(); }
  // Reports a sound device while opening audio is left to the inner host.
  bool soundDeviceAvailable() override { return true; }
  bool openAudio(int rate, AudioRender render) override { return inner.openAudio(rate, std::move(render)); }
  void closeAudio() override { inner.closeAudio(); }
  platform::FontService& fonts() override { return inner.fonts(); }
  platform::LocalDateTime localDateTime() override { return inner.localDateTime(); }

  platform::HeadlessHost inner;
  // Set by the test after the engine is built and before it starts, so every question sees the
  // running roll.
  const extras::RollState* roll = nullptr;
  std::vector<bool> pausedWhileAsking;
};

TEST(RollRun, MissingFileCloseAndTheHook) {
  struct Case {
    const char* replay;
    bool closed;
    std::vector<std::string> hooked;
  };
  // The close comes at 1200 ms, during the staff roll's 3 s wait. "no" lets the roll finish and
  // the script go on to "after". "yes" stops the roll after "one" and closes the engine. "nosuch"
  // names no file and yields no line in every case.
  const Case cases[] = {
      {"", false, {"one", "two", "after"}},
      {"1200 close\n1200 answer no\n", false, {"one", "two", "after"}},  // Cancel: the roll resumes
      {"1200 close\n1200 answer yes\n", true, {"one"}},                 // OK: the roll stops
  };
  for (const Case& c : cases) {
    fixtures::ScratchDir dir, config;
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                                 {{"main", "*roll nosuch\n*roll staff\nafter\n\\\n"},
                                  {"staff", "*RESET\none\n*PUT 0\n*WAIT 30\ntwo\n*PUT 0\n*WAIT 10\n"}});
    AskingHost host(platform::parseReplay(c.replay).events);
    persist::SettingsStore settings(config.path() / "settings.ini");
    std::vector<std::string> hooked;
    shell::Engine engine(host, settings,
                        {.gameDir = dir.path(), .seed = 1, .textHook = [&](std::string_view line) { hooked.emplace_back(line); }});
    host.roll = &engine.roll;
    engine.formCreate();
    // Eight virtual seconds cover the roll's 4 s of waits and the script's last line.
    shell::runMainLoop(host, engine, [&] { return host.ticks() >= 8000; });
    EXPECT_EQ(hooked, c.hooked) << c.replay;
    EXPECT_EQ(engine.closed(), c.closed) << c.replay;
    // Each case with a replay asks exactly once and finds the roll paused. The case without a
    // replay asks nothing.
    EXPECT_EQ(host.pausedWhileAsking, std::vector<bool>(c.closed || *c.replay ? 1 : 0, true)) << c.replay;
    // Whichever way the roll ends, it leaves no active or paused roll and returns the screen to
    // the game mode. The last file named, "staff", stays recorded.
    EXPECT_FALSE(engine.roll.active);
    EXPECT_FALSE(engine.roll.paused);
    EXPECT_EQ(engine.shell.screenMode, shell::kScreenGame);
    EXPECT_EQ(engine.roll.file, "staff");
  }
}

}  // namespace
}  // namespace tavrin
