// The tavrin binary on the demo game: exit codes, the state dump, the single-instance lock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host.h"
#include "support/archive_builder.h"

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
    return std::string("play ") + TAVRIN_DEMO_DIR + " --headless --config-dir " + config.path().string() + " " + extra;
  }
  fixtures::ScratchDir config;
  fixtures::ScratchDir out;
};

TEST_F(DemoRun, RunsToTheEndOfItsScriptAndDumpsState) {
  const auto dump = out.path() / "s.json";
  const std::string tour = std::string(TAVRIN_SOURCE_DIR) + "/demo/replays/tour.txt";
  ASSERT_EQ(runTavrin(play("--input " + tour + " --run-for 125000 --dump-state " + dump.string())), 0);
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
  EXPECT_EQ(intArray(json, "F"), (std::vector<long>{10, 11}));
  EXPECT_EQ(intArray(json, "T"), std::vector<long>{100});
  EXPECT_EQ(intArray(json, "E"), std::vector<long>{5});
  // The movie plays to its end (the tour does not click it away), then the end roll runs its file.
  EXPECT_NE(json.find("\"framesShown\": 75,"), std::string::npos);
  EXPECT_NE(json.find("\"lastEnd\": \"end\""), std::string::npos);
  EXPECT_NE(json.find("\"file\": \"staff\""), std::string::npos);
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
  EXPECT_EQ(runTavrin(play("--run-for 100")), 1);
  lock.reset();
  EXPECT_EQ(runTavrin(play("--run-for 100")), 0);
}

TEST_F(DemoRun, MissingGameDataAndBadUsageExitWithTwo) {
  const auto errors = out.path() / "err.txt";
  EXPECT_EQ(runTavrin("play " + out.path().string() + " --headless --config-dir " + config.path().string(), errors), 2);
  EXPECT_NE(readText(errors).find("ゲームデータを読み込めません。"), std::string::npos);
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

}  // namespace
}  // namespace tavrin
