// The variable editor's model: the grid's text, which clicks edit what, the edit box, and the E flags'
// file at every redraw of the "E" view.
#include "tools/flag_editor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrin::tools {
namespace {

// A row is a three-digit first entry plus a space, then ten cells six characters wide and
// right-aligned. The header puts a three-letter view label in that first part, so it matches the
// row width: 3 + 61 = 64 characters.
constexpr const char* kPlusHeader = "     +0    +1    +2    +3    +4    +5    +6    +7    +8    +9";

// The writer callback copies each byte span into writes, so tests can count the writes and read
// the bytes after the span has gone.
class flag_editor : public ::testing::Test {
 protected:
  FlagEditor editor() {
    return FlagEditor(vars, eventFlags, [this](std::span<const uint8_t> bytes) { writes.emplace_back(bytes.begin(), bytes.end()); });
  }
  script::VariableTable vars;
  persist::GlobalFlags eventFlags;
  std::vector<std::vector<uint8_t>> writes;  // each write of the E flags, in order
};

TEST_F(flag_editor, TheGridShowsTheViewsPageAsText) {
  vars.f.set(3);
  eventFlags.set(999);
  vars.v(805) = -12;
  vars.s(10) = 123456;
  const struct {
    EditorView view;
    int pageBase;
    size_t row;  // 0 the header
    std::string text;
  } cases[] = {
      {EditorView::F, 0, 0, std::string("FLG") + kPlusHeader},
      {EditorView::F, 0, 1, "000 " + std::string(18, ' ') + "    ON" + std::string(36, ' ')},
      {EditorView::E, 800, 20, "990 " + std::string(54, ' ') + "    ON"},
      {EditorView::V, 800, 0, std::string("VAL") + kPlusHeader},
      {EditorView::V, 800, 1, "800      0     0     0     0     0   -12     0     0     0     0"},
      {EditorView::S, 0, 2, "010  123456     0     0     0     0     0     0     0     0     0"},
      {EditorView::S, 0, 0, std::string("SYS") + kPlusHeader},
      {EditorView::E, 0, 0, std::string("EVR") + kPlusHeader},
  };
  for (const auto& c : cases) {
    // A page has 21 rows: the header, then 20 rows of ten entries each, 200 entries per page.
    // Example: V805 on page 800 is in row 1 at cell 5, so its cell reads "   -12".
    const std::vector<std::string> rows = editorRows({c.view, c.pageBase, -1}, {vars, eventFlags});
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[c.row], c.text) << static_cast<int>(c.view) << " page " << c.pageBase << " row " << c.row;
  }
}

TEST_F(flag_editor, TheTViewShowsTheHeaderWithoutALabelAndNoRows) {
  // The T view keeps only the bare header, with no label and no entry rows.
  EXPECT_EQ(editorRows({EditorView::T, 0, -1}, {vars, eventFlags}), std::vector<std::string>{kPlusHeader});
}

TEST_F(flag_editor, PageBase800ShowsEntries800To999) {
  const std::vector<std::string> rows = editorRows({EditorView::V, 800, -1}, {vars, eventFlags});
  // Row r starts at entry pageBase + 10r, so the last row on page 800 starts "990 ".
  for (int r = 0; r < kEditorRows; ++r) EXPECT_EQ(rows[static_cast<size_t>(r + 1)].substr(0, 4), std::to_string(800 + 10 * r) + " ");
}

