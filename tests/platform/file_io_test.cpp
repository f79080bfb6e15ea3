// The file layer: atomic writes that a planted link cannot redirect, checked at every step, and reads
// that accept only regular files without blocking.
#include "platform/files/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>

#include "persist/atomic_file.h"
#include "persist/settings_store.h"
#include "support/archive_builder.h"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;
using fixtures::bytesOf;
using fixtures::ScratchDir;

using fixtures::filesIn;
std::string contents(const fs::path& path) { return fixtures::fileText(path); }

bool write(const fs::path& path, std::string_view text, std::string* error = nullptr, WriteOptions options = {}) {
  return writeFileAtomic(path, bytesOf(text), error, options);
}

TEST(FileIo, PlantedLinksNeverRedirectAWrite) {
  ScratchDir dir;
  const fs::path victim = dir.write("victim", bytesOf("precious"));
  const fs::path target = dir.path() / "out.json";
  // The old fixed temporary name, and the target itself, as links to the victim.
  fs::create_symlink(victim, dir.path() / "out.json.tmp");
  fs::create_symlink(victim, target);
  ASSERT_TRUE(write(target, "new"));
  EXPECT_EQ(contents(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(target));  // the link was replaced by the new file
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"victim", "out.json", "out.json.tmp"}));
}

// A file that already holds the bytes is left alone (the same file, not a new one renamed over it);
// any difference, a missing file, or a link that a write would replace, is written.
TEST(FileIo, AnUnchangedFileIsNotRewritten) {
  ScratchDir dir;
  const auto inode = [](const fs::path& p) {
    struct stat st{};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  const fs::path file = dir.path() / "global.dat";
  ASSERT_TRUE(persist::writeFileIfChanged(file, "abc"));  // missing: written
  EXPECT_EQ(contents(file), "abc");
  const ino_t first = inode(file);
  ASSERT_TRUE(persist::writeFileIfChanged(file, "abc"));
  EXPECT_EQ(inode(file), first) << "an unchanged file was rewritten";
  for (const std::string_view text : {"abd", "ab", "abcd"}) {
    ASSERT_TRUE(persist::writeFileIfChanged(file, text));
    EXPECT_EQ(contents(file), text);
  }
  EXPECT_NE(inode(file), first);
  // A link to a file with the same bytes is still replaced by a file of its own, unless written through.
  const fs::path victim = dir.write("victim", bytesOf("same"));
  const fs::path link = dir.path() / "linked";
  fs::create_symlink(victim, link);
  ASSERT_TRUE(persist::writeFileIfChanged(link, "same", nullptr, /*throughLink=*/true));
  EXPECT_TRUE(fs::is_symlink(link));
  ASSERT_TRUE(persist::writeFileIfChanged(link, "same"));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(contents(link), "same");
}

TEST(FileIo, ASettingsLinkIsWrittenThroughToItsTarget) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "dotfiles");
  const fs::path real = dir.write("dotfiles/settings.ini", bytesOf("[a]\nx=1\n"));
  const fs::path link = dir.path() / "settings.ini";
  fs::create_symlink(fs::path("dotfiles") / "settings.ini", link);  // relative, as dotfile managers make them
  persist::SettingsStore store(link);
  ASSERT_TRUE(store.writeInt("a", "x", 2));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(contents(real), "[a]\nx=2\n");
  EXPECT_EQ(filesIn(dir.path() / "dotfiles"), std::set<std::string>{"settings.ini"});
  // A dangling link (the target not made yet) is written through too.
  fs::create_symlink(dir.path() / "dotfiles" / "later.ini", dir.path() / "later.ini");
  ASSERT_TRUE(write(dir.path() / "later.ini", "x", nullptr, WriteOptions{true}));
  EXPECT_EQ(contents(dir.path() / "dotfiles" / "later.ini"), "x");
}

TEST(FileIo, TemporariesOfAKilledRunAreRemovedByTheNextWrite) {
  ScratchDir dir;
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);  // a process id that no longer runs
  const std::string stale = ".save.dat.tmp-" + std::to_string(child) + "-12345";
  const std::string live = ".save.dat.tmp-1-777";  // pid 1 runs: a writer still at work
  dir.write(stale, bytesOf("half"));
  dir.write(live, bytesOf("busy"));
  ASSERT_TRUE(write(dir.path() / "save.dat", "whole"));
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"save.dat", live}));
}

TEST(FileIo, EveryFailingStepLeavesTheOldFileAndNoTemporary) {
  struct Case {
    FileStep step;
    int error;
    const char* reason;
  };
  const Case cases[] = {
      {FileStep::CreateTemp, EROFS, "Read-only file system"}, {FileStep::Write, ENOSPC, "No space left on device"},
      {FileStep::Sync, EIO, "Input/output error"},            {FileStep::Close, EDQUOT, "Disk quota exceeded"},
      {FileStep::Rename, EACCES, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ScratchDir dir;
    const fs::path target = dir.write("settings.ini", bytesOf("old"));
    std::string error;
    {
      ScopedFileFault fault([&](FileStep step, const fs::path&) { return step == c.step ? c.error : 0; });
      EXPECT_FALSE(write(target, "new", &error));
    }
    EXPECT_EQ(error.rfind(target.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"settings.ini"});
  }
}

TEST(FileIo, PermissionsOfARewrittenFileAreKept) {
  ScratchDir dir;
  const fs::path target = dir.write("private.ini", bytesOf("old"));
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(write(target, "new"));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FileIo, ReadsTakeOnlyRegularFilesAndNeverBlock) {
  ScratchDir dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder");
  const fs::path big = dir.write("big", std::vector<uint8_t>(100, 1));
  struct Case {
    fs::path path;
    const char* reason;
  };
  const Case cases[] = {{fifo, "is a FIFO"},
                        {dir.path() / "folder", "is a directory"},
                        {"/dev/null", "is a device"},
                        {dir.path() / "none", "No such file or directory"},
                        {big, "is larger than 99 bytes"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(readRegularFile(c.path, 99, &error));
    EXPECT_EQ(error.rfind(c.path.string() + ": " + c.reason, 0), 0u) << error;
  }
  EXPECT_EQ(readRegularFile(big, 100)->size(), 100u);
  std::string error;
  EXPECT_FALSE(ReadOnlyFile::open(fifo, &error));
  EXPECT_NE(error.find("FIFO"), std::string::npos);
}

}  // namespace
}  // namespace tavrin::platform
