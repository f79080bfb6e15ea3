/*
 * Draws a list of dialog descriptions as ImGui windows each frame and turns user actions into
 * DialogInput records of dialog name, control id and a string value. setDialogs replaces the views
 * and keeps per-dialog edit-box texts, which are reseeded from the model only when a dialog's
 * revision changes. draw reads those views and states, places each dialog, then draws each control
 * at its group-relative position multiplied by the layout scale. Controls are drawn in list order,
 * and each control's inputs are appended as they happen.
 */
#include "platform/sdl/imgui_dialogs.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tavrin::platform {
namespace {

// The frame colour and caption colour of group boxes and radio groups.
constexpr ImU32 kFrameColour = IM_COL32(128, 128, 128, 255);
constexpr ImU32 kTextColour = IM_COL32(0, 0, 0, 255);

ImVec2 operator+(ImVec2 a, ImVec2 b) { return ImVec2(a.x + b.x, a.y + b.y); }

// A control's rect in the client area: its own place plus those of the group boxes it lies in.
DialogRect absoluteRect(const DialogView& view, const DialogControl& c) {
  DialogRect r = c.rect;
  // Walks up the parent chain by id, adding each group's offset; a control at (5,10) in a group at
  // (20,30) lands at (25,40). An unknown parent ends the walk.
  for (std::string parent = c.parent; !parent.empty();) {
    auto it = std::find_if(view.controls.begin(), view.controls.end(),
                           [&](const DialogControl& p) { return p.id == parent; });
    if (it == view.controls.end()) break;
    r.x += it->rect.x;
    r.y += it->rect.y;
    parent = it->parent;
  }
  return r;
}

}  // namespace

// A list whose caption and lines are tab-separated columns: a table with the caption as its header.
void ImGuiDialogs::drawColumnList(const DialogControl& c, ImVec2 size, const std::function<void(std::string)>& changed) {
  // Always yields at least one cell: "a\t\tb" gives "a", "", "b", and an empty line gives one
  // empty cell.
  const auto split = [](const std::string& line) {
    std::vector<std::string> cells;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) return cells;
      start = tab + 1;
    }
  };
  const std::vector<std::string> header = split(c.caption);
  // The header decides the column count: short rows get empty cells and extra cells are dropped.
  const int columns = static_cast<int>(header.size());
  const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg;
  if (!ImGui::BeginTable("##columns", columns, flags, size)) return;
  // Keeps the header row visible while the rows scroll.
  ImGui::TableSetupScrollFreeze(0, 1);
  for (const std::string& h : header) ImGui::TableSetupColumn(h.c_str());
  ImGui::TableHeadersRow();
  for (size_t i = 0; i < c.items.size(); ++i) {
    const std::vector<std::string> cells = split(c.items[i]);
    ImGui::TableNextRow();
    for (int col = 0; col < columns; ++col) {
      ImGui::TableSetColumnIndex(col);
      const std::string cell = static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)] : "";
      if (col > 0) {
        ImGui::TextUnformatted(cell.c_str());
        continue;
      }
      // The row index is the ID, so rows with the same first cell stay distinct.
      ImGui::PushID(static_cast<int>(i));
      // A row is selected when its whole raw line equals c.text, but a click reports the row
      // index, not the text.
      if (ImGui::Selectable(cell.c_str(), c.items[i] == c.text, ImGuiSelectableFlags_SpanAllColumns)) {
        changed(std::to_string(i));
      }
      ImGui::PopID();
    }
  }
  ImGui::EndTable();
}

