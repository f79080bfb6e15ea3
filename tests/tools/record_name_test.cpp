// The recollection's naming dialog: OK keeps at most 36 bytes of whole characters, Cancel keeps the name.
#include <gtest/gtest.h>

#include "base/encoding.h"
#include "tools/record_name.h"

namespace tavrin::tools {
namespace {

TEST(recollection_record_name, OkCutsAt36BytesOnACharacterBoundary) {
  struct Case {
    const char* box;
    const char* kept;  // UTF-8
  } cases[] = {
      {"夏の思い出", "夏の思い出"},
      {"あいうえおかきくけこさしすせそたちつてと", "あいうえおかきくけこさしすせそたちつ"},  // 18 of 20
      {"abcdefghijklmnopqrstuvwxyz0123456789XYZ", "abcdefghijklmnopqrstuvwxyz0123456789"},
      {"a" "あいうえおかきくけこさしすせそたちつ", "aあいうえおかきくけこさしすせそたち"},  // 35 bytes: no half character
      {"😀名前", "名前"},  // no Shift-JIS form: dropped
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string name = "old";
    RecordNameDialog dialog(name);
    EXPECT_EQ(dialog.input("name", c.box), DialogOutcome::Changed);
    EXPECT_EQ(dialog.input("ok", ""), DialogOutcome::Closed);
    EXPECT_EQ(text::sjisToUtf8(name), c.kept) << c.box;
    EXPECT_LE(name.size(), kRecordNameBytes);
  }
}

TEST(recollection_record_name, CancelPutsTheRememberedTextBack) {
  std::string name = *text::utf8ToSjis("記録の名前");
  RecordNameDialog dialog(name);
  EXPECT_EQ(std::get<std::string>(dialog.fields()[0].value), "記録の名前");
  dialog.input("name", "別の名前");
  EXPECT_EQ(dialog.escape(), DialogOutcome::Closed);
  EXPECT_EQ(text::sjisToUtf8(name), "記録の名前");
  EXPECT_EQ(std::get<std::string>(dialog.fields()[0].value), "記録の名前");
  EXPECT_EQ(dialog.input("unknown", ""), DialogOutcome::Ignored);
}

}  // namespace
}  // namespace tavrin::tools
