#pragma once
// The variable editor "変数エディタ": a grid of one bank of flags or values, 200 entries a page, edited by
// clicking a cell or typing a value. The grid is text (a header line and 20 rows of ten cells) that the
// host draws on blue in a fixed-width face and the state dump shows. Not modal: the game goes on while it
// is open and the grid shows the values of its last redraw.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persist/global_state.h"
#include "platform/host.h"
#include "script/variables.h"
#include "tools/dialog.h"

namespace tavrin::tools {

// The views of the "View" group, in its order.
enum class EditorView { F = 0, V = 1, S = 2, E = 3, T = 4 };

inline constexpr int kEditorPageSize = 200;  // 20 rows of 10
inline constexpr int kEditorRows = 20;
inline constexpr int kEditorColumns = 10;
// The grid image's cells: column c spans x = 32 + 48c … 32 + 48c + 47, row r y = 20 + 16r … 20 + 16r + 15.
inline constexpr int kGridLeft = 32, kGridTop = 20, kCellWidth = 48, kCellHeight = 16;

struct EditorState {
  EditorView view = EditorView::F;
  int pageBase = 0;   // 0, 200, 400, 600, 800
  int picked = -1;    // the entry last clicked, −1 before any
};

// The grid's text: the header (the view's label and "+0" … "+9"), then for every view but "T" 20 rows of
// "%03d " and ten cells (" %5d" for values, "    ON" or six blanks for flags).
// What the grid shows: the game's banks and the global E flags.
struct EditorBanks {
  const script::VariableTable& vars;
  const persist::GlobalFlags& e;
};
std::vector<std::string> editorRows(const EditorState& state, const EditorBanks& banks);

// The entry under the point (x, y) of the grid image, or −1 outside the 10 × 20 cells.
int editorCellAt(const EditorState& state, int x, int y);

class FlagEditor final : public Dialog {
 public:
  // Called with the 128 bytes of the E flags at every redraw of the "E" view.
  using EventFlagsWriter = std::function<void(std::span<const uint8_t>)>;

  FlagEditor(script::VariableTable& vars, persist::GlobalFlags& e, EventFlagsWriter writeEventFlags);

  std::string_view name() const override { return "flagEditor"; }
  bool modal() const override { return false; }
  platform::DialogView view() const override;
  // "view F|V|S|E|T", "page 0|2|4|6|8", "refresh", "click X Y [left|right|middle]", "edit TEXT", "enter",
  // "close".
  DialogOutcome input(std::string_view control, std::string_view value) override;
  std::vector<DialogField> fields() const override;

  const EditorState& state() const { return state_; }
  bool editEnabled() const { return editEnabled_; }
  const std::string& editText() const { return edit_; }
  // The grid as last drawn.
  const std::vector<std::string>& rows() const { return rows_; }
  // Draws the grid again from the variables (and rewrites the E flags' file in the "E" view).
  void redraw();

 private:
  DialogOutcome click(int x, int y, platform::MouseButton button);
  void storeEditValue();
  int32_t* pickedValue();

  script::VariableTable& vars_;
  persist::GlobalFlags& e_;
  EventFlagsWriter writeEventFlags_;
  EditorState state_;
  bool editEnabled_ = false;
  std::string edit_;
  std::vector<std::string> rows_;
};

}  // namespace tavrin::tools
