/*
 * Builds small games in scratch directories (archives whose entries matter only by name, scripts
 * in their stored form, movie files), runs `lintGame` on them and compares every formatted finding
 * against an exact list. Most tests pass through `lintDir`, which loads every archive in the
 * directory and checks movies with the engine's decoder. Because `formatted` keeps the report's
 * order, each expected list also fixes the order of the findings. Several tests overwrite an
 * archive in the same directory and lint again, so the second expectation reflects the changed
 * game. The last tests drive the `tavrin lint` command's exit codes and feed random, malformed
 * scripts to the checker.
 */
#include "authoring/lint.h"

#include <gtest/gtest.h>

#include <random>

#include "app/commands.h"
#include "platform/movie.h"
#include "script/script_store.h"
#include "support/archive_builder.h"
#include "support/game_builder.h"

namespace tavrin::authoring {
namespace {

using fixtures::bytesOf;
using fixtures::FixtureEntry;
using fixtures::ScratchDir;
using resources::Layout;

// Archive entries whose content does not matter to the checks: only their names do.
void writeNamesArchive(const ScratchDir& dir, const std::string& file, const std::vector<std::string>& names) {
  // Each name gets the one-byte content "x". The 32 passed to `buildArchive` is kept as given.
  std::vector<FixtureEntry> entries;
  for (const std::string& name : names) entries.push_back({name, bytesOf("x")});
  dir.write(file, fixtures::buildArchive(Layout::G, entries, 32));
}

// A stored script made from raw decoded bytes, for the faults the script encoder refuses to write.
std::vector<uint8_t> storedRaw(std::string plain) {
  // The stored form is each byte negated, as the codec test shows ('*' 0x2A becomes 0xD6). Bytes
  // bypass the encoder here, so NULs (which stay 0 and end a stored line) and bytes that are not
  // Shift-JIS reach the archive as they are.
  std::vector<uint8_t> bytes(plain.begin(), plain.end());
  script::negateBytes(bytes);
  return bytes;
}

std::vector<std::string> formatted(const LintReport& report) {
  // One string per finding, in report order, so a mismatch shows the whole list in the failure
  // message.
  std::vector<std::string> lines;
  for (const LintFinding& finding : report.findings) lines.push_back(formatFinding(finding));
  return lines;
}

// Movies are checked in the game's directory with the engine's decoder, as `tavrin lint` does.
MovieFiles movieFiles(const std::filesystem::path& dir) {
  // A movie counts as playable when `openMovieFile` returns non-null for it. The path is taken
  // relative to the game directory, so a name that does not resolve to a file there fails.
  return {dir, [](const std::filesystem::path& file) { return platform::openMovieFile({file.string(), 80, 60, 22050}) != nullptr; }};
}

LintReport lintDir(const ScratchDir& dir) { return lintGame(resources::loadArchiveSet(dir.path()), movieFiles(dir.path())); }

const char* const kBrokenMain =
    "; every line below line 2 has one fault\n"
    ":start\n"
    "*go nowhere\n"
    "*chain other:done\n"
    ":done\n"
    "*go done\n"
    "*call missing\n"
    "*chain other:onlyold\n"
    "*if (V001=1) *go gone\n"
    "*if (V001=1 start\n"
    "*if (V001=1) nolabel\n"
    "*goto start\n"
    "*go\n"
    "*gra A99,5\n"
    "*gra B02 L\n"
    "*grb X01\n"
    "*gra A背景\n"
    "*voice v500\n"
    "*se nose\n"
    "*music 7\n"
    "*animq nope,0,0,1\n"
    "*chain big\n"
    ":start\n"
    "{:sw(V001=1)\n"
    "}:zz\n"
    "}\n"
    "*select\n"
    "{A\n"
    "{B\n"
    "*roll nocredits\n"
    "*movie ../op.mpg\n"
    "*movie none.mpg\n"
    "*movie fake.mpg\n";

// A game with one fault of each kind, where a label, a mask, a voice and a script exist only in the
// wrong place.
void writeBrokenGame(const ScratchDir& dir) {
  // This copy of "other" holds both labels. The copy in zr_data2.qar holds only ":done", and the
  // expected "label 'onlyold' not found in script 'other'" shows that checks follow the zr_data2
  // copy.
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                               {{"main", kBrokenMain},
                                {"other", ":onlyold\n:done\n"},
                                {"map", ":area\n2\n}\n{\n"}});  // a data script: its lines are not run
  // One byte over `kScriptBufferSize`, so the expected finding reads 262145 against 262144. Only
  // this one finding is expected for "big", so none of its lines are judged.
  std::string tooBig(script::kScriptBufferSize + 1, 'x');
  tooBig[100] = '\0';
  dir.write("zr_data2.qar", fixtures::buildArchive(Layout::S, {{"other", storedRaw(":done")},
                                                               {"raw", storedRaw(std::string("ok\0\x81\x20\0", 6) + std::string(2100, 'a'))},
                                                               {"big", storedRaw(tooBig)}}));
  writeNamesArchive(dir, "zr_gra.qar", {"A01", "B02", "sys_qbtn"});
  // The voice sits in zr_wav5.qar, which the expected message says is never searched for sounds.
  writeNamesArchive(dir, "zr_wav5.qar", {"v500"});
  dir.write("fake.mpg", bytesOf("not a movie"));
  // Only M01 exists, so "*music 7" looks for M07 and fails.
  writeNamesArchive(dir, "zr_bgm.qar", {"M01"});
  // The header declares one entry, but the file ends after 8 bytes. The finding reports the 48
  // bytes that the table needs.
  std::vector<uint8_t> damaged = bytesOf(std::string_view("\x01\0\0\0\x20\0\0\0", 8));  // one entry, but no table
  dir.write("zr_anim2.qar", damaged);
}

TEST(Lint, BrokenGameYieldsOneFindingPerFault) {
  ScratchDir dir;
  writeBrokenGame(dir);
  // Archive faults come first, then scripts in name order (big, main, raw), each in line order.
  const std::vector<std::string> expected = {
      "zr_anim2.qar: the archive is damaged: table of 1 entries needs 48 bytes but the file has 8",
      "big: the script does not load: it is 262145 bytes; at most 262144 fit",
      "main:3: label 'nowhere' not found",
      "main:6: label 'done' is first matched by the end of line 4, so the jump lands after that line",
      "main:7: script 'missing' not found",
      "main:8: label 'onlyold' not found in script 'other'",
      "main:9: label 'gone' not found",
      "main:10: no ')' closes the condition, so it is never true",
      "main:11: label 'nolabel' not found",
      "main:12: unknown command 'goto'",
      "main:13: unknown command 'go' (it needs a blank and its argument)",
      "main:14: picture 'A99' not found",
      "main:15: mask 'M02' of picture 'B02' not found",
      "main:16: picture 'X01' is no background (A…), character (B…) or colour (S…): nothing is shown",
      "main:17: picture 'A背景' not found",
      "main:18: voice 'v500' not found (zr_wav5.qar holds it, but sounds are never looked up there)",
      "main:19: sound 'nose' not found",
      "main:20: music 7 not found (no M07 in zr_bgm.qar)",
      "main:21: animation 'nope' not found",
      "main:22: script 'big' does not load: it is 262145 bytes; at most 262144 fit",
      "main:23: label 'start' is defined again; jumps go to line 2",
      "main:24: '{:sw' has no '}:sw' after it: reading skips to the end of the script",
      "main:25: '}:zz' closes no '{:zz'",
      "main:26: '}' closes no '{'",
      "main:28: '{' has no '}' line after it: reading skips to the end of the script",
      "main:30: roll file 'nocredits' is not a script of the game",
      "main:31: movie '../op.mpg' is not a plain file name: it is never played",
      "main:32: movie 'none.mpg' not found in the game directory",
      "main:33: movie 'fake.mpg' does not open as a movie",
      "raw:2: bytes that are not Shift-JIS",
      "raw:3: the line is 2100 bytes; only the first 2047 are read",
      "raw:3: the page needs more than the 4 rows the window shows: row 5 is drawn outside it",
  };
  EXPECT_EQ(formatted(lintDir(dir)), expected);
}

TEST(Lint, ObjectPicturesAndTheDataScriptsOfTheScrollingScreens) {
  ScratchDir dir;
  writeNamesArchive(dir, "zr_gra.qar", {"PLANE"});
  // "*obj_load 0,PLANE" finds its picture and "*obj_load 1,NOPE" does not. "*sroll" and "*special
  // 5" need the data scripts 'sroll' and 'endroll'. "*special 2,..." needs nothing.
  const std::string main = "*obj_load 0,PLANE\n*obj_load 1,NOPE\n*obj_set 0,1,2\n*sroll\n*special 5\n*special 2,1,2,3\n";
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", main}});
  EXPECT_EQ(formatted(lintDir(dir)),
            (std::vector<std::string>{"main:2: picture 'NOPE' not found",
                                      "main:4: the scrolling text screen reads the script 'sroll', which the game lacks",
                                      "main:5: the credits roll reads the script 'endroll', which the game lacks"}));
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                               {{"main", main}, {"sroll", "line\n}\n"}, {"endroll", "20\nPLANE,3\nE09,7\n*\nname\n*\n"}});
  EXPECT_EQ(formatted(lintDir(dir)), (std::vector<std::string>{"endroll:3: credits picture 'E09' not found",
                                                               "main:2: picture 'NOPE' not found"}));
}

