#pragma once
// The name-entry dialog "名前の変更": the hero's surname and given name, at most three full-width
// characters each. The names live in string variables 0 and 1 (Shift-JIS) and in the settings
// "PlayerName" and "PlayerName2".
#include <array>
#include <string>
#include <string_view>

#include "persist/settings_mirror.h"
#include "persist/settings_store.h"
#include "script/variables.h"
#include "tools/dialog.h"

namespace tavrin::tools {

inline constexpr int kMaxNameCharacters = 3;

// A name is 1 to 3 double-byte Shift-JIS characters (2 to 6 bytes). `utf8` must convert to Shift-JIS;
// half-width characters (ASCII, half-width katakana) and characters without a Shift-JIS form are refused.
bool isValidName(std::string_view utf8);

class NameEntryDialog final : public Dialog {
 public:
  using Strings = std::array<std::string, script::kStringSlots>;
  // The boxes show string variables 0 and 1.
  NameEntryDialog(Strings& strings, persist::SettingsMirror& mirror, persist::SettingsStore& store);

  std::string_view name() const override { return "nameEntry"; }
  platform::DialogView view() const override;
  // "surname TEXT", "given TEXT" fill the boxes; "ok" checks them (see the .cpp).
  DialogOutcome input(std::string_view control, std::string_view value) override;
  std::vector<DialogField> fields() const override;

 private:
  DialogOutcome confirm();

  Strings& strings_;
  persist::SettingsMirror& mirror_;
  persist::SettingsStore& store_;
  std::string surname_, given_;  // the boxes, UTF-8
};

}  // namespace tavrin::tools
