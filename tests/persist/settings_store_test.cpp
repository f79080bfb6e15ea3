/*
 * Tests the INI-style settings store: reading ints and strings with fallbacks, names that match
 * regardless of ASCII case, writes that reach the file at once, escaping of arbitrary text, and
 * tolerant parsing. They also cover refusing paths it cannot safely load or replace (FIFOs,
 * oversized files, UTF-16 files) and load time that grows linearly with the keys. Each test works
 * in its own temporary directory, which the fixture clears before the test and removes after it.
 */
#include "persist/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin::persist {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory is named after the test, so tests never share files; remove_all first clears
    // anything left by an earlier run that was killed.
    dir_ = fs::temp_directory_path() / (std::string("tavrin-settings-") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file() const { return dir_ / "settings.ini"; }
  std::string fileText() const {
    std::ifstream in(file(), std::ios::binary);
    // Binary mode keeps CR and every other byte as written; a missing file gives an empty string
    // because the stream yields nothing.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

int countSectionLines(const std::string& text) {
  std::istringstream lines(text);
  int count = 0;
  // A line starting with '[' is a section header, so this count shows whether stored text broke
  // out into a header of its own.
  for (std::string line; std::getline(lines, line);) count += line.starts_with('[') ? 1 : 0;
  return count;
}

TEST_F(SettingsStoreTest, ReadIntFallsBackUnlessTheWholeValueIsAnInt32) {
  struct Case {
    const char* text;
    std::optional<int32_t> number;
  };
  // Spaces and tabs around the digits are trimmed and leading zeros are accepted, but a trailing
  // newline, hex, decimals, inner spaces, a double sign and anything outside int32 make readInt
  // return the fallback.
  const Case cases[] = {
      {"12", 12},         {"-1200", -1200},     {" 7 ", 7},           {"\t+5\t", 5},
      {"0007", 7},        {"2147483647", INT32_MAX},                  {"-2147483648", INT32_MIN},
      {"abc", {}},        {"", {}},             {"  ", {}},           {"99999999999", {}},
      {"2147483648", {}}, {"3x", {}},           {"+-5", {}},          {"-", {}},
      {"1 2", {}},        {"0x10", {}},         {"1.5", {}},          {"7\n", {}},
  };
  SettingsStore store(file());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.text + "\"");
    // Every case overwrites the same key, so one store serves the whole table.
    ASSERT_TRUE(store.writeString(kMainSection, "Vol3", c.text));
    // A case with no number expects the fallback back, e.g. "3x" gives -800.
    EXPECT_EQ(store.readInt(kMainSection, "Vol3", -800), c.number.value_or(-800));
  }
  EXPECT_EQ(store.readInt(kMainSection, "Missing", 19), 19);
  // Vol3 exists only in the main section, so a lookup in another section still falls back: names
  // are kept per section.
  EXPECT_EQ(store.readInt(kClearCountSection, "Vol3", 3), 3);
  EXPECT_EQ(store.readString(kMainSection, "CDDA_DRV", "NULL"), "NULL");
}

TEST_F(SettingsStoreTest, NamesAreCaseBlindAndKeepTheirFirstSpelling) {
  SettingsStore store(file());
  ASSERT_TRUE(store.writeInt(kMainSection, "FONTBold", 1));
  // The section and name differ from the first write only in case, so this updates that entry, and
  // serialize keeps the first spellings with the new value 0.
  ASSERT_TRUE(store.writeInt("software\\korvadelle\\zenfo", "FONTBOLD", 0));
  EXPECT_EQ(store.readInt("SOFTWARE\\KORVADELLE\\ZENFO", "fontbold", 9), 0);
  EXPECT_EQ(store.serialize(), "[Software\\Korvadelle\\ZENFO]\nFONTBold=0\n");

  // Only a–z fold: other bytes, such as those of accented letters, must match exactly.
  ASSERT_TRUE(store.writeString(kMainSection, "caf\xC3\xA9", "lower"));
  // These bytes differ from the stored name only in a non-ASCII letter's case, which is not
  // folded.
  EXPECT_FALSE(store.has(kMainSection, "CAF\xC3\x89"));
  EXPECT_TRUE(store.has(kMainSection, "CAF\xC3\xA9"));
}

TEST_F(SettingsStoreTest, WritesReachTheFileAtOnceAndReopenIdentically) {
  // None of these directories exist yet, so the first write must create them.
  const fs::path nested = dir_ / "new" / "dir" / "settings.ini";
  SettingsStore store(nested);
  ASSERT_TRUE(store.writeString(kMainSection, "FontName", "ＭＳ ゴシック"));
  ASSERT_TRUE(store.writeInt(kMainSection, "Vol3", -1200));
  ASSERT_TRUE(store.writeInt(kClearCountSection, "Clear", 2));

  SettingsStore reopened(nested);
  EXPECT_EQ(reopened.readString(kMainSection, "FontName", ""), "ＭＳ ゴシック");
  EXPECT_EQ(reopened.readInt(kMainSection, "Vol3", 0), -1200);
  EXPECT_EQ(reopened.readInt(kClearCountSection, "Clear", 0), 2);
  // Equal serializations show the file carries every section, name and value through a reload.
  EXPECT_EQ(reopened.serialize(), store.serialize());

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(nested.parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"settings.ini"});  // no temporary left behind
}