// The town map needs its day table (18 days), the five places' scripts and its pictures; the selection
// tree its data script, the buttons' picture and every leaf's script.
TEST(Lint, TheTownMapAndTheSelectionTreeNeedTheirScriptsAndPictures) {
  ScratchDir dir;
  writeNamesArchive(dir, "zr_gra.qar",
                    {"sys_map", "sys_mapparts", "sys_hkds", "A5000", "sys_mtrx_light", "sys_mtrx", "sys_mtrx_m",
                     "sys_mtrx_face", "sys_mtrx_ret", "sys_qbtn"});
  std::string days;
  // 17 day lines, one short of the 18 the map needs.
  for (int d = 0; d < 17; ++d) days += "1,2,3,4,5\n";
  // Four of the five place scripts. The missing "S_DORI" is the expected finding.
  const std::vector<fixtures::ScriptSource> places{
      {"I_MON", "a\n"}, {"I_SAKA", "a\n"}, {"O_SAKA", "a\n"}, {"A_TUJI", "a\n"}};
  // Entry A has an empty script field and is not reported. B's "leaf" exists. C's "gone" does not.
  std::vector<fixtures::ScriptSource> scripts{{"main", "*idomap2\n*seltree 0\n"}, {"mapctrl", days},
                                              {"seltree", "A,1,\n B,2,leaf\n C,3,gone\nEND\nALLEND\n"}, {"leaf", "x\n"}};
  scripts.insert(scripts.end(), places.begin(), places.end());
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", scripts);
  EXPECT_EQ(formatted(lintDir(dir)),
            (std::vector<std::string>{"main:1: the town map's day table 'mapctrl' has 17 day lines; the map needs 18",
                                      "main:1: the town map's place script 'S_DORI' not found",
                                      "main:2: picture 'sys_st' not found",
                                      "seltree: tree 0, entry 'C': script 'gone' not found"}));
  // These writes replace both archives. The pictures now hold only "sys_st", so all nine map
  // pictures go missing. The scripts now hold only "main", which uses "*idomap" and tree 1.
  writeNamesArchive(dir, "zr_gra.qar", {"sys_st"});
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "*idomap\n*seltree 1\n"}});
  const std::vector<std::string> lines = formatted(lintDir(dir));
  ASSERT_EQ(lines.size(), 16u);  // the day table, five places, nine pictures, the trees
  EXPECT_EQ(lines[0], "main:1: the town map reads the script 'mapctrl', which the game lacks");
  EXPECT_EQ(lines[15], "main:2: the selection tree reads the script 'seltree', which the game lacks");
}

