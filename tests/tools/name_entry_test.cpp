// The name-entry dialog's model: which names it takes, and what OK writes when.
#include "tools/name_entry.h"

#include <gtest/gtest.h>

#include "base/encoding.h"
#include "support/archive_builder.h"

namespace tavrin::tools {
namespace {

// A valid name's Shift-JIS form is one to three two-byte characters, so 2, 4 or 6 bytes. Any
// single-byte character is refused: ASCII, half-width katakana or a space. A lone lead byte, a
// fourth character, empty text or text with no Shift-JIS form is also refused.
TEST(name_entry, ANameIsOneToThreeDoubleByteShiftJisCharacters) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"朝", true},           {"朝霧", true},       {"あいう", true},     {"ＡＢＣ", true},
      {"あいうえ", false},    // four full-width characters (8 bytes)
      {"", false},            {"a", false},         {"あa", false},       {"aあ", false},
      {"ｱｲ", false},          // half-width katakana: single bytes 0xB1, 0xB2
      {"あｱ", false},         {"朝\x82", false},    // a lone lead byte (not even UTF-8)
      {"한", false},          // no Shift-JIS form
      {"あ い", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidName(c.name), c.valid) << c.name;
}

// strings holds the surname at index 0 and the given name at index 1, both in Shift-JIS. The
// dialog shows them as UTF-8.
class name_entry_dialog : public ::testing::Test {
 protected:
  name_entry_dialog() : store(dir.path() / "settings.ini") {
    strings[0] = *text::utf8ToSjis("高瀬");
    strings[1] = *text::utf8ToSjis("悠人");
  }
  // Returns "?" when no control has the id, so a missing box fails the comparison instead of
  // matching.
  std::string box(const NameEntryDialog& d, const char* id) const {
    for (const platform::DialogControl& c : d.view().controls) {
      if (c.id == id) return c.text;
    }
    return "?";
  }
  // Checks whether the key exists in the store's main section, whatever its value.
  bool written(const char* key) const { return store.has(persist::kMainSection, key); }

  fixtures::ScratchDir dir;
  persist::SettingsStore store;
  persist::SettingsMirror mirror;
  NameEntryDialog::Strings strings;
};

TEST_F(name_entry_dialog, ShowsTheNamesInUseWithTheCaptionsOfItsLayout) {
  NameEntryDialog d(strings, mirror, store);
  const platform::DialogView v = d.view();
  EXPECT_EQ(v.caption, "名前の変更");
  EXPECT_EQ(v.width, 237);
  EXPECT_EQ(v.height, 101);
  EXPECT_FALSE(v.closeButton);
  std::vector<std::string> captions;
  for (const platform::DialogControl& c : v.controls) captions.push_back(c.caption);
  // The controls in order are three labels, two edit boxes with no caption, then OK.
  EXPECT_EQ(captions, (std::vector<std::string>{"主人公の名前を入力してください。", "姓名とも全角３文字以内でお願いします。",
                                                "姓　　　　　　　名", "", "", "ＯＫ"}));
  EXPECT_EQ(box(d, "surname"), "高瀬");
  EXPECT_EQ(box(d, "given"), "悠人");
}

// OK checks the surname first. If it is refused, the surname box reverts to the stored name and
// the outcome is Changed, not Closed.
TEST_F(name_entry_dialog, ARefusedSurnameIsPutBackAndNothingChanges) {
  NameEntryDialog d(strings, mirror, store);
  d.input("surname", "ﾀｶｾ");
  d.input("given", "澪");
  EXPECT_EQ(d.input("ok", ""), DialogOutcome::Changed);
  EXPECT_EQ(box(d, "surname"), "高瀬");
  // Checking stops at the surname, so the given box keeps its typed text.
  EXPECT_EQ(box(d, "given"), "澪");  // not looked at yet
  EXPECT_EQ(text::sjisToUtf8(strings[1]), "悠人");
  EXPECT_FALSE(written("PlayerName"));
}

// A valid surname goes into strings[0] and the mirror at OK, even if the given name fails and its
// box reverts. The store is written only on the OK that passes both names. That OK closes the
// dialog and saves both keys.
TEST_F(name_entry_dialog, AGoodSurnameIsTakenAtOnceEvenWhenTheGivenNameIsRefused) {
  NameEntryDialog d(strings, mirror, store);
  d.input("surname", "朝霧");
  d.input("given", "みおちゃん");
  EXPECT_EQ(d.input("ok", ""), DialogOutcome::Changed);
  EXPECT_EQ(text::sjisToUtf8(strings[0]), "朝霧");
  EXPECT_EQ(mirror.playerName, "朝霧");
  EXPECT_EQ(box(d, "given"), "悠人");
  EXPECT_EQ(text::sjisToUtf8(strings[1]), "悠人");
  EXPECT_FALSE(written("PlayerName"));
  EXPECT_FALSE(written("PlayerName2"));

  d.input("given", "澪");
  EXPECT_EQ(d.input("ok", ""), DialogOutcome::Closed);
  EXPECT_EQ(text::sjisToUtf8(strings[1]), "澪");
  EXPECT_EQ(store.readString(persist::kMainSection, "PlayerName", ""), "朝霧");
  EXPECT_EQ(store.readString(persist::kMainSection, "PlayerName2", ""), "澪");
  EXPECT_EQ(mirror.playerName2, "澪");
}

TEST_F(name_entry_dialog, EscapeAndUnknownControlsDoNothing) {
  NameEntryDialog d(strings, mirror, store);
  EXPECT_EQ(d.escape(), DialogOutcome::Ignored);
  // There is no "cancel" control, and Escape does not close the dialog either.
  EXPECT_EQ(d.input("cancel", ""), DialogOutcome::Ignored);
  EXPECT_EQ(d.fields().size(), 2u);
}

}  // namespace
}  // namespace tavrin::tools