// Only the 10 × 20 cells take a click: the grid's right edge (x = 512) and bottom edge (y = 340) would
// reach the next row's first entry, or past V999 into the P bank.
TEST_F(flag_editor, OnlyTheCellsOfTheGridTakeAClick) {
  // Cells are 48 wide from x = 32 and 16 tall from y = 20, and entry = pageBase + 10·row + col.
  // (80,36) gives col 1, row 1, so entry 11. (511,339) gives col 479/48 = 9 and row 319/16 = 19,
  // so entry 199, or 999 on page 800.
  const struct {
    int pageBase, x, y, entry;
  } cases[] = {
      {0, 32, 20, 0},      {0, 79, 35, 0},     {0, 80, 36, 11},   {0, 511, 339, 199}, {800, 511, 339, 999},
      {0, 512, 20, -1},    {0, 512, 339, -1},  {0, 32, 340, -1},  {800, 512, 339, -1}, {800, 100, 340, -1},
      {0, 31, 100, -1},    {0, 100, 19, -1},   {0, -5, -5, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editorCellAt({EditorView::V, c.pageBase, -1}, c.x, c.y), c.entry) << c.x << "," << c.y;
  }
  // Even a point inside the grid returns -1 in the T view.
  EXPECT_EQ(editorCellAt({EditorView::T, 0, -1}, 32, 20), -1);  // "T" has no bank to edit
}

TEST_F(flag_editor, AClickOutsideTheGridChangesNothing) {
  FlagEditor e = editor();
  for (const char* view : {"F", "V", "S", "E"}) {
    e.input("view", view);
    // Page "8" sets a base of 800, so a click one step past the edge would fall beyond entry 999.
    e.input("page", "8");
    // Copies are taken before the clicks, so the comparisons prove nothing changed. That covers
    // the bits, the cells and which entry is picked.
    const script::VariableTable before = vars;
    const persist::GlobalFlags eventFlagsBefore = eventFlags;
    // The clicks are at the right edge, the bottom edge, the corner, left of the grid and above
    // it.
    for (const char* click : {"512 20 left", "100 340 right", "512 340 left", "20 100 left", "100 10 middle"}) {
      EXPECT_EQ(e.input("click", click), DialogOutcome::Ignored) << view << " " << click;
    }
    EXPECT_EQ(vars.cells, before.cells) << view;
    EXPECT_EQ(vars.f.bytes, before.f.bytes) << view;
    EXPECT_EQ(eventFlags.bytes, eventFlagsBefore.bytes) << view;
    EXPECT_EQ(e.state().picked, -1);
  }
  // No value cell was picked, so the edit box stays disabled.
  EXPECT_FALSE(e.editEnabled());
}

TEST_F(flag_editor, ClicksToggleFlagsAndCountValues) {
  FlagEditor e = editor();
  // A left click sets the flag and a right click clears it.
  e.input("click", "80 36 left");  // F011
  EXPECT_TRUE(vars.f.get(11));
  // Row 2 holds entries 010 to 019. F011 is that row's second cell, which starts after the
  // four-character label and one cell.
  EXPECT_EQ(e.rows()[2].substr(4 + 6, 6), "    ON");
  e.input("click", "80 36 right");
  EXPECT_FALSE(vars.f.get(11));
  EXPECT_FALSE(e.editEnabled());  // flags leave the edit box alone
  e.input("view", "V");
  // Page "2" sets a base of 200, so (32,20) is V200. Two left clicks count it up to 2, and a
  // middle click takes it back to 1. A click on a value cell also picks it and fills the edit box.
  e.input("page", "2");
  e.input("click", "32 20 left");
  e.input("click", "32 20 left");
  EXPECT_EQ(vars.v(200), 2);
  e.input("click", "32 20 middle");
  EXPECT_EQ(vars.v(200), 1);
  EXPECT_EQ(e.state().picked, 200);
  EXPECT_TRUE(e.editEnabled());
  EXPECT_EQ(e.editText(), "1");
  e.input("view", "S");
  // The page carries over when the view changes, so this click hits S200. A right click moves it
  // from 0 to -1.
  e.input("click", "32 20 right");
  EXPECT_EQ(vars.s(200), -1);
  EXPECT_EQ(e.editText(), "-1");
  e.input("view", "E");
  // On page 200 the far corner is entry 200 + 199 = 399.
  e.input("click", "511 339 left");
  EXPECT_TRUE(eventFlags.get(399));
}