TEST(viewer_lint, PagesNeedTheirPicturesCgsAndScenes) {
  ScratchDir dir;
  writeNamesArchive(dir, "zr_gra.qar", {"g", "gl", "gt", "plate", "sys_vwnum", "CG1", "sys_qbtn"});
  // VIEW_1 (TYPE 0) lists gallery CGs "CG1,CG2", and only CG1 exists. VIEW_2 (TYPE 1) names
  // pictures and scene targets: "scene:there" resolves, "scene:gone" lacks its label, and
  // "nowhere" is no script.
  const std::string view =
      ":VIEW_1\n{\nTYPE:0\nPLATE:plate\nSET:1\n}\n{\nGRA:g,gl,gt\n1:CG1,CG2\n}\n"
      ":VIEW_2\n{\nTYPE:1\nSET:1\n}\n{\nGRA:g,gl,missing\n1:5,scene:there\n2:6,scene:gone\n3:7,nowhere\n}\n";
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                               {{"main", "*viewer VIEW_1\n*viewer VIEW_2\n*viewer VIEW_9\n"},
                                {"view", view},
                                {"scene", ":there\nx\n"}});
  // Every finding is reported at the `*viewer` line in main that opens the page, not at a line of
  // 'view'.
  EXPECT_EQ(formatted(lintDir(dir)),
            (std::vector<std::string>{"main:1: the gallery's CG 'CG2' not found",
                                      "main:2: picture 'missing' not found",
                                      "main:2: label 'gone' not found in script 'scene'",
                                      "main:2: script 'nowhere' not found",
                                      "main:3: the viewer's page 'VIEW_9' is not in 'view'"}));
  // Without a 'view' script, no page can be checked, and the single finding names the missing
  // script.
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "*viewer VIEW_1\n"}});
  EXPECT_EQ(formatted(lintDir(dir)),
            std::vector<std::string>{"main:1: the viewer reads the script 'view', which the game lacks"});
}

