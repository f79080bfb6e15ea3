/*
 * Draws the SDL host's interface with Dear ImGui: the picture texture as background, the menu bar
 * and its pop-up, a context menu, the engine's dialogs and a modal message box. Setters such as
 * setMenuBar, openDialog and setDialogs store state and note every character they will show;
 * drawFrame then rebuilds the font atlas if that set or the scale changed, draws each part, and
 * appends the player's choices to the caller's vectors. Answers and context choices wait in fields
 * until taken. Keys reach the message box through processEvent as well as ImGui's frame.
 */
#include "platform/sdl/imgui_view.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/fonts/utf8.h"

namespace tavrin::platform {
namespace {

constexpr float kFontPoints = 15;        // caption size at scale 1, in pixels
constexpr float kButtonMinWidth = 64;    // at scale 1
constexpr const char* kCancelCaption = "キャンセル";
constexpr ImU32 kBarColour = IM_COL32(212, 208, 200, 255);

ImVec4 colourOf(uint32_t rgb) {
  return ImVec4(static_cast<float>((rgb >> 16) & 0xFF) / 255, static_cast<float>((rgb >> 8) & 0xFF) / 255,
                static_cast<float>(rgb & 0xFF) / 255, 1);
}

constexpr ImGuiWindowFlags kPlainWindow = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                          ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus;

}  // namespace

ImGuiView::ImGuiView(SDL_Window* window, SDL_GLContext context)
    : window_(window), matcher_(std::make_unique<FaceMatcher>()) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // No settings or log files are written; window placement comes from the code each frame.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.FrameRounding = 2;
  style.WindowBorderSize = 0;
  style.WindowMinSize = ImVec2(1, 1);  // the bar is only 24 pixels high
  style.FrameBorderSize = 1;
  style.Colors[ImGuiCol_Button] = ImVec4(0.89f, 0.88f, 0.85f, 1);
  style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.95f, 0.94f, 0.92f, 1);
  style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.76f, 0.75f, 0.72f, 1);
  style.Colors[ImGuiCol_Border] = ImVec4(0.50f, 0.49f, 0.47f, 1);
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  // The shader version string matches the OpenGL 3.0 context the host asks for.
  ImGui_ImplOpenGL3_Init("#version 130");
  // When no face matches, faces_ stays empty and buildAtlas falls back to ImGui's built-in font.
  if (auto face = matcher_->match("MS UI Gothic", false)) faces_.push_back(*face);
  // Printable ASCII is in the atlas from the first build, whatever texts arrive.
  for (char32_t c = 0x20; c < 0x7F; ++c) glyphs_.insert(c);
}

ImGuiView::~ImGuiView() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// The box's keys are taken from the events themselves: a key pressed and let go between two frames
// never shows as pressed to the frame-by-frame key state.
void ImGuiView::processEvent(const SDL_Event& event) {
  ImGui_ImplSDL2_ProcessEvent(&event);
  // Only a key press reaches the box, and only while it is open and still unanswered.
  if (!dialog_.open || dialog_.answer || event.type != SDL_KEYDOWN) return;
  const SDL_Keycode key = event.key.keysym.sym;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) dialog_.answer = true;
  // Without a Cancel button Escape answers OK, the box's only answer.
  if (key == SDLK_ESCAPE) dialog_.answer = !dialog_.withCancel;
}

void ImGuiView::noteGlyphs(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = utf8::next(utf8, i);
    // The glyph ranges hold 16-bit values, so characters from 0x10000 up are not kept;
    // glyphsChanged_ is set only for a character not seen before.
    if (c < 0x10000 && glyphs_.insert(c).second) glyphsChanged_ = true;
  }
}

void ImGuiView::setMenuBar(const MenuBarView& menu) {
  menu_ = menu;
  for (const auto* list : {&menu_.buttons, &menu_.popupItems}) {
    for (const MenuEntry& e : *list) noteGlyphs(e.caption);
  }
}

void ImGuiView::openDialog(const std::string& text, const std::string& caption, bool withCancel) {
  dialog_ = {true, true, withCancel, text, caption, std::nullopt};
  // The button captions are noted too, so the box's own buttons have their glyphs.
  noteGlyphs(text + caption + "OK" + kCancelCaption);
}

void ImGuiView::setDialogs(const std::vector<DialogView>& views) {
  dialogs_.setDialogs(views);
  noteGlyphs(dialogs_.texts());
}

bool ImGuiView::dialogTyping() const { return !dialogs_.empty() && ImGui::GetIO().WantTextInput; }

bool ImGuiView::dialogsTakePointer() const {
  return !dialogs_.empty() && (dialogs_.modalOpen() || ImGui::GetIO().WantCaptureMouse);
}

std::optional<bool> ImGuiView::takeDialogAnswer() {
  std::optional<bool> answer = dialog_.answer;
  // The box is reset to closed only once an answer is taken; before that it stays as it is.
  if (answer) dialog_ = {};
  return answer;
}

