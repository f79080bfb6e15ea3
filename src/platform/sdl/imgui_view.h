#pragma once
// What the SDL host draws with Dear ImGui on OpenGL: the picture as a texture, the menu bar with its
// pop-up menu, and the message boxes. Captions and texts are UTF-8; the font atlas holds the glyphs of
// every text shown so far, from a Japanese face with a Chinese face for what it lacks.
#include <SDL.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fonts/face_matcher.h"
#include "platform/host.h"
#include "platform/sdl/imgui_dialogs.h"
#include "platform/sdl/layout.h"

namespace tavrin::platform {

struct ChosenMenuCommand {
  MenuCommand command;
  int value = 0;
};

class ImGuiView {
 public:
  ImGuiView(SDL_Window* window, SDL_GLContext context);
  ~ImGuiView();
  ImGuiView(const ImGuiView&) = delete;
  ImGuiView& operator=(const ImGuiView&) = delete;

  void processEvent(const SDL_Event& event);
  void setMenuBar(const MenuBarView& menu);
  void openPopupMenu() { popupRequested_ = true; }
  // A context menu at a picture point; the caption chosen is kept for takeContextChoice.
  void openContextMenu(const std::vector<std::string>& items, int x, int y);
  std::optional<std::string> takeContextChoice() { return std::exchange(contextChoice_, std::nullopt); }
  bool popupMenuOpen() const { return popupOpen_ || popupRequested_ || context_.open || context_.requested; }

  // A message box over the picture: OK alone, or OK and Cancel.
  void openDialog(const std::string& text, const std::string& caption, bool withCancel);
  // The answer once the player gave it (true for OK); the dialog is then closed.
  std::optional<bool> takeDialogAnswer();
  bool dialogOpen() const { return dialog_.open; }

  // The engine's dialogs, drawn from the next frame on.
  void setDialogs(const std::vector<DialogView>& views);
  // A dialog's edit box has the keyboard: its caret blinks, so frames keep coming.
  bool dialogTyping() const;
  // The pointer belongs to the dialogs: a modal one is open, or the pointer is over one.
  bool dialogsTakePointer() const;

  // Draws one frame into the current framebuffer: the picture texture, the bar when `barShown`, the
  // pop-up menu and the dialog. Menu choices made in it are appended to `chosen`.
  void drawFrame(const WindowLayout& layout, bool barShown, unsigned pictureTexture,
                 std::vector<ChosenMenuCommand>& chosen, std::vector<DialogInput>& dialogInputs);

 private:
  struct Dialog {
    bool open = false;
    bool appearing = false;
    bool withCancel = true;
    std::string text, caption;
    std::optional<bool> answer;
  };

  void noteGlyphs(const std::string& utf8);
  void rebuildFontsIfNeeded(float scale);
  void buildAtlas(int pixels);
  bool addFacesForMissingGlyphs();
  void drawBar(const WindowLayout& layout, std::vector<ChosenMenuCommand>& chosen);
  void drawPopup(const WindowLayout& layout, std::vector<ChosenMenuCommand>& chosen);
  void drawContextMenu(const WindowLayout& layout);
  void drawDialog(const WindowLayout& layout);

  SDL_Window* window_;
  MenuBarView menu_;
  bool popupRequested_ = false;
  bool popupOpen_ = false;
  struct ContextMenu {
    std::vector<std::string> items;
    int x = 0, y = 0;
    bool requested = false, open = false;
  } context_;
  std::optional<std::string> contextChoice_;
  Dialog dialog_;
  ImGuiDialogs dialogs_;
  std::set<char32_t> glyphs_;
  bool glyphsChanged_ = true;
  int fontPixels_ = 0;
  std::vector<unsigned short> ranges_;  // the glyph ranges the atlas was built from; kept while it lives
  std::unique_ptr<FaceMatcher> matcher_;
  std::vector<FaceMatch> faces_;        // a Japanese face first, then faces for what it lacks
  std::set<char32_t> lookedUp_;         // characters a face was searched for
};

}  // namespace tavrin::platform