TEST(recollection_lint, KaisouNeedsItsPicturesAndEverySceneItsReplayScript) {
  ScratchDir dir;
  writeNamesArchive(dir, "zr_gra.qar", {"ss_kaiso", "ss_tab", "sys_qbtn"});
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                               {{"main", "*kaisou\n"},
                                {"sys_flashbak", ":MORNING\n*head\n\nseen,s01\nmissing,s02\n:END\nafter,s03\n"},
                                {"k_s01", "x\n"}});
  EXPECT_EQ(formatted(lintDir(dir)),
            (std::vector<std::string>{"main:1: picture 'ss_btn' not found",
                                      "sys_flashbak:5: the scene 'missing' replays from the script 'k_s02', which the "
                                      "game lacks"}));
  // With ss_btn added but 'sys_flashbak' gone, only the missing data script is reported.
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "*kaisou\n"}});
  writeNamesArchive(dir, "zr_gra.qar", {"ss_kaiso", "ss_tab", "ss_btn", "sys_qbtn"});
  EXPECT_EQ(formatted(lintDir(dir)),
            std::vector<std::string>{"main:1: the recollection screen reads the script 'sys_flashbak', which the game lacks"});
}

// Names here differ in case from what they match, and none is reported: "*GO Start" reaches
// ":start", "b01" finds B01 (and its mask M01), "seloop" finds SELOOP, "Credits" finds 'credits'
// and "OP.MPG" finds op.mpg. "*call $1:anywhere" has a variable target and is not resolved.
// "*music 0" finds no M00 yet is accepted.
const char* const kCleanMain =
    "; uses every checked form correctly\n"
    ":start\n"
    "*GO Start\n"
    "@go 始まり\n"
    ":始まり\n"
    "*gra A01,5\n"
    "*gra b01 L\n"
    "*grb S00g\n"
    "*gra Ajpg\n"
    "*clrb 5L\n"
    "*voice v001\n"
    "*se SE01\n"
    "*seloop seloop\n"
    "*music 1\n"
    "*music 0\n"
    "*anim op,0,0,1\n"
    "*animq op2,0,0,1\n"
    "*partsload A01,Ajpg\n"
    "*direct A01,500,0,0\n"
    "*call sub\n"
    "*call sub:part\n"
    "*call $1:anywhere\n"
    "*if (V001=1) *go start\n"
    "*if (V001=1) !V002=5\n"
    "*if (V001=1)   start\n"
    "!V888=1\n"
    "*gra Bs01a\n"
    "*cjmp V003\n"
    "{\n"
    "A\n"
    "{\n"
    "B\n"
    "}\n"
    "*select\n"
    "{(F001=1)はい\n"
    "*go start\n"
    "{$1\n"
    "}\n"
    "*switch sw\n"
    "{:sw(V001=1)\n"
    "x\n"
    "{:sw\n"
    "y\n"
    "}:sw\n"
    "*exitgame\n"
    "*endgame\n"
    "*chain sub:part\n"
    "*roll Credits\n"
    "*movie OP.MPG\n";