// The atlas holds the glyphs of the texts shown so far at the caption size for the current scale; it is
// built again when a text brings new characters or the scale changes the size.
void ImGuiView::rebuildFontsIfNeeded(float scale) {
  // For example scale 1.5 gives lround(22.5) = 23 pixels; scale 0.4 gives 6, raised to 8.
  const int pixels = std::max(8, static_cast<int>(std::lround(kFontPoints * scale)));
  if (!glyphsChanged_ && pixels == fontPixels_) return;
  buildAtlas(pixels);
  // A second build merges the faces just added, so their glyphs land in the atlas.
  if (addFacesForMissingGlyphs()) buildAtlas(pixels);
  // The GPU copy of the atlas is replaced after every rebuild, or the old glyphs would still be
  // drawn.
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
  fontPixels_ = pixels;
  glyphsChanged_ = false;
}

void ImGuiView::buildAtlas(int pixels) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  ranges_.clear();
  // Each character is its own range [c, c]; the list ends with the 0 ImGui expects.
  for (char32_t c : glyphs_) ranges_.insert(ranges_.end(), {static_cast<ImWchar>(c), static_cast<ImWchar>(c)});
  ranges_.push_back(0);
  ImFontConfig config;
  config.OversampleH = 2;
  bool any = false;
  for (const FaceMatch& face : faces_) {
    config.FontNo = face.index;
    // The first face that loads starts the font and the later ones merge into it, so all glyphs
    // end up in a single font.
    config.MergeMode = any;
    // A face whose file fails to load leaves any unchanged, so the next face starts the font
    // instead.
    any = io.Fonts->AddFontFromFileTTF(face.path.c_str(), static_cast<float>(pixels), &config, ranges_.data()) || any;
  }
  if (!any) io.Fonts->AddFontDefault();
  io.Fonts->Build();
}

// Characters no face in the atlas has (simplified Chinese in a Japanese face, say) bring in a face that
// has them; true when one was added.
bool ImGuiView::addFacesForMissingGlyphs() {
  // Fonts[0] is the merged font from buildAtlas.
  const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  bool added = false;
  for (char32_t c : glyphs_) {
    // A character is searched for once at most: lookedUp_ rejects repeats, even when the search
    // found nothing.
    if (font->FindGlyphNoFallback(static_cast<ImWchar>(c)) || !lookedUp_.insert(c).second) continue;
    const std::optional<FaceMatch> face = matcher_->matchCharacter(c, false);
    // A face already in the list is not added again, so a rebuild is not asked for in vain.
    const bool known = face && std::any_of(faces_.begin(), faces_.end(), [&](const FaceMatch& f) {
      return f.path == face->path && f.index == face->index;
    });
    if (face && !known) {
      faces_.push_back(*face);
      added = true;
    }
  }
  return added;
}

void ImGuiView::drawFrame(const WindowLayout& layout, bool barShown, unsigned pictureTexture,
                          std::vector<ChosenMenuCommand>& chosen, std::vector<DialogInput>& dialogInputs) {
  // The atlas is rebuilt before NewFrame, as ImGui does not let it change during a frame.
  rebuildFontsIfNeeded(layout.scale);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const LayoutRect& p = layout.picture;
  // On the background draw list the picture lies beneath every ImGui window.
  ImGui::GetBackgroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(pictureTexture)),
                                           ImVec2(p.x, p.y), ImVec2(p.x + p.w, p.y + p.h));
  // A modal dialog keeps the bar from taking clicks.
  ImGui::BeginDisabled(dialogs_.modalOpen());
  // The bar is also drawn while a menu is open or requested, so a pop-up opened from it keeps its
  // bar.
  if (barShown || popupMenuOpen()) drawBar(layout, chosen);
  ImGui::EndDisabled();
  drawPopup(layout, chosen);
  drawContextMenu(layout);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // The count before drawing shows whether the dialogs produced any input this frame.
  const size_t before = dialogInputs.size();
  dialogs_.draw(layout, display.x, display.y, 1.0f / kFontPoints, dialogInputs);
  if (dialogInputs.size() != before) noteGlyphs(dialogs_.texts());  // characters typed into a box
  // The message box comes after the engine's dialogs, so its modal opens over them.
  drawDialog(layout);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Panel1: the visible buttons left to right, each as wide as its caption needs; TrackBar1 after them.
