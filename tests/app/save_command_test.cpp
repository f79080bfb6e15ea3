/*
 * Tests the save inspector on save, global and recollection files built in memory. describeFile
 * turns a file's bytes into a tree of Field nodes, which fieldJson prints, diffFields compares and
 * checkFile scans for problems. The save command wraps these with exit codes: 0 for clean, 1 for
 * problems or differences, and 2 for unreadable input or bad arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "app/save_inspect.h"
#include "persist/global_data.h"
#include "script/script_store.h"
#include "support/archive_builder.h"
#include "support/game_builder.h"
#include "support/save_builder.h"

namespace tavrin::app {
namespace {

using fixtures::sampleSave;
using fixtures::ScratchDir;

int save(std::vector<std::string> args) { return runSaveCommand(args); }

std::vector<uint8_t> bytesOf(const persist::SaveFile& file) { return persist::writeSaveFile(file); }

TEST(SaveCommand, ShowPrintsEveryFieldAndTheProblems) {
  // sampleSave goes through writeSaveFile first, so the inspector works on the serialized bytes
  // rather than on the struct.
  const Field root = describeFile(SaveKind::Save, bytesOf(sampleSave()));
  const std::string json = fieldJson(root);
  for (const char* expected : {"\"kind\": \"save\"", "\"size\": 95538", "\"description\": \"2000/01/01 00:00:05  Chapter\"",
                               "\"callDepth\": 2", "\"loadedScript\": \"text\"", "\"speaker\": \"Aoi\"", "\"word16\": false",
                               "\"reserved\": {}", "\"problems\": []"}) {
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(root.child("backlog")->children.size(), 2u);
  EXPECT_EQ(root.child("backlog")->children[1].text, "second");
  EXPECT_EQ(root.child("page")->child("chars")->children[1].text, "   A");
  EXPECT_EQ(root.child("workArea")->children.size(), 1024u);

  persist::SaveFile odd = sampleSave();
  // A name that does not decode still shows as replacement text and is listed as exactly one
  // problem, under the field's dotted path.
  odd.names.background = "\x82";  // a lone lead byte
  const Field shown = describeFile(SaveKind::Save, bytesOf(odd));
  EXPECT_EQ(shown.child("names")->child("background")->text, "\xEF\xBF\xBD");
  ASSERT_EQ(shown.child("problems")->children.size(), 1u);
  EXPECT_EQ(shown.child("problems")->children[0].text, "names.background: not Shift-JIS");
}

TEST(SaveCommand, ExitCodesForGoodDamagedAndUnreadableFiles) {
  ScratchDir dir;
  const std::string good = dir.write("save01.dat", bytesOf(sampleSave())).string();
  std::vector<uint8_t> truncated = bytesOf(sampleSave());
  truncated.resize(1000);
  const std::string bad = dir.write("save02.dat", truncated).string();
  EXPECT_EQ(save({"show", good}), 0);
  // A truncated file is still read and shown, but its size problem gives exit 1; only a missing
  // file gives 2.
  EXPECT_EQ(save({"show", bad}), 1);
  EXPECT_EQ(save({"check", good}), 0);
  EXPECT_EQ(save({"check", good, bad}), 1);
  EXPECT_EQ(checkFile(SaveKind::Save, truncated, nullptr).front(), "size: 1000, not 95538");
  EXPECT_EQ(save({"show", (dir.path() / "missing.dat").string()}), 2);
  EXPECT_EQ(save({"frobnicate"}), 2);
  // The kind comes from the file name alone, ignoring the directory and letter case.
  EXPECT_EQ(kindOfFile("some/dir/SAVE0.DAT"), SaveKind::Global);
  EXPECT_EQ(kindOfFile("kaiso.dat"), SaveKind::Recollection);
}

TEST(SaveCommand, DiffListsFieldsInOrderAndSetsByIndex) {
  persist::SaveFile a = sampleSave(), b = sampleSave();
  b.v[12] = 5;
  b.f[0] = 0;  // F3 off
  persist::setBit(b.f, 40);
  b.state.readPos = 130;
  b.names.background = "A03";
  const std::vector<Difference> differences = diffFields(describeFile(SaveKind::Save, bytesOf(a)),
                                                         describeFile(SaveKind::Save, bytesOf(b)));
  // Lines come in field order: flag bits removed, then added, then V, state and names, with each
  // number or string shown as old -> new.
  EXPECT_EQ(differenceLines(differences),
            (std::vector<std::string>{"F: -3", "F: +40", "V[12]: -7 -> 5", "state.readPos: 120 -> 130",
                                      "names.background: \"A02\" -> \"A03\""}));
  const std::string json = differencesJson(differences);
  EXPECT_NE(json.find("\"path\": \"F\""), std::string::npos);
  // Added flag bits appear in the JSON as an array of bit indexes under "added".
  EXPECT_NE(json.find("\"added\": [\n      40\n    ]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"a\": \"A02\""), std::string::npos);

  ScratchDir dir;
  const std::string first = dir.write("a.dat", bytesOf(a)).string();
  const std::string second = dir.write("b.dat", bytesOf(b)).string();
  const std::string global = dir.write("save0.dat", std::vector<uint8_t>(persist::kGlobalFileSize, 0)).string();
  EXPECT_EQ(save({"diff", first, first}), 0);
  EXPECT_EQ(save({"diff", first, second, "--json"}), 1);
  // A save compared with a global file is not a difference but an error, so the exit code is 2.
  EXPECT_EQ(save({"diff", first, global}), 2);
}

TEST(SaveCommand, CheckAgainstAGameNamesMissingScripts) {
  ScratchDir game;
  fixtures::writeScriptArchive(game.path(), "zr_data.qar", {{"main", "a\n"}, {"text", std::string(200, 'x') + "\n"}});
  ScratchDir dir;
  const std::string file = dir.write("save05.dat", bytesOf(sampleSave())).string();
  // Without --game nothing is known about scripts, so the same file passes the check.
  EXPECT_EQ(save({"check", file}), 0);
  const resources::ArchiveSet archives = resources::loadArchiveSet(game.path());
  const persist::ScriptSizeLookup scripts = [&](std::string_view name) { return script::storedScriptSize(archives, name); };
  // The sample's call stack refers to a script intro, which the archive built above lacks, since
  // it holds only main and text.
  EXPECT_EQ(checkFile(SaveKind::Save, bytesOf(sampleSave()), &scripts),
            (std::vector<std::string>{"names.callStack[1]: no script \"intro\" in the game"}));
  EXPECT_EQ(save({"check", file, "--game", game.path().string()}), 1);
}

TEST(SaveCommand, GlobalAndRecollectionFiles) {
  std::vector<uint8_t> global(persist::kGlobalFileSize, 0);
  // Bit 999 lives in byte 999/8 = 124 at bit 999%8 = 7, and E lists it as member 999.
  global[999 / 8] = 1 << (999 % 8);
  global[640 + 2] = 1;
  const Field g = describeFile(SaveKind::Global, global);
  EXPECT_EQ(g.child("E")->members, std::vector<int64_t>{999});
  // Setting bit 0 of byte 642 yields read mark 16, so read marks count bits from byte 640: (642 -
  // 640) * 8 + 0 = 16.
  EXPECT_EQ(g.child("readMarks")->members, std::vector<int64_t>{16});
  EXPECT_TRUE(g.child("problems")->children.empty());

  persist::RecollectionRecords records;
  records.records[0] = {5, 7, 0, 9};
  records.names[0] = "r";
  const Field r = describeFile(SaveKind::Recollection, persist::writeRecollectionFile(records));
  const Field* first = &r.child("records")->children[0];
  ASSERT_EQ(first->children.size(), 2u);  // the entries before the first 0
  EXPECT_EQ(first->children[1].number, 7);
  // The second record, never set, shows no entries.
  EXPECT_TRUE(r.child("records")->children[1].children.empty());
  EXPECT_EQ(r.child("recordNames")->children[0].text, "r");
}

}  // namespace
}  // namespace tavrin::app
