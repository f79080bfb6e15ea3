/*
 * The two boxes edit UTF-8 copies of string variables 0 and 1. input() only fills them, and the ok
 * control routes to confirm(), which alone converts back to Shift-JIS and writes the string
 * variables, the settings mirror and the settings store.
 */
#include "tools/name_entry.h"

#include "base/encoding.h"

namespace tavrin::tools {
namespace {

using platform::DialogRect;

constexpr int kWidth = 237, kHeight = 101;
constexpr int kFontPixels = 12;

}  // namespace

// Converting first and checking the bytes afterwards lets one test refuse both characters with no
// Shift-JIS form and half-width ones. Walking in steps of two, each even offset must hold a lead
// byte with a byte after it. Example: "山田" gives 4 bytes and passes, "ab" fails at offset 0, and a
// 5-byte result fails at offset 4 because no byte follows.
bool isValidName(std::string_view utf8) {
  const std::optional<std::string> sjis = text::utf8ToSjis(utf8);
  if (!sjis || sjis->size() < 2 || sjis->size() > 2 * kMaxNameCharacters) return false;
  for (size_t i = 0; i < sjis->size(); i += 2) {
    if (!text::isShiftJisLeadByte(static_cast<unsigned char>((*sjis)[i])) || i + 1 >= sjis->size()) return false;
  }
  return true;
}

// The boxes start from the current string variables, so reopening the dialog shows the names in
// use.
NameEntryDialog::NameEntryDialog(Strings& strings, persist::SettingsMirror& mirror, persist::SettingsStore& store)
    : strings_(strings), mirror_(mirror), store_(store),
      surname_(text::sjisToUtf8(strings[0])), given_(text::sjisToUtf8(strings[1])) {}

platform::DialogView NameEntryDialog::view() const {
  platform::DialogView v;
  v.name = name();
  v.caption = "名前の変更";
  v.width = kWidth;
  v.height = kHeight;
  v.fontPixels = kFontPixels;
  v.controls = {
      staticText("主人公の名前を入力してください。", DialogRect{8, 8, 176, 16}),
      staticText("姓名とも全角３文字以内でお願いします。", DialogRect{16, 24, 212, 16}),
      staticText("姓　　　　　　　名", DialogRect{8, 48, 80, 12}),
      editBox("surname", surname_, DialogRect{8, 64, 57, 20}),
      editBox("given", given_, DialogRect{80, 64, 65, 20}),
      button("ok", "ＯＫ", DialogRect{160, 56, 67, 33}),
  };
  return v;
}

DialogOutcome NameEntryDialog::input(std::string_view control, std::string_view value) {
  if (control == "surname") surname_ = value;
  else if (control == "given") given_ = value;
  else if (control == "ok") return confirm();
  else return DialogOutcome::Ignored;
  return DialogOutcome::Changed;
}

// A refused surname is put back and nothing changes; an accepted one is taken at once (string 0 and
// PlayerName in memory), even when the given name is then refused. Only two good names are written to
// the settings, and only they close the dialog.
DialogOutcome NameEntryDialog::confirm() {
  if (!isValidName(surname_)) {
    surname_ = text::sjisToUtf8(strings_[0]);
    return DialogOutcome::Changed;
  }
  // The dereference relies on isValidName having already converted this same text successfully.
  strings_[0] = *text::utf8ToSjis(surname_);
  mirror_.playerName = surname_;
  if (!isValidName(given_)) {
    given_ = text::sjisToUtf8(strings_[1]);
    return DialogOutcome::Changed;
  }
  strings_[1] = *text::utf8ToSjis(given_);
  mirror_.playerName2 = given_;
  store_.writeString(persist::kMainSection, "PlayerName", mirror_.playerName);
  store_.writeString(persist::kMainSection, "PlayerName2", mirror_.playerName2);
  return DialogOutcome::Closed;
}

std::vector<DialogField> NameEntryDialog::fields() const { return {{"surname", surname_}, {"given", given_}}; }

}  // namespace tavrin::tools