TEST(Lint, CleanGameYieldsNothing) {
  ScratchDir dir;
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                               {{"main", kCleanMain},
                                {"sub", "; called\n:part\n*end\n"},
                                // a roll file: read as data, so its commands are no script commands
                                {"credits", "*MUSIC 1\n*WIN 0,0,800,600\nスタッフ\n*PUT 1\n*WAIT 30\n*ERA 1\n"}});
  // Each archive holds exactly the entries kCleanMain names, so an extra lookup in the wrong
  // archive would surface as a finding.
  writeNamesArchive(dir, "zr_gra.qar", {"A01", "B01", "M01", "B00a", "M00a", "sys_qbtn"});
  writeNamesArchive(dir, "zr_gjp.qar", {"Ajpg"});
  writeNamesArchive(dir, "zr_wav1.qar", {"v001"});
  writeNamesArchive(dir, "zr_se0.qar", {"SE01"});
  writeNamesArchive(dir, "zr_se2.qar", {"SELOOP"});
  writeNamesArchive(dir, "zr_bgm.qar", {"M01"});
  writeNamesArchive(dir, "zr_anim.qar", {"op"});
  writeNamesArchive(dir, "zr_anim2.qar", {"op2"});
  // A real movie from the demo game, so the decoder check in `movieFiles` succeeds for "*movie
  // OP.MPG".
  std::filesystem::copy_file(std::filesystem::path(TAVRIN_DEMO_DIR) / "opening.mpg", dir.path() / "op.mpg");
  EXPECT_EQ(formatted(lintDir(dir)), std::vector<std::string>{});
}

// Rows are placed as the engine places them: a name row, wrapping at the window's width, blank lines;
// pages end at wait lines and page marks; a page reached from a label or a case is not judged.
TEST(Lint, APageNeedingMoreRowsThanTheWindowShowsIsFound) {
  ScratchDir dir;
  writeNamesArchive(dir, "zr_gra.qar", {"sys_qbtn"});
  const std::string wide(30, 'x');  // two rows with the indent: 30 + 30 columns wrap at 52
  fixtures::writeScriptArchive(
      dir.path(), "zr_data.qar",
      {{"main", ">名\n一\n二\n三\n\\\n"                  // 4 rows: fits
                ">名\n一\n二\n三\n四\n\\\n"             // line 10: a fifth row
                "一" + wide + wide + "\n\n二\n\\\n"        // wrapped, a blank line, line 14 on row 5
                "一\n二▼三\n四\n五\n\\\n"                // ▼ starts a new page
                "一\n:back\n二\n三\n四\n\\\n"           // from a label: not judged
                "*mode 1\n一\n二\n三\n四\n五\n\\\n"}});  // novel mode shows 16 rows
  EXPECT_EQ(formatted(lintDir(dir)),
            (std::vector<std::string>{
                "main:10: the page needs more than the 4 rows the window shows: row 5 is drawn outside it",
                "main:14: the page needs more than the 4 rows the window shows: row 5 is drawn outside it"}));
}

