/*
 * Drives the archive command's create, list and extract verbs against scratch directories.
 * Archives are built either by the command itself or by fixtures::buildArchive with chosen entry
 * names. Each test checks the exit code (0 on success, 2 on any refusal) together with exactly
 * which files end up on disk and, where it matters, what reaches standard error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "app/commands.h"
#include "support/archive_builder.h"

namespace tavrin::app {
namespace {

using fixtures::bytesOf;
using fixtures::ScratchDir;
namespace fs = std::filesystem;

int qar(std::vector<std::string> args) { return runQarCommand(args); }

using fixtures::filesIn;
std::string contents(const fs::path& path) { return fixtures::fileText(path); }

TEST(QarCommand, CreateListExtractRoundTrip) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "in");
  // "ソ" is 83 5C in Shift-JIS: its trail byte is a backslash, yet the name is a plain file name.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"main", "script bytes"}, {"背景", "picture"}, {"ソ", "so"}};
  std::vector<std::string> create = {"create", "--layout", "S", (dir.path() / "zr_data.qar").string()};
  for (const auto& [name, text] : files) create.push_back(dir.write("in/" + name, bytesOf(text)).string());
  ASSERT_EQ(qar(create), 0);

  const std::string archive = (dir.path() / "zr_data.qar").string();
  EXPECT_EQ(qar({"list", archive}), 0);  // layout S chosen by the file name
  // Forcing layout G onto a layout S archive is rejected with exit 2.
  EXPECT_EQ(qar({"list", "--layout", "G", archive}), 2);
  ASSERT_EQ(qar({"extract", archive, "-o", (dir.path() / "all").string()}), 0);
  for (const auto& [name, text] : files) EXPECT_EQ(contents(dir.path() / "all" / name), text) << name;

  // The entry name given to extract matches without regard to letter case: MAIN pulls out main and
  // nothing else.
  ASSERT_EQ(qar({"extract", archive, "MAIN", "-o", (dir.path() / "one").string()}), 0);
  EXPECT_EQ(filesIn(dir.path() / "one"), std::set<std::string>{"main"});
  // One unknown name fails the whole extraction before any file is written, so even the known main
  // is absent.
  EXPECT_EQ(qar({"extract", archive, "main", "nothing", "-o", (dir.path() / "none").string()}), 2);
  EXPECT_FALSE(fs::exists(dir.path() / "none" / "main"));
}

TEST(QarCommand, CreateRefusesATooLongName) {
  ScratchDir dir;
  // The input's file name is sixteen bytes long; layout S rejects it, as does layout G limited by
  // --name-length 16, while layout G with its own default accepts it.
  const std::string input = dir.write("sixteen_bytes_xx", bytesOf("x")).string();
  EXPECT_EQ(qar({"create", "--layout", "S", (dir.path() / "out.qar").string(), input}), 2);
  EXPECT_EQ(qar({"create", "--layout", "G", "--name-length", "16", (dir.path() / "out.qar").string(), input}), 2);
  // The two refused runs left no archive behind, so the successful create after them starts from a
  // missing out.qar.
  EXPECT_FALSE(fs::exists(dir.path() / "out.qar"));
  EXPECT_EQ(qar({"create", "--layout", "G", (dir.path() / "out.qar").string(), input}), 0);
}

TEST(QarCommand, ExtractKeepsEveryFileInsideTheOutputDirectory) {
  ScratchDir dir;
  // Every name but safe would resolve outside the output directory or carries a backslash or a
  // drive prefix; extraction writes safe, refuses the rest and exits 2.
  const auto archive = dir.write("evil.qar", fixtures::buildArchive(resources::Layout::G,
                                                                    {{"../escaped", bytesOf("1")},
                                                                     {"/tmp/absolute", bytesOf("2")},
                                                                     {"sub\\name", bytesOf("3")},
                                                                     {"..", bytesOf("4")},
                                                                     {"c:drive", bytesOf("5")},
                                                                     {"safe", bytesOf("6")}},
                                                                    24));
  const fs::path out = dir.path() / "out";
  EXPECT_EQ(qar({"extract", archive.string(), "-o", out.string()}), 2);
  EXPECT_EQ(filesIn(out), std::set<std::string>{"safe"});
  // Nothing is written beside the archive either, so none of the refused names reached the parent
  // directory.
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"evil.qar", "out"}));
}

TEST(QarCommand, ExtractReplacesAPlantedLinkInsteadOfWritingThroughIt) {
  ScratchDir dir;
  const fs::path victim = dir.write("victim", bytesOf("precious"));
  const auto archive = dir.write("zr_gra.qar", fixtures::buildArchive(resources::Layout::G,
                                                                       {{"bg01", bytesOf("picture")},
                                                                        {"bad\nname", bytesOf("x")},
                                                                        {"esc\x1b[2J", bytesOf("y")}}));
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  // Before extraction, bg01 in the output directory is a symbolic link to victim; the entry must
  // replace the link itself and leave victim's text as it was.
  fs::create_symlink(victim, out / "bg01");
  testing::internal::CaptureStderr();
  EXPECT_EQ(qar({"extract", archive.string(), "-o", out.string()}), 2);  // the two control names are refused
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(contents(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(out / "bg01"));
  EXPECT_EQ(contents(out / "bg01"), "picture");
  EXPECT_EQ(filesIn(out), std::set<std::string>{"bg01"});
  // Refused names are quoted in the messages with their control bytes written as \x escapes in
  // upper-case hex, and no raw escape byte reaches standard error.
  EXPECT_NE(errors.find("'bad\\x0Aname'"), std::string::npos) << errors;
  EXPECT_NE(errors.find("'esc\\x1B[2J'"), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\x1b'), std::string::npos);
}

TEST(QarCommand, DirectoriesWhereFilesBelongAreOneClearError) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "folder");
  const std::string folder = (dir.path() / "folder").string();
  const std::string input = dir.write("a", bytesOf("x")).string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(qar({"create", "--layout", "G", (dir.path() / "o.qar").string(), folder}), 2);
  // Here the directory stands where the output archive goes, which fails when the command tries to
  // replace it as a file.
  EXPECT_EQ(qar({"create", "--layout", "G", folder, input}), 2);
  EXPECT_EQ(qar({"list", folder}), 2);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find(folder + ": is a directory"), std::string::npos) << errors;
  EXPECT_NE(errors.find(folder + ": cannot replace the file: Is a directory"), std::string::npos) << errors;
}

TEST(QarCommand, DamagedOrMissingArchiveIsAnError) {
  ScratchDir dir;
  auto image = fixtures::buildArchive(resources::Layout::G, {{"a", bytesOf("x")}});
  // Overwriting the archive's first four bytes with -3 makes list refuse it.
  fixtures::putInt32(image, 0, -3);
  const std::string damaged = dir.write("zr_gra.qar", image).string();
  EXPECT_EQ(qar({"list", damaged}), 2);
  EXPECT_EQ(qar({"list", (dir.path() / "missing.qar").string()}), 2);
  // An unknown layout name and an unknown verb are refused the same way as a damaged or missing
  // archive.
  EXPECT_EQ(qar({"list", "--layout", "X", damaged}), 2);
  EXPECT_EQ(qar({"frobnicate"}), 2);
}

}  // namespace
}  // namespace tavrin::app
