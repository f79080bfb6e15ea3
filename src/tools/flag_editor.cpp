/*
 * Models the variable editor. A view (F, V, S, E or T) and a page base choose which part of a bank
 * editorRows renders as text rows, and grid clicks toggle flags or step values, with an edit box
 * for typing the picked value. rows_ is a cached rendering that redraw rebuilds after changes, and
 * redraw also passes the E bank's bytes to writeEventFlags_ while the E view is chosen.
 * state_.picked links a grid click to the edit box and the Enter button.
 */
#include "tools/flag_editor.h"

#include <cstdio>
#include <sstream>

namespace tavrin::tools {
namespace {

using platform::ControlKind;
using platform::DialogControl;
using platform::DialogRect;

constexpr int kWidth = 534, kHeight = 490;  // the client area of the 542 × 517 tool window
// These tables are indexed by EditorView's value in both directions, so their order must match the
// enum's order.
constexpr std::string_view kViewNames[] = {"F", "V", "S", "E", "T"};
constexpr std::string_view kViewLabels[] = {"FLG", "VAL", "SYS", "EVR", ""};
// A radio index times kEditorPageSize gives the page base, and fields reports the index × 2, which
// equals the caption here.
constexpr std::string_view kPageNames[] = {"0", "2", "4", "6", "8"};
constexpr std::string_view kHeader = "     +0    +1    +2    +3    +4    +5    +6    +7    +8    +9";
constexpr int kFlagCount = 1024;
constexpr int kBankSize = 1000;

bool isFlagView(EditorView v) { return v == EditorView::F || v == EditorView::E; }
bool isValueView(EditorView v) { return v == EditorView::V || v == EditorView::S; }

// How many entries the view's bank has (0 for "T", which shows none).
int bankSize(EditorView v) {
  if (isFlagView(v)) return kFlagCount;
  return isValueView(v) ? kBankSize : 0;
}

std::string cell(const EditorState& state, const EditorBanks& banks, int n) {
  const script::VariableTable& vars = banks.vars;
  char text[16];
  switch (state.view) {
    // Flag cells are "    ON" or six blanks, and value cells are a space and a number at least
    // five wide. A number wider than five characters widens its cell and shifts the rest of the
    // row.
    case EditorView::F: return vars.f.get(n) ? "    ON" : "      ";
    case EditorView::E: return banks.e.get(n) ? "    ON" : "      ";
    case EditorView::V: std::snprintf(text, sizeof text, " %5d", vars.v(n)); return text;
    case EditorView::S: std::snprintf(text, sizeof text, " %5d", vars.s(n)); return text;
    case EditorView::T: break;
  }
  return {};
}

template <size_t N>
int indexOf(const std::string_view (&names)[N], std::string_view name) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

DialogControl radioGroup(std::string id, std::string caption, DialogRect rect, const std::string_view* items,
                         int value) {
  DialogControl c = groupBox(std::move(id), std::move(caption), rect);
  c.kind = ControlKind::RadioGroup;
  // Always reads five items, and each table passed here has five.
  for (int i = 0; i < 5; ++i) c.items.emplace_back(items[i]);
  c.columns = 5;
  c.value = value;
  c.valueIsCaption = true;
  return c;
}

}  // namespace

std::vector<std::string> editorRows(const EditorState& state, const EditorBanks& banks) {
  // The first row is the view's label followed by the column header. For T it is the only row, and
  // its label is empty.
  std::vector<std::string> rows{std::string(kViewLabels[static_cast<int>(state.view)]) + std::string(kHeader)};
  if (state.view == EditorView::T) return rows;
  for (int r = 0; r < kEditorRows; ++r) {
    char head[16];
    // The row heading is the number of the row's first entry padded to three digits. With base 200
    // and 10 columns, row 3 gives "230 ".
    std::snprintf(head, sizeof head, "%03d ", state.pageBase + kEditorColumns * r);
    std::string row = head;
    for (int c = 0; c < kEditorColumns; ++c) row += cell(state, banks, state.pageBase + kEditorColumns * r + c);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Only the 10 × 20 cells take a click, and only entries of the view's bank: the right and bottom edges of
// the grid would otherwise reach the first entry of the next row or page.
int editorCellAt(const EditorState& state, int x, int y) {
  if (x < kGridLeft || y < kGridTop) return -1;
  const int column = (x - kGridLeft) / kCellWidth, row = (y - kGridTop) / kCellHeight;
  if (column >= kEditorColumns || row >= kEditorRows) return -1;
  // For example, in row 0 on base 400, a click just past kGridLeft + 3 × kCellWidth gives entry
  // 403.
  const int n = row * kEditorColumns + state.pageBase + column;
  // The V and S banks end at 999, and T has a bank size of 0, so it takes no click.
  return n < bankSize(state.view) ? n : -1;
}

FlagEditor::FlagEditor(script::VariableTable& vars, persist::GlobalFlags& e, EventFlagsWriter writeEventFlags)
    : vars_(vars), e_(e), writeEventFlags_(std::move(writeEventFlags)) {
  // Rows are rendered in the constructor, so view has content before any input.
  redraw();
}

void FlagEditor::redraw() {
  rows_ = editorRows(state_, {vars_, e_});
  // The E bytes are written on every redraw while E is chosen, including right after switching to
  // it or changing the page.
  if (state_.view == EditorView::E && writeEventFlags_) writeEventFlags_(e_.bytes);
}

platform::DialogView FlagEditor::view() const {
  platform::DialogView v;
  v.name = name();
  v.caption = "変数エディタ";
  v.width = kWidth;
  v.height = kHeight;
  v.modal = false;
  v.closeButton = true;
  v.fontPixels = 12;
  DialogControl box = editBox("edit", edit_, DialogRect{416, 16, 49, 20});
  box.enabled = editEnabled_;
  DialogControl grid;
  grid.id = "click";
  grid.kind = ControlKind::TextGrid;
  grid.rect = DialogRect{0, 40, 521, 441};
  grid.items = rows_;
  v.controls = {
      radioGroup("view", "View", DialogRect{8, 0, 177, 33}, kViewNames, static_cast<int>(state_.view)),
      radioGroup("page", "x100", DialogRect{192, 0, 153, 33}, kPageNames, state_.pageBase / kEditorPageSize),
      button("refresh", "refresh", DialogRect{352, 8, 49, 25}),
      staticText("edit", DialogRect{416, 0, 20, 13}),
      std::move(box),
      button("enter", "Enter", DialogRect{472, 8, 49, 25}),
      std::move(grid),
  };
  return v;
}

DialogOutcome FlagEditor::input(std::string_view control, std::string_view value) {
  if (control == "view" || control == "page") {
    // Values are the radio captions such as "F" or "2", not their indexes.
    const int i = control == "view" ? indexOf(kViewNames, value) : indexOf(kPageNames, value);
    if (i < 0) return DialogOutcome::Ignored;
    if (control == "view") state_.view = static_cast<EditorView>(i);
    else state_.pageBase = i * kEditorPageSize;
  } else if (control == "refresh") {
  } else if (control == "click") {
    std::istringstream in{std::string(value)};
    int x = 0, y = 0;
    std::string buttonName = "left";
    // The value is "x y [button]": a missing button word means left, and any other word is
    // rejected.
    if (!(in >> x >> y)) return DialogOutcome::Ignored;
    in >> buttonName;
    if (buttonName != "left" && buttonName != "right" && buttonName != "middle") return DialogOutcome::Ignored;
    const auto button = buttonName == "left"    ? platform::MouseButton::Left
                        : buttonName == "right" ? platform::MouseButton::Right
                                                : platform::MouseButton::Middle;
    // click redraws by itself, so its outcome is returned directly.
    return click(x, y, button);
  } else if (control == "edit") {
    // The edit box takes text only after a V or S cell has been clicked.
    if (!editEnabled_) return DialogOutcome::Ignored;
    edit_ = value;
    // A number that parses is stored at once, but rows_ is not rebuilt here, so the grid shows the
    // old number until the next redraw.
    storeEditValue();
    return DialogOutcome::Changed;
  } else if (control == "enter") {
    storeEditValue();
  } else if (control == "close") {
    return DialogOutcome::Closed;
  } else {
    return DialogOutcome::Ignored;
  }
  redraw();
  return DialogOutcome::Changed;
}

// F and E toggle the flag; V and S count the value up with the left button and down with any other, and
// the edit box then holds it.
DialogOutcome FlagEditor::click(int x, int y, platform::MouseButton button) {
  const int n = editorCellAt(state_, x, y);
  if (n < 0) return DialogOutcome::Ignored;
  // picked is kept in the flag views as well, where pickedValue gives nullptr.
  state_.picked = n;
  if (state_.view == EditorView::F) {
    vars_.f.get(n) ? vars_.f.clear(n) : vars_.f.set(n);
  } else if (state_.view == EditorView::E) {
    e_.get(n) ? e_.clear(n) : e_.set(n);
  } else if (int32_t* value = pickedValue()) {
    *value += button == platform::MouseButton::Left ? 1 : -1;
    // Once enabled, the edit box stays enabled after the view changes.
    editEnabled_ = true;
    edit_ = std::to_string(*value);
  }
  redraw();
  return DialogOutcome::Changed;
}

// Text that is not a decimal number keeps the old value.
void FlagEditor::storeEditValue() {
  int32_t* target = pickedValue();
  int value = 0;
  // target changes only when the whole text parses.
  if (target && parseInt(edit_, value)) *target = value;
}

// The picked entry's cell in the "V" or "S" view; nullptr in the other views or before a pick.
int32_t* FlagEditor::pickedValue() {
  const int n = state_.picked;
  // Keeps a pick made in another view's bank from indexing past the 1000-entry value banks.
  if (n < 0 || n >= kBankSize) return nullptr;
  if (state_.view == EditorView::V) return &vars_.v(n);
  if (state_.view == EditorView::S) return &vars_.s(n);
  return nullptr;
}

std::vector<DialogField> FlagEditor::fields() const {
  // The view is reported by its letter, and the page by index × 2, for example 4 for the third
  // page button.
  return {{"view", std::string(kViewNames[static_cast<int>(state_.view)])},
          {"page", state_.pageBase / kEditorPageSize * 2},
          {"edit", edit_}};
}

}  // namespace tavrin::tools