// Several values written together reach the file in one rewrite, and a write that leaves the text as
// it was does not rewrite the file.
TEST_F(SettingsStoreTest, ValuesWrittenTogetherReachTheFileOnce) {
  // A rewrite replaces the file with a new one, giving it a new inode, so an unchanged inode means
  // no rewrite happened; a failed stat gives 0.
  const auto inode = [this] {
    struct stat st{};
    return ::stat(file().c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  SettingsStore store(file());
  const std::vector<SettingsStore::NamedInt> values = {{"GV00", 7}, {"GV01", -3}, {"GV02", 0}};
  ASSERT_TRUE(store.writeInts(kMainSection, values));
  EXPECT_EQ(fileText(), "[Software\\Korvadelle\\ZENFO]\nGV00=7\nGV01=-3\nGV02=0\n");
  const auto written = inode();
  ASSERT_TRUE(store.writeInts(kMainSection, values));
  // "gv01" names the same entry as GV01 and the value is unchanged, so the text stays the same and
  // the file must not be rewritten.
  ASSERT_TRUE(store.writeInt(kMainSection, "gv01", -3));
  EXPECT_EQ(inode(), written) << "an unchanged store rewrote its file";
  ASSERT_TRUE(store.writeInt(kMainSection, "GV01", 4));
  // A fresh store reads the file, proving the changed value reached disk.
  EXPECT_EQ(SettingsStore(file()).readInt(kMainSection, "GV01", 0), 4);
}

TEST_F(SettingsStoreTest, KeyPathsStayReadableInTheFile) {
  SettingsStore store(file());
  ASSERT_TRUE(store.writeInt(kMainSection, "SMode", 1));
  EXPECT_EQ(fileText(), "[Software\\Korvadelle\\ZENFO]\nSMode=1\n");
}

TEST_F(SettingsStoreTest, HostileTextRoundTripsAsValueNameAndSection) {
  const std::string hostile[] = {
      "line one\nline two\r\n[x]\n",
      "[x]",
      "a=b",
      "\\",
      "C:\\new\\x41\\",
      "\\\\n\\s",
      "back\\\nslash\\ ",  // a backslash before text that is itself escaped
      "  lead and trail  ",
      "\ttab\t",
      "; not a comment",
      "#hash",
      "]",
      "",
      std::string("nul\0byte", 8),
      "\xEF\xBB\xBF" "bom",
      "\x82\xA0\xFF\x5C",  // Shift-JIS bytes, not UTF-8
  };
  for (const std::string& text : hostile) {
    SCOPED_TRACE(::testing::PrintToString(text));
    // Each text starts from no file, so earlier texts cannot affect the section count.
    fs::remove(file());
    SettingsStore store(file());
    ASSERT_TRUE(store.writeString(kMainSection, "Value", text));
    ASSERT_TRUE(store.writeString(kMainSection, text, "as name"));
    ASSERT_TRUE(store.writeString(text, "Name", "in section"));

    SettingsStore reopened(file());
    EXPECT_EQ(reopened.readString(kMainSection, "Value", "missing"), text);
    EXPECT_EQ(reopened.readString(kMainSection, text, "missing"), "as name");
    EXPECT_EQ(reopened.readString(text, "Name", "missing"), "in section");
    // Exactly the main section and the one named by the hostile text: no newline or bracket inside
    // a value or name produced an extra header.
    EXPECT_EQ(countSectionLines(fileText()), 2);
    EXPECT_EQ(reopened.serialize(), store.serialize());
  }
}

TEST_F(SettingsStoreTest, ParseToleratesCommentsJunkAndForeignBytes) {
  SettingsStore store(file());
  // The input holds a BOM, a key before any section, comments after leading spaces, CRLF endings,
  // a line without '=', an unclosed header whose keys are dropped, a second spelling of the main
  // section whose value wins, and a last line with no newline.
  store.parse(
      "\xEF\xBB\xBF" "orphan=before any section\n"
      "; comment\r\n"
      "  # another=comment\n"
      "\n"
      "[Software\\Korvadelle\\ZENFO]\r\n"
      "  FontName = \x82\x6C\x82\x72 \r\n"
      "no equals sign here\n"
      "GameDir=C:\\game\\\n"
      "Odd=\\q\\x4\\xZZ\n"
      "[broken section\n"
      "Lost=1\n"
      "[software\\KORVADELLE\\zenfo]\n"
      "fontname=second wins\n"
      "Wave=1");
  EXPECT_FALSE(store.has(kMainSection, "orphan"));
  EXPECT_FALSE(store.has(kMainSection, "Lost"));
  EXPECT_EQ(store.readString(kMainSection, "FontName", ""), "second wins");
  EXPECT_EQ(store.readString(kMainSection, "GameDir", ""), "C:\\game\\");
  EXPECT_EQ(store.readString(kMainSection, "Odd", ""), "\\q\\x4\\xZZ");  // unknown escapes stay literal
  EXPECT_EQ(store.readInt(kMainSection, "Wave", 0), 1);
  // On output, backslashes are doubled at the end of a value and before x, while \g and \q stay
  // single.
  EXPECT_EQ(store.serialize(),
            "[Software\\Korvadelle\\ZENFO]\nFontName=second wins\nGameDir=C:\\game\\\\\n"
            "Odd=\\q\\\\x4\\\\xZZ\nWave=1\n");

  // A second parse replaces everything; the section written "A" is found as "a".
  store.parse("[A]\nname=\x82\x6C\x82\x72\n");
  EXPECT_EQ(store.readString("a", "NAME", ""), "\x82\x6C\x82\x72");
  EXPECT_FALSE(store.has(kMainSection, "Wave"));  // parse replaces what was there
}

TEST_F(SettingsStoreTest, FailedWriteReturnsFalseAndKeepsTheValue) {
  std::ofstream(dir_ / "plain-file") << "not a directory";
  // A plain file stands where a directory is needed, so creating the settings file fails.
  SettingsStore store(dir_ / "plain-file" / "settings.ini");
  EXPECT_FALSE(store.writeInt(kMainSection, "BGM", 1));
  // The failed write still updates the value held in memory.
  EXPECT_EQ(store.readInt(kMainSection, "BGM", 0), 1);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeverOverwritten) {
  std::ofstream(file()).close();
  // The file is too large to load, so the store must refuse to write rather than replace contents
  // it never read.
  fs::resize_file(file(), 32u << 20);  // sparse, and too large to be a settings file
  SettingsStore store(file());
  EXPECT_FALSE(store.writeInt(kMainSection, "BGM", 1));
  EXPECT_EQ(store.readInt(kMainSection, "BGM", 0), 1);
  EXPECT_EQ(fs::file_size(file()), 32u << 20);
}

// A FIFO at the settings path would block start-up forever if opened for reading as a file.
TEST_F(SettingsStoreTest, AFifoIsRefusedAtOnceWithItsReasonAndNeverReplaced) {
  ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
  SettingsStore store(file());
  EXPECT_EQ(store.loadError(), file().string() + ": is a FIFO, not a regular file");
  EXPECT_FALSE(store.writeInt(kMainSection, "BGM", 1));
  EXPECT_TRUE(fs::is_fifo(file()));
  // A missing file is not an error: the load error is empty.
  EXPECT_EQ(SettingsStore(dir_ / "missing.ini").loadError(), "");
}

// Loading is linear in the number of keys: ten times the keys take about ten times as long (a search
// per key made it a hundred times). In an optimised build 100,000 keys load in a few tens of ms.
TEST_F(SettingsStoreTest, LoadingTimeGrowsLinearlyWithTheKeys) {
  // Builds one section with `keys` lines, writes it, and times only the constructor's load.
  auto timeToLoad = [&](int keys, std::string& text) {
    text = "[big]\n";
    for (int i = 0; i < keys; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    const auto start = std::chrono::steady_clock::now();
    SettingsStore store(file());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The upper-case section and lower-case key check that lookups fold case even at this size.
    EXPECT_EQ(store.readInt("BIG", "key" + std::to_string(keys - 1), -1), keys - 1);
    EXPECT_EQ(store.serialize(), text);
    return elapsed;
  };
  std::string text;
  const auto small = timeToLoad(10000, text);
  const auto large = timeToLoad(100000, text);
  // Ten times the keys may take up to thirty times as long, plus 100 ms for timer noise; a search
  // per key would come near a hundredfold.
  EXPECT_LT(large, 30 * small + std::chrono::milliseconds(100));
}

TEST_F(SettingsStoreTest, AUtf16FileIsReportedAndLeftUntouched) {
  // The length is given explicitly because the UTF-16 text contains NUL bytes.
  const std::string utf16("\xFF\xFE[\0a\0]\0\n\0", 10);
  std::ofstream(file(), std::ios::binary) << utf16;
  SettingsStore store(file());
  EXPECT_EQ(store.loadError(), file().string() + ": UTF-16 text; settings files are UTF-8");
  EXPECT_FALSE(store.writeInt(kMainSection, "BGM", 1));
  // The refused write leaves the file's bytes exactly as they were.
  EXPECT_EQ(fileText(), utf16);
}

}  // namespace
}  // namespace tavrin::persist
