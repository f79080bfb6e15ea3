/*
 * Tests coverage measurement against a game written to a scratch directory as two script archives,
 * the second shadowing one script of the first. A read mark n is bit n&7 of byte n>>3 in the
 * global file's read set. Only lines the engine records as marks are counted, each with its line
 * number, and a shadowed script is measured in its newer copy. The command tests check the default
 * global file in the game directory, one named with --global, the --unread listing, JSON output
 * and exit code 2 on missing input.
 */
#include "authoring/coverage.h"

#include <gtest/gtest.h>

#include "app/commands.h"
#include "persist/global_data.h"
#include "support/archive_builder.h"
#include "support/game_builder.h"

namespace tavrin::authoring {
namespace {

using fixtures::ScratchDir;

// A global file whose read-mark set holds `marks`.
std::vector<uint8_t> globalFileWith(std::initializer_list<int> marks) {
  std::vector<uint8_t> file(persist::kGlobalFileSize, 0);
  // Mark 10 sets bit 2 of byte 1 of the read set; mark 80000 sets bit 0 of byte 10000.
  for (int n : marks) file[persist::kGlobalReadOffset + (static_cast<size_t>(n) >> 3)] |= static_cast<uint8_t>(1u << (n & 7));
  return file;
}

// Two scripts in zr_data.qar, one of them shadowed by zr_data2.qar; the marks the engine records and the
// lines it does not treat as marks.
void writeGame(const ScratchDir& dir) {
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                               {{"main", ":start\n*mark 10\nテキスト\n*mark 11\n\\\n@mark 12\n"},
                                {"side", "*mark 99\n"}});
  // This "side" replaces the one in zr_data.qar, so its mark 99 never counts even though the read
  // set holds it.
  fixtures::writeScriptArchive(dir.path(), "zr_data2.qar",
                               {{"side", "; the newer side\n*mark 20\nmark 21\n*mark 80001\n*mark -1\n*mark 80000\n"},
                                {"plain", "文だけ\n"}});
}

TEST(Coverage, CountsTheMarkLinesTheEngineRecordsAgainstTheReadSet) {
  ScratchDir dir;
  writeGame(dir);
  const std::vector<uint8_t> global = globalFileWith({10, 12, 80000, 99});
  // The read set is passed starting at its own offset, not as the whole global file.
  const CoverageReport report = measureCoverage(resources::loadArchiveSet(dir.path()),
                                                std::span<const uint8_t>(global).subspan(persist::kGlobalReadOffset));
  ASSERT_EQ(report.scripts.size(), 2u);  // "plain" has no marks
  struct Expected {
    int mark, line;
    bool read;
  };
  const std::pair<const char*, std::vector<Expected>> expected[] = {
      {"main", {{10, 2, true}, {11, 4, false}, {12, 6, true}}},
      {"side", {{20, 2, false}, {80000, 6, true}}},  // zr_data2's copy; 21 is text, 80001 and -1 never recorded
  };
  for (size_t s = 0; s < 2; ++s) {
    const ScriptCoverage& script = report.scripts[s];
    EXPECT_EQ(script.name, expected[s].first);
    ASSERT_EQ(script.marks.size(), expected[s].second.size()) << script.name;
    for (size_t i = 0; i < script.marks.size(); ++i) {
      EXPECT_EQ(script.marks[i].mark, expected[s].second[i].mark);
      EXPECT_EQ(script.marks[i].line, expected[s].second[i].line);
      EXPECT_EQ(script.marks[i].read, expected[s].second[i].read) << script.marks[i].mark;
    }
  }
  // Marks 10, 12 and 80000 are read; 99 is set but belongs to the shadowed script, so 3 of 5.
  EXPECT_EQ(report.read, 3);
  EXPECT_EQ(report.total, 5);
  // A short global file counts what it holds.
  EXPECT_EQ(measureCoverage(resources::loadArchiveSet(dir.path()), std::span<const uint8_t>(global).subspan(persist::kGlobalReadOffset, 2)).read, 2);
}

TEST(Coverage, CommandReadsTheGameDirectorysGlobalFileOrTheOneNamed) {
  ScratchDir dir, elsewhere;
  writeGame(dir);
  // With no --global, the command reads save0.dat in the game directory; here it marks only 11.
  dir.write("save0.dat", globalFileWith({11}));
  const auto other = elsewhere.write("g.dat", globalFileWith({10, 20}));
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string out;
  };
  const std::string game = dir.path().string();
  // The second global file holds 10 and 20, so main shows 1/3 and side 1/2; --unread adds one
  // "script:line" row per unread mark, and a missing global file or game directory exits 2 with
  // nothing on standard output.
  const Case cases[] = {
      {{game}, 0, "main: 1/3 marks read\nside: 0/2 marks read\ntotal: 1/5 marks read\n"},
      {{game, "--global", other.string(), "--unread"}, 0,
       "main: 1/3 marks read\nmain:4: mark 11 not read\nmain:6: mark 12 not read\nside: 1/2 marks read\n"
       "side:6: mark 80000 not read\ntotal: 2/5 marks read\n"},
      {{game, "--global", (elsewhere.path() / "missing.dat").string()}, 2, ""},
      {{(dir.path() / "nowhere").string()}, 2, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(app::runCoverageCommand(c.args), c.exit) << c.args.back();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.args.back();
  }
  testing::internal::CaptureStdout();
  // Only the read and total fields of the JSON text are checked.
  EXPECT_EQ(app::runCoverageCommand(std::vector<std::string>{game, "--json"}), 0);
  const std::string json = testing::internal::GetCapturedStdout();
  EXPECT_NE(json.find("\"read\": 1"), std::string::npos) << json;
  EXPECT_NE(json.find("\"total\": 5"), std::string::npos) << json;
}

}  // namespace
}  // namespace tavrin::authoring
