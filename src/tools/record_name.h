#pragma once
// The naming dialog "回想スロット" of the recollection screen: one edit box holding a record's name, OK and
// Cancel. OK keeps the first 36 bytes of the text (Shift-JIS, never half a character); Cancel puts back
// the text the box held when the dialog opened.
#include <string>
#include <string_view>

#include "tools/dialog.h"

namespace tavrin::tools {

inline constexpr size_t kRecordNameBytes = 36;

// The name as OK keeps it: `utf8` in Shift-JIS (characters without a Shift-JIS form dropped), cut to 36
// bytes at a character boundary.
std::string recordNameFromBox(std::string_view utf8);

class RecordNameDialog final : public Dialog {
 public:
  // `name` (Shift-JIS) is shown in the box and receives the result when the dialog closes.
  explicit RecordNameDialog(std::string& name);

  std::string_view name() const override { return "recordName"; }
  platform::DialogView view() const override;
  // "name TEXT" fills the box; "ok" and "cancel" close it.
  DialogOutcome input(std::string_view control, std::string_view value) override;
  DialogOutcome escape() override { return input("cancel", {}); }
  std::vector<DialogField> fields() const override;

 private:
  std::string& target_;
  std::string remembered_;  // UTF-8, the box's text on showing
  std::string box_;         // UTF-8
};

}  // namespace tavrin::tools
