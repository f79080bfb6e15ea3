// Recording a session (--record) and replaying it headless reaches the same state: first with a
// headless run wrapped by the recorder, then with a real window driven by synthetic input under a
// virtual X server (skipped where Xvfb or xdotool is missing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/archive_builder.h"

namespace tavrin {
namespace {

const std::string kBinary = TAVRIN_BINARY;
const std::string kDemo = TAVRIN_DEMO_DIR;
const std::string kQuiet = " >/dev/null 2>&1";
const std::string kRunOptions = " --seed 5 --date \"2026-01-02 03:04:05\" --run-for 9000";

// The dump of a run with its own folders written as DIR, so two runs' dumps compare.
std::string dumpOf(const fixtures::ScratchDir& dir, const std::string& name) {
  std::string text = fixtures::fileText(dir.path() / name);
  for (size_t at; (at = text.find(dir.path().string())) != std::string::npos;) text.replace(at, dir.path().string().size(), "DIR");
  return text;
}

// Replays `recording` headless with the recorded run's seed, date and length into `dir`.
void replay(const std::filesystem::path& recording, const fixtures::ScratchDir& dir) {
  const std::string command = kBinary + " play " + kDemo + " --headless --input " + recording.string() + kRunOptions +
                              " --config-dir " + (dir.path() / "config").string() + " --save-dir " +
                              (dir.path() / "saves").string() + " --dump-state " + (dir.path() / "replay.json").string() + kQuiet;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(Record, AHeadlessRunRecordedReplaysToTheSameState) {
  fixtures::ScratchDir first, second;
  const std::string command = kBinary + " play " + kDemo + " --headless --input " + TAVRIN_SOURCE_DIR +
                              "/demo/replays/tour.txt" + kRunOptions + " --config-dir " + (first.path() / "config").string() +
                              " --save-dir " + (first.path() / "saves").string() + " --record " +
                              (first.path() / "rec.txt").string() + " --dump-state " + (first.path() / "replay.json").string() + kQuiet;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string recording = fixtures::fileText(first.path() / "rec.txt");
  EXPECT_NE(recording.find("--seed 5 --date \"2026-01-02 03:04:05\""), std::string::npos) << recording;
  EXPECT_NE(recording.find(" down left "), std::string::npos) << recording;
  replay(first.path() / "rec.txt", second);
  EXPECT_EQ(dumpOf(first, "replay.json"), dumpOf(second, "replay.json"));
}

// The dump without the window positions: a headless run lists every place the window was put at, a real
// window none.
std::string withoutWindowPositions(std::string dump) {
  const std::string key = "\"positions\": [";
  const size_t start = dump.find(key);
  if (start == std::string::npos) return dump;
  const bool empty = dump.compare(start + key.size(), 1, "]") == 0;
  const size_t end = empty ? start + key.size() + 1 : dump.find("\n    ]", start) + 6;
  dump.erase(start, end - start);
  return dump;
}

TEST(Record, ARealWindowSessionReplaysHeadlessToTheSameState) {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  fixtures::ScratchDir window, headless;
  // The screen has the size the headless host reports, so the window is placed alike. What the GL and
  // X libraries keep until exit is theirs: leaks are checked by the headless runs.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " + std::string(TAVRIN_SOURCE_DIR) + "/tests/scenarios/with_xvfb.sh 1920x1080x24 " +
                              std::string(TAVRIN_SOURCE_DIR) + "/tests/scenarios/drive_window.sh " + kBinary + " " +
                              kDemo + " " + window.path().string() + kQuiet;
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << fixtures::fileText(window.path() / "play.log");
  const std::string recording = fixtures::fileText(window.path() / "rec.txt");
  EXPECT_NE(recording.find("keydown Enter"), std::string::npos) << recording;
  replay(window.path() / "rec.txt", headless);
  EXPECT_EQ(withoutWindowPositions(dumpOf(window, "window.json")), withoutWindowPositions(dumpOf(headless, "replay.json")));
}

}  // namespace
}  // namespace tavrin