TEST_F(flag_editor, TheEditBoxStoresDecimalNumbersInTheValueViews) {
  FlagEditor e = editor();
  e.input("view", "V");
  // Nothing is picked yet, so the typed text is ignored.
  EXPECT_EQ(e.input("edit", "5"), DialogOutcome::Ignored);  // disabled until a value is picked
  // (80,20) is col 1, row 0, which is V001.
  e.input("click", "80 20 left");                            // V001
  EXPECT_EQ(e.input("edit", "42"), DialogOutcome::Changed);
  EXPECT_EQ(vars.v(1), 42);
  // Each keystroke stores the value at once, but the grid keeps showing the old text until a
  // redraw.
  EXPECT_EQ(e.rows()[1].substr(10, 6), "     1");  // typing does not redraw the grid
  // Text that is not a decimal number is rejected and the old value stays. That includes empty
  // text, trailing letters, a fraction and a number that is too large.
  for (const char* text : {"", "4x", "x", "1.5", "99999999999"}) {
    e.input("edit", text);
    EXPECT_EQ(vars.v(1), 42) << text;  // not a decimal number: the old value stays
  }
  e.input("edit", "-7");
  // Enter redraws the grid, so row 1 now shows -7.
  e.input("enter", "");
  EXPECT_EQ(vars.v(1), -7);
  EXPECT_EQ(e.rows()[1].substr(10, 6), "    -7");
  e.input("view", "F");  // the box stores nothing into flags
  e.input("edit", "3");
  e.input("enter", "");
  EXPECT_EQ(vars.v(1), -7);
  // Comparing with a default table shows every F bit still clear.
  EXPECT_EQ(vars.f.bytes, script::VariableTable{}.f.bytes);
}

TEST_F(flag_editor, EveryRedrawOfTheEViewWritesTheEFlags) {
  FlagEditor e = editor();
  // The editor opens in the F view, so building it writes nothing.
  EXPECT_TRUE(writes.empty());  // shown in the "F" view
  e.input("view", "E");
  e.input("click", "32 20 left");  // E000
  e.input("refresh", "");
  e.input("page", "2");
  e.input("click", "32 20 left");  // E200 (the redraw after the click)
  // Five writes: one for entering E, one after each of the two clicks, one for the refresh and one
  // for the page change.
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes[0].size(), 128u);
  // The first write comes before the E000 click, so byte 0 is clear. In the next write E000 shows
  // as the low bit of byte 0.
  EXPECT_EQ(writes[0][0], 0);
  EXPECT_EQ(writes[1][0], 1);
  // E200 is in byte 200/8 = 25, and it is the low bit because 200 is a multiple of 8.
  EXPECT_EQ(writes[4][200 / 8], 1);
  e.input("view", "V");
  e.input("refresh", "");
  // Outside the E view, redraws write nothing.
  EXPECT_EQ(writes.size(), 5u);
}

TEST_F(flag_editor, TheDumpFieldsAndTheViewFollowTheState) {
  FlagEditor e = editor();
  // An unknown view letter is refused. In the opening F view, page "3" is refused as well.
  EXPECT_EQ(e.input("view", "X"), DialogOutcome::Ignored);
  EXPECT_EQ(e.input("page", "3"), DialogOutcome::Ignored);
  e.input("view", "T");
  e.input("page", "6");
  // In the T view, page "6" is accepted and sets the base to 600.
  EXPECT_EQ(e.state().pageBase, 600);
  const platform::DialogView v = e.view();
  EXPECT_EQ(v.caption, "変数エディタ");
  EXPECT_FALSE(v.modal);
  // The grid is the control with id "click", and its items are the rows. In the T view that is the
  // header alone.
  const auto grid = std::find_if(v.controls.begin(), v.controls.end(), [](auto& c) { return c.id == "click"; });
  ASSERT_NE(grid, v.controls.end());
  EXPECT_EQ(grid->items, std::vector<std::string>{kPlusHeader});
  EXPECT_EQ(e.input("close", ""), DialogOutcome::Closed);
}

}  // namespace
}  // namespace tavrin::tools