// White fixed-width text on blue, one character every 8 × 16 pixels of the control (scaled); a click
// reports the point in the control's own pixels and the button.
void ImGuiDialogs::drawTextGrid(const DialogControl& c, ImVec2 pos, ImVec2 size,
                                const std::function<void(std::string)>& changed) {
  // scale_ was set by drawDialog for the dialog being drawn.
  const float s = scale_;
  const ImVec2 corner = ImGui::GetWindowPos() + pos;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(corner, corner + size, IM_COL32(0, 0, 255, 255));
  draw->PushClipRect(corner, corner + size, true);
  const float cellW = 8 * s, cellH = 16 * s;
  // The font is capped at the cell height, so glyphs stay within their row.
  const float fontSize = std::min(cellH, ImGui::GetFontSize() * 1.25f);
  char glyph[2] = {0, 0};
  for (size_t row = 0; row < c.items.size(); ++row) {
    const std::string& line = c.items[row];
    for (size_t i = 0; i < line.size(); ++i) {
      // Spaces need no drawing, since the blue background already shows.
      if (line[i] == ' ') continue;
      glyph[0] = line[i];
      draw->AddText(ImGui::GetFont(), fontSize,
                    corner + ImVec2(static_cast<float>(i) * cellW, static_cast<float>(row) * cellH),
                    IM_COL32(255, 255, 255, 255), glyph);
    }
  }
  draw->PopClipRect();
  // Drawn after the text so that IsItemClicked below refers to this area; it takes all three mouse
  // buttons.
  ImGui::InvisibleButton("grid", size, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                           ImGuiButtonFlags_MouseButtonMiddle);
  static constexpr const char* kButtons[] = {"left", "right", "middle"};
  for (int b = 0; b < 3; ++b) {
    if (!ImGui::IsItemClicked(b)) continue;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // Converts screen pixels back into the control's own pixels; at scale 2, a click 17 px from
    // the left edge gives x = 8.
    const int x = static_cast<int>(std::floor((mouse.x - corner.x) / s));
    const int y = static_cast<int>(std::floor((mouse.y - corner.y) / s));
    // The value reads like "8 3 left".
    changed(std::to_string(x) + " " + std::to_string(y) + " " + kButtons[b]);
  }
}

void ImGuiDialogs::setDialogs(const std::vector<DialogView>& views) {
  views_ = views;
  for (const DialogView& v : views_) {
    // operator[] creates a state the first time a dialog appears.
    State& s = states_[v.name];
    // With the revision unchanged, the player's typing in edit boxes is kept rather than
    // overwritten by the model's text.
    if (s.revision == v.revision) continue;
    s.revision = v.revision;
    for (const DialogControl& c : v.controls) {
      if (c.kind == ControlKind::EditBox) s.texts[c.id] = c.text;
    }
  }
  // Drops the states of dialogs that are no longer listed.
  std::erase_if(states_, [&](const auto& entry) {
    return std::none_of(views_.begin(), views_.end(), [&](const DialogView& v) { return v.name == entry.first; });
  });
}

bool ImGuiDialogs::modalOpen() const {
  return std::any_of(views_.begin(), views_.end(), [](const DialogView& v) { return v.modal; });
}

// The pieces are joined with no separators, and edit-box texts come from the typed state, not the
// model.
std::string ImGuiDialogs::texts() const {
  std::string all;
  for (const DialogView& v : views_) {
    all += v.caption;
    for (const DialogControl& c : v.controls) {
      all += c.caption + c.text;
      for (const std::string& item : c.items) all += item;
    }
  }
  for (const auto& [name, state] : states_) {
    for (const auto& [id, text] : state.texts) all += text;
  }
  return all;
}

void ImGuiDialogs::draw(const WindowLayout& layout, float width, float height, float fontScale,
                        std::vector<DialogInput>& inputs) {
  // Dialogs are drawn in list order, so later ones appear over earlier ones.
  for (const DialogView& v : views_) drawDialog(v, layout, width, height, fontScale, inputs);
}

