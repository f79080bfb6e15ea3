// The tavrin binary on the demo game: exit codes, the state dump, the single-instance lock.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "platform/files/file_io.h"
#include "platform/host.h"
#include "support/archive_builder.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The integers of the array `key` in a state dump.
std::vector<long> intArray(const std::string& json, const std::string& key) {
  std::vector<long> values;
  size_t pos = json.find("\"" + key + "\": [");
  if (pos == std::string::npos) return values;
  const size_t end = json.find(']', pos);
  pos = json.find('[', pos) + 1;
  while (pos < end) {
    char* next = nullptr;
    const long v = std::strtol(json.c_str() + pos, &next, 10);
    if (next == json.c_str() + pos) break;
    values.push_back(v);
    pos = static_cast<size_t>(next - json.c_str()) + 1;
  }
  return values;
}

int runTavrin(const std::string& arguments, const std::filesystem::path& errorFile = "/dev/null") {
  std::string command = std::string(TAVRIN_BINARY) + " " + arguments + " >/dev/null 2>" + errorFile.string();
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DemoRun : public ::testing::Test {
 protected:
  std::string play(const std::string& extra) {
    // The saves and the global files go beside the settings: runs never share them, nor leave them in the demo.
    return std::string("play ") + TAVRIN_DEMO_DIR + " --headless --config-dir " + config.path().string() +
           " --save-dir " + config.path().string() + " " + extra;
  }
  fixtures::ScratchDir config;
  fixtures::ScratchDir out;
};

TEST_F(DemoRun, RunsToTheEndOfItsScriptAndDumpsState) {
  const auto dump = out.path() / "s.json";
  const std::string tour = std::string(TAVRIN_SOURCE_DIR) + "/demo/replays/tour.txt";
  ASSERT_EQ(runTavrin(play("--input " + tour + " --run-for 274560 --dump-state " + dump.string())), 0);
  const std::string json = readText(dump);
  EXPECT_NE(json.find("\"current\": \"main\""), std::string::npos) << json.substr(0, 200);
  EXPECT_NE(json.find("\"callDepth\": 0"), std::string::npos);
  EXPECT_NE(json.find("デモはここで終わります。"), std::string::npos);
  EXPECT_EQ(json.find("この行は読まれません。"), std::string::npos);
  EXPECT_EQ(intArray(json, "callStack").size(), 0u);
  // The branching scene: a loop summing 1 … 10, a computed jump on 55 % 3 = 1, two flags.
  const std::vector<long> v = intArray(json, "V");
  ASSERT_GE(v.size(), 5u);
  EXPECT_EQ(std::vector<long>(v.begin() + 1, v.begin() + 5), (std::vector<long>{10, 55, 1, 55}));
  // The choices scene: the tour takes the middle entry of the list and the park on the map.
  EXPECT_EQ(std::vector<long>(v.begin() + 20, v.begin() + 22), (std::vector<long>{2, 2}));
  // F040: the saves scene; F101 … F115: the places open on the town map's first three days.
  EXPECT_EQ(intArray(json, "F"),
            (std::vector<long>{10, 11, 40, 101, 102, 104, 105, 106, 107, 108, 110, 111, 113, 114, 115}));
  EXPECT_EQ(v[30], 8);
  // T1001 …: the entries of the selection tree the tree scene shows (T1004 stays clear).
  EXPECT_EQ(intArray(json, "T"), (std::vector<long>{100, 1001, 1002, 1003, 1005, 1006, 1007, 1008}));
  // The town map: the gate visited on 15 October and again from the chart (finished), the slope on the
  // 16th, the crossroads on the 17th; one automatic save per map shown.
  EXPECT_EQ(v[101], 2);
  EXPECT_EQ(v[107], 1);
  EXPECT_EQ(v[114], 1);
  EXPECT_EQ(v[500], 1018);
  for (int slot = 61; slot <= 64; ++slot) {
    EXPECT_TRUE(std::filesystem::exists(config.path() / "save" / ("save" + std::to_string(slot) + ".dat"))) << slot;
  }
  EXPECT_NE(json.find("\"map\": {\n    \"open\": false"), std::string::npos);
  // The window scene marks one flag of each story range for the completion percentage; the closing
  // lines run gameclr (E999).
  EXPECT_EQ(intArray(json, "E"), (std::vector<long>{1, 2, 5, 101, 201, 301, 401, 501, 601, 999}));
  // The objects scene ends with its slots emptied and the buffer released; the last animation is animq's,
  // which the tour's clicks cut short.
  EXPECT_NE(json.find("\"slots\": [],\n    \"buffer\": false"), std::string::npos);
  EXPECT_NE(json.find("\"name\": \"PINWHEEL\",\n    \"doubled\": true"), std::string::npos);
  EXPECT_EQ(v.size() > 0 ? intArray(json, "S")[40] : 0, 1);
  // The movie plays to its end (the tour does not click it away), then the end roll runs its file.
  EXPECT_NE(json.find("\"framesShown\": 75,"), std::string::npos);
  EXPECT_NE(json.find("\"lastEnd\": \"end\""), std::string::npos);
  EXPECT_NE(json.find("\"file\": \"staff\""), std::string::npos);
}

// The dialogs replay: a refused half-width surname, then 朝霧 澪; the settings it changes are in the file.
TEST_F(DemoRun, TheDialogsReplayNamesTheHeroAndKeepsTheSettings) {
  const auto dump = out.path() / "d.json";
  const std::string replay = std::string(TAVRIN_SOURCE_DIR) + "/demo/replays/dialogs.txt";
  ASSERT_EQ(runTavrin(play("--input " + replay + " --dump-state " + dump.string())), 0);
  const std::string json = readText(dump);
  EXPECT_NE(json.find("\"strings\": [\n    \"朝霧\",\n    \"澪\","), std::string::npos) << json.substr(json.find("strings"), 80);
  EXPECT_NE(json.find("\"PlayerName\": \"朝霧\""), std::string::npos);
  EXPECT_NE(json.find("ようこそ、朝霧澪さん。"), std::string::npos);  // the greeting, in the backlog
  const std::string ini = readText(config.path() / "settings.ini");
  for (const char* line : {"PlayerName=朝霧\n", "PlayerName2=澪\n", "Delay=1\n", "TXWStyle=1\n"}) {
    EXPECT_NE(ini.find(line), std::string::npos) << line;
  }
}

TEST_F(DemoRun, TheDemoAnimationsPassTheirCheck) {
  for (const char* name : {"STARS", "PINWHEEL"}) {
    EXPECT_EQ(runTavrin("anim info " + std::string(TAVRIN_DEMO_DIR) + "/work/anim/" + name), 0) << name;
  }
}

TEST_F(DemoRun, CloseAnsweredNoKeepsRunningAndYesEnds) {
  const auto replay = out.path() / "r.txt";
  std::ofstream(replay) << "500 answer no\n500 close\n";
  const auto dump = out.path() / "s.json";
  ASSERT_EQ(runTavrin(play("--run-for 2000 --input " + replay.string() + " --dump-state " + dump.string())), 0);
  EXPECT_NE(readText(dump).find("\"closed\": false"), std::string::npos);
  std::ofstream(replay) << "500 answer yes\n500 close\n";
  ASSERT_EQ(runTavrin(play("--run-for 2000 --input " + replay.string() + " --dump-state " + dump.string())), 0);
  EXPECT_NE(readText(dump).find("\"closed\": true"), std::string::npos);
}

TEST_F(DemoRun, SecondInstanceExitsWithOne) {
  auto lock = platform::acquireInstanceLock(config.path().string(), "TAVRIN_ENGINE");
  ASSERT_TRUE(lock);
  const auto errors = out.path() / "err.txt";
  EXPECT_EQ(runTavrin(play("--run-for 100"), errors), 1);
  EXPECT_EQ(readText(errors),
            "tavrin play: another copy of tavrin is running with the settings in " + config.path().string() + "\n");
  lock.reset();
  EXPECT_EQ(runTavrin(play("--run-for 100")), 0);
}

TEST_F(DemoRun, MissingGameDataAndBadUsageExitWithTwo) {
  const auto errors = out.path() / "err.txt";
  EXPECT_EQ(runTavrin("play " + out.path().string() + " --headless --config-dir " + config.path().string(), errors), 2);
  EXPECT_NE(readText(errors).find("ゲームデータを読み込めません。"), std::string::npos);
  EXPECT_NE(readText(errors).find("tavrin play: " + (out.path() / "zr_data.qar").string() + ": No such file"),
            std::string::npos);
  EXPECT_EQ(runTavrin(play("--run-for soon")), 2);
  EXPECT_EQ(runTavrin(play("--input /nonexistent")), 2);
  EXPECT_EQ(runTavrin("play --bogus"), 2);
}

TEST_F(DemoRun, ScreenshotIsTakenAtItsTime) {
  const auto shot = out.path() / "shot.png";
  ASSERT_EQ(runTavrin(play("--run-for 500 --screenshot 100:" + shot.string())), 0);
  const std::string png = readText(shot);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// A signal ends any run in order, without asking: the state is dumped and the exit code is 0.
TEST_F(DemoRun, TermIntAndHupEndTheRunInOrder) {
  for (const char* signal : {"TERM", "INT", "HUP"}) {
    SCOPED_TRACE(signal);
    const auto dump = out.path() / "s.json";
    std::filesystem::remove(dump);
    // Virtual time this long would take minutes; the signal comes once the run is under way.
    const std::string command = std::string("timeout --preserve-status -s ") + signal + " 3 " + TAVRIN_BINARY + " " +
                                play("--run-for 4000000000 --dump-state " + dump.string()) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(readText(dump).find("\"closed\": true"), std::string::npos);
  }
}

// A script that never waits for the player or a tick (a sleep and a jump back) still ends at --run-for.
TEST_F(DemoRun, RunForEndsAScriptThatLoopsWithoutWaiting) {
  fixtures::writeScriptArchive(out.path(), "zr_data.qar", {{"main", ":top\n*sleep 1000\n*go top\n"}});
  const auto dump = out.path() / "s.json";
  ASSERT_EQ(runTavrin("play " + out.path().string() + " --headless --config-dir " + config.path().string() +
                      " --run-for 3000 --dump-state " + dump.string()),
            0);
  const std::string json = readText(dump);
  const size_t at = json.find("\"ticks\": ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LE(std::stol(json.substr(at + 9)), 4000);
}

TEST_F(DemoRun, WithoutADisplayAWindowRunIsRefusedAtOnce) {
  const auto errors = out.path() / "err.txt";
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + TAVRIN_BINARY +
                              " play " + TAVRIN_DEMO_DIR + " --config-dir " + config.path().string() +
                              " >/dev/null 2>" + errors.string();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string text = readText(errors);
  EXPECT_EQ(text.rfind("tavrin play: no display found", 0), 0u) << text;
  EXPECT_NE(text.find("--headless"), std::string::npos) << text;
}

TEST_F(DemoRun, VersionIsPrinted) {
  const auto version = out.path() / "version.txt";
  const std::string command = std::string(TAVRIN_BINARY) + " --version >" + version.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readText(version).rfind("tavrin ", 0), 0u);
}

// A settings folder that cannot be written (the lock and every write fail, as on a read-only file
// system): the game plays, one warning says the settings will not be kept, and nothing is written.
TEST_F(DemoRun, AReadOnlySettingsFolderPlaysWithoutKeepingSettings) {
  int writes = 0;
  platform::ScopedFileFault readOnly([&](platform::FileStep step, const std::filesystem::path& path) {
    if (path.string().rfind(config.path().string(), 0) != 0) return 0;
    if (step == platform::FileStep::CreateTemp) ++writes;
    return step == platform::FileStep::Lock || step == platform::FileStep::CreateTemp ? EROFS : 0;
  });
  const std::vector<std::string> args = {TAVRIN_DEMO_DIR, "--headless", "--config-dir", config.path().string(),
                                         "--run-for", "3000"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::runPlayCommand(args), 0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "tavrin play: warning: " + (config.path() / "TAVRIN_ENGINE.lock").string() +
                        ": Read-only file system; settings will not be kept after this run\n");
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(std::filesystem::is_empty(config.path()));
}

}  // namespace
}  // namespace tavrin