// "[delay 0]" and "[wait 3]" pass. Only out-of-range colours, non-numeric ticks and negative ticks
// are reported.
TEST(Lint, MarkupArgumentsAndSelectsThatCanShowNothingAreFound) {
  ScratchDir dir;
  writeNamesArchive(dir, "zr_gra.qar", {"sys_qbtn"});
  const std::string longCase(64, 'x');
  // In the first select, the cases are empty, 64 bytes (over 63) and "(1=2)", so the finding lands
  // on its "*select" line. The second select has "(V001=1)", which can be true, so it gives
  // nothing.
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                               {{"main", "色[col 9]と[col 7]待ち[wait x][wait 3][delay -1][delay 0]\n"
                                         "*select\n{\n{" + longCase + "\n{(1=2)ない\n}\n"
                                         "*select\n{(V001=1)ある\n{(1=2)ない\n}\n"}});
  EXPECT_EQ(formatted(lintDir(dir)),
            (std::vector<std::string>{
                "main:1: mark-up '[col 9]' needs a colour 0-7",
                "main:1: mark-up '[wait x]' needs a number of ticks",
                "main:1: mark-up '[delay -1]' needs a number of ticks",
                "main:2: no case of this select can show (each is empty, over 63 bytes or has a condition that is "
                "never true): nothing can be chosen"}));
}

// The slot screen's four pages where save, load or naviload opens it; the quick buttons' picture once
// for a game that shows messages.
TEST(Lint, TheSlotScreenPagesAndTheQuickButtonsPictureAreRequired) {
  ScratchDir dir;
  writeNamesArchive(dir, "zr_gra.qar", {"sl_load", "sl_save"});
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", ";\n*save\n*naviload 2\nこんにちは\n\\\nまた\n"}});
  EXPECT_EQ(formatted(lintDir(dir)),
            (std::vector<std::string>{
                "main:2: the slot screen's picture 'sl_edit' not found",
                "main:2: the slot screen's picture 'sl_parts' not found",
                "main:3: the slot screen's picture 'sl_edit' not found",
                "main:3: the slot screen's picture 'sl_parts' not found",
                "main:4: the text window shows messages, but the quick buttons' picture 'sys_qbtn' is in no graphic archive"}));
  writeNamesArchive(dir, "zr_gra.qar", {"sl_load", "sl_save", "sl_edit", "sl_parts", "sys_qbtn"});
  EXPECT_EQ(formatted(lintDir(dir)), std::vector<std::string>{});
}

// Assignments and conditions are read by the engine's own expression reader; the finding points at
// the character where the reading goes astray.
TEST(Lint, MalformedAssignmentsAndConditionsAreFoundWithTheirColumn) {
  ScratchDir dir;
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar",
                               {{"main", "!V001=V001+\n*calc V002=3,4\n*if (F010) *go a\n*if (V001=1) !V003=2V004\n"
                                         "*select\n{(V001=)x\n}\n*switch 分岐\n{:分岐(V001=)\n}:分岐\n"
                                         "!V001=V001+1;F010=1\n*if (V001>=3&F010=1) *go a\n:a\n"}});
  EXPECT_EQ(formatted(lintDir(dir)),
            (std::vector<std::string>{
                "main:1:11: nothing follows '+': the engine reads 0 there",
                "main:2:13: the value ends at ',': the rest up to ';' is not read",
                "main:3:6: this part compares nothing ('=', '!', '<', '>'): it does not count",
                "main:4:21: no operator before 'V004': the value before it is dropped",
                "main:6:8: no value: the engine reads 0",
                "main:9:11: no value: the engine reads 0"}));
}