// Centred over the main window, then moved inside it (the dialog cannot leave the window here).
void ImGuiDialogs::drawDialog(const DialogView& view, const WindowLayout& layout, float width, float height,
                              float fontScale, std::vector<DialogInput>& inputs) {
  scale_ = layout.scale;
  // The dialog's size is its client area, so the title bar's height is added to the outer height.
  const float titleBar = ImGui::GetFontSize() + 2 * ImGui::GetStyle().FramePadding.y;
  // A width of 200 at scale 1.5 gives 300 pixels.
  const int outerW = static_cast<int>(std::lround(static_cast<float>(view.width) * scale_));
  const int outerH = static_cast<int>(std::lround(static_cast<float>(view.height) * scale_ + titleBar));
  const PlacementRect window{0, 0, static_cast<int>(width), static_cast<int>(height)};
  PlacementRect place = placeDialog(window, outerW, outerH, window);
  if (view.placement == DialogPlacement::Beside) {
    // In the band kept right of the picture, or at the window's right edge when there is none.
    const int x = layout.side.w > 0 ? static_cast<int>(layout.side.x) : static_cast<int>(width) - outerW;
    // Clamped at 0, so a dialog wider than the window is not pushed past its left edge.
    place = {std::max(x, 0), static_cast<int>(layout.side.y), outerW, outerH};
  }
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(place.x), static_cast<float>(place.y)));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(outerW), static_cast<float>(outerH)));
  // With no padding, control positions are measured from the window's corner.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3 * scale_, 1 * scale_));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
  bool open = true;
  // "###" makes ImGui identify the window by its name alone, so a changed caption keeps the same
  // window; the close button shows only when requested.
  ImGui::Begin((view.caption + "###" + view.name).c_str(), view.closeButton ? &open : nullptr, flags);
  if (view.fontPixels > 0) ImGui::SetWindowFontScale(static_cast<float>(view.fontPixels) * fontScale);
  originX_ = 0;
  // Controls start below the title bar.
  originY_ = titleBar;
  for (const DialogControl& c : view.controls) drawControl(view, c, inputs);
  ImGui::End();
  // Closing is reported after End as the control id "close" with an empty value.
  if (!open) inputs.push_back({view.name, "close", {}});
  // Pops the three style variables pushed above.
  ImGui::PopStyleVar(3);
}

