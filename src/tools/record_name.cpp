/*
 * Turns the box's UTF-8 text into a Shift-JIS record name. OK writes recordNameFromBox's result
 * into the caller's string, while Cancel and escape leave that string alone and only reset the
 * box.
 */
#include "tools/record_name.h"

#include <algorithm>
#include <optional>

#include "base/encoding.h"

namespace tavrin::tools {
namespace {

using platform::DialogRect;

constexpr int kWidth = 373, kHeight = 103;

// Appends the Shift-JIS form of each UTF-8 character of `utf8` that has one.
std::string toShiftJisDroppingOthers(std::string_view utf8) {
  // The common case converts in one go; only when some character has no Shift-JIS form does it
  // fall back to converting character by character.
  if (std::optional<std::string> whole = text::utf8ToSjis(utf8)) return *whole;
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The sequence length comes from the lead byte. A stray continuation byte (0x80–0xBF) counts
    // as length 1, so it is tried and dropped alone, and the min keeps a sequence cut off at the
    // end from running past the text.
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, utf8.size() - i);
    if (std::optional<std::string> one = text::utf8ToSjis(utf8.substr(i, length))) out += *one;
    i += length;
  }
  return out;
}

}  // namespace

std::string recordNameFromBox(std::string_view utf8) {
  return text::truncateShiftJis(toShiftJisDroppingOthers(utf8), kRecordNameBytes);
}

// remembered_ is declared before box_, so it is already built when box_ copies it.
RecordNameDialog::RecordNameDialog(std::string& name)
    : target_(name), remembered_(text::sjisToUtf8(name)), box_(remembered_) {}

platform::DialogView RecordNameDialog::view() const {
  platform::DialogView v;
  v.name = name();
  v.caption = "回想スロット";
  v.width = kWidth;
  v.height = kHeight;
  v.controls = {
      staticText("回想スロットに名前を付けます（全角１８文字まで）", DialogRect{8, 8, 300, 16}),
      editBox("name", box_, DialogRect{8, 32, 353, 20}),
      button("ok", "OK", DialogRect{200, 64, 75, 25}),
      button("cancel", "Cancel", DialogRect{286, 64, 75, 25}),
  };
  return v;
}

DialogOutcome RecordNameDialog::input(std::string_view control, std::string_view value) {
  if (control == "name") {
    box_ = value;
    return DialogOutcome::Changed;
  }
  if (control == "ok") {
    target_ = recordNameFromBox(box_);
    return DialogOutcome::Closed;
  }
  if (control == "cancel") {
    box_ = remembered_;  // the name stays as it was
    return DialogOutcome::Closed;
  }
  return DialogOutcome::Ignored;
}

std::vector<DialogField> RecordNameDialog::fields() const { return {{"name", box_}}; }

}  // namespace tavrin::tools