void ImGuiView::drawBar(const WindowLayout& layout, std::vector<ChosenMenuCommand>& chosen) {
  const float s = layout.scale;
  ImGui::SetNextWindowPos(ImVec2(layout.bar.x, layout.bar.y));
  ImGui::SetNextWindowSize(ImVec2(layout.bar.w, layout.bar.h));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kBarColour);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2 * s, 1 * s));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2 * s, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8 * s, 1 * s));
  ImGui::Begin("Panel1", nullptr, kPlainWindow);
  // A disabled menu greys the whole bar, the track bar included.
  ImGui::BeginDisabled(!menu_.enabled);
  bool first = true;
  for (const MenuEntry& b : menu_.buttons) {
    if (!b.visible) continue;
    if (!first) ImGui::SameLine();
    first = false;
    ImGui::BeginDisabled(!b.enabled);
    // A caption colour of 0 keeps the style's colour; disabled buttons keep the greyed text.
    if (b.enabled && b.captionColour != 0) ImGui::PushStyleColor(ImGuiCol_Text, colourOf(b.captionColour));
    // At scale 1 a caption 40 pixels wide gives max(64, 56) = 64; one 80 wide gives 96.
    const float width = std::max(kButtonMinWidth * s, ImGui::CalcTextSize(b.caption.c_str()).x + 16 * s);
    // The command name after "##" keeps button IDs apart when captions repeat; the height leaves
    // the bar's 1*s padding above and below.
    if (ImGui::Button((b.caption + "##" + menuCommandName(b.command)).c_str(), ImVec2(width, layout.bar.h - 2 * s))) {
      chosen.push_back({b.command, 0});
    }
    // Pops under the same condition as the push, so the style stack stays balanced.
    if (b.enabled && b.captionColour != 0) ImGui::PopStyleColor();
    ImGui::EndDisabled();
  }
  if (menu_.trackBarVisible) {
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120 * s);
    int position = menu_.trackBarPosition;
    // The slider runs from 1 to 10; a change is stored in menu_ so the next frame shows it, and is
    // sent with its value.
    if (ImGui::SliderInt("##TrackBar1", &position, 1, 10)) {
      menu_.trackBarPosition = position;
      chosen.push_back({MenuCommand::TrackBar1, position});
    }
  }
  ImGui::EndDisabled();
  ImGui::End();
  // Three: the paddings and the spacing pushed at the start.
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

// PopupMenu1, opened below the first button.
void ImGuiView::drawPopup(const WindowLayout& layout, std::vector<ChosenMenuCommand>& chosen) {
  if (popupRequested_) {
    // The position applies only on the frame the pop-up opens: 4*s right of the bar's corner and
    // 21*s down.
    ImGui::SetNextWindowPos(ImVec2(layout.bar.x + 4 * layout.scale, layout.bar.y + 21 * layout.scale));
    ImGui::OpenPopup("PopupMenu1");
    popupRequested_ = false;
  }
  // Read again each frame, so a pop-up closed by a click outside clears popupOpen_.
  popupOpen_ = ImGui::BeginPopup("PopupMenu1");
  if (!popupOpen_) return;
  for (const MenuEntry& item : menu_.popupItems) {
    if (item.visible && ImGui::MenuItem(item.caption.c_str(), nullptr, false, item.enabled)) {
      chosen.push_back({item.command, 0});
    }
  }
  ImGui::EndPopup();
}

void ImGuiView::openContextMenu(const std::vector<std::string>& items, int x, int y) {
  context_ = {items, x, y, true, false};
  for (const std::string& item : items) noteGlyphs(item);
}

// The context menu with its top-left corner at its picture point.
void ImGuiView::drawContextMenu(const WindowLayout& layout) {
  if (context_.requested) {
    const LayoutRect& p = layout.picture;
    // Picture points scale with the picture; at scale 2 the point (100, 50) opens 200 and 100
    // pixels from its corner.
    ImGui::SetNextWindowPos(ImVec2(p.x + static_cast<float>(context_.x) * p.w / graphics::kScreenWidth,
                                   p.y + static_cast<float>(context_.y) * p.h / graphics::kScreenHeight));
    ImGui::OpenPopup("ContextMenu");
    context_.requested = false;
  }
  context_.open = ImGui::BeginPopup("ContextMenu");
  if (!context_.open) return;
  for (const std::string& item : context_.items) {
    // A later choice replaces one not yet taken.
    if (ImGui::MenuItem(item.c_str())) contextChoice_ = item;
  }
  ImGui::EndPopup();
}

// A modal box centred on the picture, its buttons captioned as a Japanese desktop's message box
// ("OK", "キャンセル"); Enter answers OK and Escape Cancel (processEvent).
void ImGuiView::drawDialog(const WindowLayout& layout) {
  if (!dialog_.open) return;
  // After "###" the ID stays the same whatever the caption, so changing the caption does not make
  // a new popup.
  const std::string title = dialog_.caption + "###dialog";
  if (dialog_.appearing) {
    ImGui::OpenPopup(title.c_str());
    dialog_.appearing = false;
  }
  const LayoutRect& p = layout.picture;
  // The pivot (0.5, 0.5) sets the box's centre on the picture's centre, every frame.
  ImGui::SetNextWindowPos(ImVec2(p.x + p.w / 2, p.y + p.h / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove)) {
    return;
  }
  const float s = layout.scale;
  ImGui::Dummy(ImVec2(0, 6 * s));
  ImGui::TextUnformatted(dialog_.text.c_str());
  ImGui::Dummy(ImVec2(0, 6 * s));
  const ImVec2 size(80 * s, 0);
  if (ImGui::Button("OK", size)) dialog_.answer = true;
  if (dialog_.withCancel) {
    ImGui::SameLine();
    if (ImGui::Button(kCancelCaption, size)) dialog_.answer = false;
  }
  // Closes on any answer, whether from a button here or a key in processEvent.
  if (dialog_.answer) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace tavrin::platform