void ImGuiDialogs::drawControl(const DialogView& view, const DialogControl& c, std::vector<DialogInput>& inputs) {
  const DialogRect r = absoluteRect(view, c);
  const float s = scale_;
  const ImVec2 pos(originX_ + static_cast<float>(r.x) * s, originY_ + static_cast<float>(r.y) * s);
  const ImVec2 size(static_cast<float>(r.width) * s, static_cast<float>(r.height) * s);
  // "##" hides the label, leaving only an ID: the control's id, or its caption when the id is
  // empty.
  const std::string label = "##" + (c.id.empty() ? c.caption : c.id);
  auto changed = [&](std::string value) { inputs.push_back({view.name, c.id, std::move(value)}); };
  ImGui::SetCursorPos(pos);
  ImGui::PushID(c.id.empty() ? c.caption.c_str() : c.id.c_str());
  // Every control kind is drawn inside this disabled scope, so a disabled control reports nothing.
  ImGui::BeginDisabled(!c.enabled);
  switch (c.kind) {
    case ControlKind::StaticText: ImGui::TextUnformatted(c.caption.c_str()); break;
    case ControlKind::GroupBox:
    case ControlKind::RadioGroup: {
      // The frame with its caption over the top edge; a radio group's items fill it column by column.
      const ImVec2 corner = ImGui::GetWindowPos() + pos;
      const float half = ImGui::GetFontSize() / 2;
      ImDrawList* draw = ImGui::GetWindowDrawList();
      draw->AddRect(corner + ImVec2(0, half), corner + size, kFrameColour);
      const ImVec2 textSize = ImGui::CalcTextSize(c.caption.c_str());
      draw->AddRectFilled(corner + ImVec2(6 * s, 0), corner + ImVec2(8 * s + textSize.x, textSize.y),
                          ImGui::GetColorU32(ImGuiCol_WindowBg));
      draw->AddText(corner + ImVec2(7 * s, 0), kTextColour, c.caption.c_str());
      if (c.kind == ControlKind::GroupBox) break;
      // Rows round up and items fill each column top to bottom: with 5 items in 2 columns there
      // are 3 rows, and item 3 goes to column 1, row 0.
      const int n = static_cast<int>(c.items.size()), columns = std::max(1, c.columns);
      const int rows = (n + columns - 1) / columns;
      // The height left below the caption band and margins is shared among the rows.
      const float rowH = (size.y - 2 * half - 4 * s) / static_cast<float>(std::max(rows, 1));
      for (int i = 0; i < n; ++i) {
        const int col = i / rows, row = i % rows;
        ImGui::SetCursorPos(pos + ImVec2(8 * s + static_cast<float>(col) * (size.x - 16 * s) / static_cast<float>(columns),
                                         2 * half + 2 * s + static_cast<float>(row) * rowH));
        const std::string& item = c.items[static_cast<size_t>(i)];
        // The "##i" suffix keeps radio buttons with the same caption distinct; the selection is
        // matched by index.
        if (ImGui::RadioButton((item + "##" + std::to_string(i)).c_str(), c.value == i)) {
          changed(c.valueIsCaption ? item : std::to_string(i));
        }
      }
      break;
    }
    case ControlKind::CheckBox: {
      bool on = c.value != 0;
      if (ImGui::Checkbox(c.caption.c_str(), &on)) changed(on ? "1" : "0");
      break;
    }
    case ControlKind::Slider: {
      int v = c.value;
      ImGui::SetNextItemWidth(size.x);
      // The empty format hides the number on the slider.
      if (ImGui::SliderInt(label.c_str(), &v, c.minimum, c.maximum, "")) changed(std::to_string(v));
      break;
    }
    case ControlKind::SpinEdit: {
      int v = c.value;
      ImGui::SetNextItemWidth(size.x);
      // The reported value is clamped: with a range of 0–10, typing 12 reports "10".
      if (ImGui::InputInt(label.c_str(), &v, 1, 1)) changed(std::to_string(std::clamp(v, c.minimum, c.maximum)));
      break;
    }
    case ControlKind::ComboBox:
      ImGui::SetNextItemWidth(size.x);
      if (ImGui::BeginCombo(label.c_str(), c.text.c_str())) {
        for (const std::string& item : c.items) {
          if (ImGui::Selectable(item.c_str(), item == c.text)) changed(item);
        }
        ImGui::EndCombo();
      }
      break;
    case ControlKind::EditBox: {
      // The text lives in the state map, so what the player types persists between frames and
      // InputText edits it in place.
      std::string& text = states_[view.name].texts[c.id];
      ImGui::SetNextItemWidth(size.x);
      if (ImGui::InputText(label.c_str(), &text)) changed(text);
      break;
    }
    case ControlKind::ListBox:
      // A tab in the caption marks a multi-column list.
      if (c.caption.find('\t') != std::string::npos) {
        drawColumnList(c, size, changed);
        break;
      }
      if (ImGui::BeginListBox(label.c_str(), size)) {
        for (size_t i = 0; i < c.items.size(); ++i) {
          const std::string& item = c.items[i];
          ImGui::PushID(static_cast<int>(i));
          // A double-click first reports the item, then, when the control has an activateId, also
          // pushes that id with an empty value.
          if (ImGui::Selectable(item.c_str(), item == c.text, ImGuiSelectableFlags_AllowDoubleClick)) {
            changed(item);
            if (!c.activateId.empty() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
              inputs.push_back({view.name, c.activateId, {}});
            }
          }
          ImGui::PopID();
        }
        ImGui::EndListBox();
      }
      break;
    case ControlKind::Button:
      // A press reports the control's id with an empty value.
      if (ImGui::Button(c.caption.c_str(), size)) changed({});
      break;
    case ControlKind::TextGrid: drawTextGrid(c, pos, size, changed); break;
  }
  ImGui::EndDisabled();
  ImGui::PopID();
}

}  // namespace tavrin::platform
