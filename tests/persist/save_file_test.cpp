/*
 * Tests the fixed 95538-byte save-slot format. writeSaveFile lays a SaveFile out at fixed offsets,
 * and parseSaveFile reads it back and lists each broken load rule as a text problem.
 * checkSaveAgainstGame and checkSaveForLoad additionally test script names and positions against a
 * lookup of script sizes from the game. Most tests write sampleSave, patch bytes in place and
 * parse again, so each case breaks one rule in an otherwise good file. The state words begin at
 * byte 17570, which setWord and wordAt address directly.
 */
#include "persist/save_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "support/save_builder.h"

namespace tavrin::persist {
namespace {

using fixtures::sampleSave;

// Stores the value little-endian in state word number word, at 17570 + 4*word; for example, word
// 13 lands at byte 17622.
void setWord(std::vector<uint8_t>& bytes, size_t word, int32_t value) {
  base::writeLe32(bytes.data() + 17570 + 4 * word, static_cast<uint32_t>(value));
}

// Reads four little-endian bytes at a raw byte offset as a signed value, so FF FF FF FF reads as
// -1.
int32_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<int32_t>(base::readLe32(bytes.data() + offset));
}

TEST(SaveFile, FieldsLieAtTheirOffsetsAndReadBack) {
  const std::vector<uint8_t> bytes = writeSaveFile(sampleSave());
  ASSERT_EQ(bytes.size(), 95538u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "2000/01/01 00:00:05  Chapter");
  // Flag bits are stored least significant first: flag 3 is bit 3 of byte 128.
  EXPECT_EQ(bytes[128 + 3 / 8], 1 << 3);
  EXPECT_EQ(bytes[256], 2);
  EXPECT_EQ(wordAt(bytes, 1280 + 4 * 12), -7);
  EXPECT_EQ(wordAt(bytes, 5280 + 4 * 26), 4);
  // Bit 80000 is bit 0 of byte 6080 + 10000.
  EXPECT_EQ(bytes[6080 + 80000 / 8], 1 << (80000 % 8));
  EXPECT_EQ(bytes[16320 + 9999 / 8], 1 << (9999 % 8));
  EXPECT_EQ(wordAt(bytes, 17570), 2);
  EXPECT_EQ(wordAt(bytes, 17570 + 4 * 26), 120);
  EXPECT_EQ(wordAt(bytes, 17570 + 4 * 32), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 17826 + 70), "second");
  // The names area starts at 89874 with 30-byte call-stack slots: callStack[1] at +30,
  // callStack[8] at +240 and the loaded script at +300.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 89874 + 30), "intro");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 89874 + 300), "text");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 89874 + 540), "Aoi");
  // Strings are 32-byte slots from 90898, so strings[19] sits at +608.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 90898 + 19 * 32), "last");
  EXPECT_EQ(bytes[91538 + 103], 'A');
  EXPECT_EQ(bytes[93538 + 1999], 7);

  const SaveParse parse = parseSaveFile(bytes);
  EXPECT_TRUE(parse.problems.empty()) << parse.problems.front();
  // A clean parse that rewrites to identical bytes shows that every field round-trips.
  EXPECT_EQ(writeSaveFile(parse.file), bytes);
}

TEST(SaveFile, FlagsAreWrittenAsOneAndReadAsNotZeroReservedWordsWrittenZero) {
  SaveFile s = sampleSave();
  s.state.reserved[30] = 5;
  s.state.reserved[63] = 6;
  std::vector<uint8_t> bytes = writeSaveFile(s);
  // Word 10, a set flag, is written as 1, and reserved words 30 and 63 are written 0 whatever
  // memory holds.
  EXPECT_EQ(wordAt(bytes, 17570 + 4 * 10), 1);
  EXPECT_EQ(wordAt(bytes, 17570 + 4 * 30), 0);
  EXPECT_EQ(wordAt(bytes, 17570 + 4 * 63), 0);
  base::writeLe32(bytes.data() + 17570 + 4 * 16, 7);
  base::writeLe32(bytes.data() + 17570 + 4 * 33, 42);
  // On reading, any non-zero flag word (7 here) counts as true, and reserved words keep what the
  // file has, so a reserved 42 survives the parse.
  const SaveParse parse = parseSaveFile(bytes);
  EXPECT_TRUE(parse.file.state.word16);
  EXPECT_EQ(parse.file.state.reserved[33], 42);
  EXPECT_TRUE(parse.problems.empty());
}

TEST(SaveFile, LongTextsAreCutSoTheirNulFits) {
  SaveFile s = sampleSave();
  s.description = std::string(200, 'd');
  s.names.loadedScript = std::string(40, 's');
  s.names.speaker = std::string(40, 'n');
  s.strings[3] = std::string(40, 'x');
  const SaveParse parse = parseSaveFile(writeSaveFile(s));
  EXPECT_TRUE(parse.problems.empty());
  // Each text is cut to its field size minus one for the NUL: 128 → 127, 30 → 29, 20 → 19 and 32 →
  // 31.
  EXPECT_EQ(parse.file.description.size(), 127u);
  EXPECT_EQ(parse.file.names.loadedScript.size(), 29u);
  EXPECT_EQ(parse.file.names.speaker.size(), 19u);
  EXPECT_EQ(parse.file.strings[3].size(), 31u);
}