TEST(Lint, DemoGameIsClean) {
  resources::ArchiveSet archives = resources::loadArchiveSet(TAVRIN_DEMO_DIR);
  // The demo's data archive must load before "no findings" means anything.
  ASSERT_EQ(archives.data.status, resources::ArchiveStatus::Ok);
  EXPECT_EQ(formatted(lintGame(archives, movieFiles(TAVRIN_DEMO_DIR))), std::vector<std::string>{});
}

TEST(LintCommand, ExitCodesAndOutput) {
  ScratchDir dir;
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "*go there\n:here\n"}});
  testing::internal::CaptureStdout();
  // Exit code 1 when findings exist, with each printed as its formatted line plus a newline.
  EXPECT_EQ(app::runLintCommand(std::vector<std::string>{dir.path().string()}), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "main:1: label 'there' not found\n");

  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", "*go here\n:here\n"}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(app::runLintCommand(std::vector<std::string>{dir.path().string()}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // A game without "main" is a finding (exit 1), even though "menu" itself is clean.
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"menu", "*go here\n:here\n"}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(app::runLintCommand(std::vector<std::string>{dir.path().string()}), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "main: the script is missing; the game starts with it\n");

  ScratchDir empty;
  // Exit code 2 both for a directory without the game's archives and for no argument at all.
  EXPECT_EQ(app::runLintCommand(std::vector<std::string>{empty.path().string()}), 2);
  EXPECT_EQ(app::runLintCommand(std::vector<std::string>{}), 2);
}

// Scripts stitched from fragments that stress the line arithmetic: markers without names, blocks and
// labels cut short, then-parts and targets at the end of the buffer, the last line without its NUL.
TEST(Lint, SurvivesHostileScripts) {
  // No fragment holds '\n', so stored lines split only at NUL fragments. Listing the NUL three
  // times makes those splits more likely. The 2100 '(' exceed the 2047-byte line limit.
  const std::vector<std::string> fragments = {
      "*", "@", ":", "{", "}", "{:", "}:", "{:a(", "}:a", "*if (", "*if ()", "*if (1) ", "*if (1) *", "*if (1) @go ",
      "*chain ", "*chain :", "*call $", "*call s1:", "*go ", "*gra ", "*gra ,", "*gra B", "*grb b]", "*animq",
      "*anim ,", "*music -5", "*voice", "*se ", "*partsload ,", "*direct ,", "s1", "s2:x", "\x81", "\xFF", " ", "(",
      ")", "V888", std::string(2100, '('), std::string("\0", 1), std::string("\0", 1), std::string("\0", 1)};
  // The fixed seed makes every round reproducible.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<FixtureEntry> scripts;
    for (int s = 0; s < 4; ++s) {
      std::string plain;
      // At most 59 pieces, so at most 59 NULs and at most 60 lines per script. The bound of 2 + 60
      // stays above that, and 0 is admitted for findings that name no line.
      const int pieces = static_cast<int>(random() % 60);
      for (int k = 0; k < pieces; ++k) plain += fragments[random() % fragments.size()];
      scripts.push_back({"s" + std::to_string(s), storedRaw(plain)});
    }
    ScratchDir dir;
    dir.write("zr_data.qar", fixtures::buildArchive(Layout::S, scripts));
    for (const LintFinding& finding : lintDir(dir).findings) {
      EXPECT_GE(finding.line, 0);
      EXPECT_LE(finding.line, 2 + 60);
    }
  }
}

}  // namespace
}  // namespace tavrin::authoring