// Every load rule, each broken alone in an otherwise good file.
TEST(SaveFile, DamagedFilesNameTheBrokenRule) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    const char* problem;
  };
  // Only the first problem is compared; the size cases show a wrong length comes first.
  // returnPos[1] is state word 2, so return positions start at word 1, and with the sample's call
  // depth of 2 that frame is in use.
  const Case cases[] = {
      {"short", [](std::vector<uint8_t>& b) { b.resize(1000); }, "size: 1000, not 95538"},
      {"long", [](std::vector<uint8_t>& b) { b.push_back(0); }, "size: 95539, not 95538"},
      {"call depth", [](std::vector<uint8_t>& b) { setWord(b, 0, 12); }, "state.callDepth: 12 is outside 0–9"},
      {"frame in use", [](std::vector<uint8_t>& b) { setWord(b, 2, -1); }, "state.returnPos[1]: -1 is outside 0–262144"},
      {"wait", [](std::vector<uint8_t>& b) { setWord(b, 11, -1); }, "state.waitTicks: -1 is negative"},
      {"delay", [](std::vector<uint8_t>& b) { setWord(b, 12, -5); }, "state.charDelay: -5 is negative"},
      {"click wait", [](std::vector<uint8_t>& b) { setWord(b, 13, 6); }, "state.clickWaitKind: 6 is outside 0–5"},
      {"column", [](std::vector<uint8_t>& b) { setWord(b, 17, 100); }, "state.cursorCol: 100 is outside 0–99"},
      {"row", [](std::vector<uint8_t>& b) { setWord(b, 18, 20); }, "state.cursorRow: 20 is outside 0–19"},
      {"log count", [](std::vector<uint8_t>& b) { setWord(b, 21, 1001); }, "state.logCount: 1001 is outside 0–1000"},
      {"log position", [](std::vector<uint8_t>& b) { setWord(b, 22, 210); }, "state.logPos: 210 is outside 140–209"},
      {"line position", [](std::vector<uint8_t>& b) { setWord(b, 28, 2048); }, "state.linePos: 2048 is outside 0–2047"},
      {"read position", [](std::vector<uint8_t>& b) { setWord(b, 26, 300000); }, "state.readPos: 300000 is outside 0–262144"},
      {"description", [](std::vector<uint8_t>& b) { std::memset(b.data(), 'x', 128); }, "description: no NUL within its 128 bytes"},
      {"loaded script", [](std::vector<uint8_t>& b) { std::memset(b.data() + 89874 + 300, 'x', 30); },
       "names.loadedScript: no NUL within its 30 bytes"},
      {"frame name", [](std::vector<uint8_t>& b) { std::memset(b.data() + 89874 + 240, 'x', 30); },
       "names.callStack[8]: no NUL within its 30 bytes"},
      {"speaker", [](std::vector<uint8_t>& b) { std::memset(b.data() + 89874 + 540, 'x', 20); },
       "names.speaker: no NUL within its 20 bytes"},
      {"line buffer", [](std::vector<uint8_t>& b) { std::memset(b.data() + 87826, 'x', 2048); },
       "lineBuffer: no NUL within its 2048 bytes"},
      {"string slot", [](std::vector<uint8_t>& b) { std::memset(b.data() + 90898 + 32 * 11, 'x', 32); },
       "strings[11]: no NUL within its 32 bytes"},
  };
  const std::vector<uint8_t> good = writeSaveFile(sampleSave());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    const SaveParse parse = parseSaveFile(bytes);
    ASSERT_FALSE(parse.problems.empty());
    EXPECT_EQ(parse.problems.front(), c.problem);
  }
}

TEST(SaveFile, FramesBeyondTheDepthAndIgnoredWordsAreNotChecked) {
  SaveFile s = sampleSave();
  s.state.returnPos[5] = -99;  // depth 2: frames 0 and 1 are in use
  s.state.screenMode = 77;     // loads as 0
  s.state.scriptSize = -1;     // word 27 is ignored
  // Frames past the call depth, the screen mode and word 27 are not range-checked, so none of
  // these yields a problem.
  EXPECT_TRUE(parseSaveFile(writeSaveFile(s)).problems.empty());
}

TEST(SaveFile, TheGameDecidesTheScriptAndItsPositions) {
  SaveFile s = sampleSave();
  // The lookup returns a script's size, or nullopt when the game has no such script.
  const ScriptSizeLookup game = [](std::string_view name) -> std::optional<int32_t> {
    if (name == "text") return 110;
    if (name == "main") return 4000;
    return std::nullopt;
  };
  std::vector<std::string> problems;
  // readPos 120 is checked against the size of the loaded script "text", which is 110, and each
  // call-stack name must be known to the game.
  checkSaveAgainstGame(s, game, true, problems);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "state.readPos: 120 is outside 0–110");
  EXPECT_EQ(problems[1], "names.callStack[1]: no script \"intro\" in the game");

  s.names.loadedScript = "gone";
  // The loaded script is unknown, so there is no size to check readPos against, and only the name
  // is reported.
  const SaveParse load = checkSaveForLoad(writeSaveFile(s), game);
  ASSERT_EQ(load.problems.size(), 1u);  // the call stack is not the load's business
  EXPECT_EQ(load.problems[0], "names.loadedScript: no script \"gone\" in the game");
  // The reason form drops the colon after the field name.
  EXPECT_EQ(problemAsReason("size: 1000, not 95538"), "size 1000, not 95538");
}

}  // namespace
}  // namespace tavrin::persist
