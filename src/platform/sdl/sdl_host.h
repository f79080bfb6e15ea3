#pragma once
// The real host on SDL2 and OpenGL: a resizable window whose 800 × 600 picture (a texture) sits under
// the menu bar's 24-pixel band, scaled to the window keeping its aspect; the menu bar, its pop-up menu
// and the message boxes drawn with Dear ImGui; input, the 55 ms timer, the display modes (Alt+Enter
// toggles full screen), and screenshots of the whole window.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/font_service.h"
#include "platform/host.h"
#include "platform/sdl/layout.h"

union SDL_Event;

namespace tavrin::platform {

// No window system can be reached (no display, or only the window library's invisible drivers).
class NoDisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SdlHostOptions {
  ScaleMode scale = ScaleMode::Fit;
};

class SdlHost final : public Host, public WindowCapture {
 public:
  // Opens the window; throws std::runtime_error with SDL's message when it cannot.
  explicit SdlHost(SdlHostOptions options = {});
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  uint32_t ticks() override;
  LocalDateTime localDateTime() override;
  void sleep(uint32_t ms) override;
  void pumpEvents() override;
  void setEventSink(EventSink* sink) override { sink_ = sink; }

  graphics::Surface& windowContents() override { return contents_; }
  void present() override;
  void presentRows(int top, int bottom) override;

  void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
  bool askOkCancel(const std::string& text, const std::string& caption) override;

  void setTitle(const std::string& title) override;
  void setWindowPosition(int x, int y) override;
  void setMenuBar(const MenuBarView& menu) override;
  void openPopupMenu() override;
  void openContextMenu(const std::vector<std::string>& items, int x, int y) override;
  bool setDisplayMode(DisplayMode mode) override;
  DisplayMode displayMode() const override;
  void showDialogs(const std::vector<DialogView>& dialogs) override;
  ScreenPoint pictureOrigin() override;
  void warpPointer(ScreenPoint origin, int x, int y) override;
  ScreenSize screenSize() override;
  bool soundDeviceAvailable() override;
  bool openAudio(int sampleRate, AudioRender render) override;
  void closeAudio() override;
  FontService& fonts() override;

  void requestWindowScreenshot(const std::string& file) override { screenshots_.push_back(file); }
  WindowCapture* windowCapture() override { return this; }

 private:
  void showUploaded(bool changed);
  struct Impl;
  void requireVisibleDriver();
  void dispatch(const SDL_Event& event);
  void dispatchPointer(const SDL_Event& event);
  void drawFrame();
  void fireTimerIfDue();
  bool runDialog(const std::string& text, const std::string& caption, bool withCancel);

  std::unique_ptr<Impl> impl_;
  EventSink* sink_ = nullptr;
  graphics::Surface contents_{graphics::kScreenWidth, graphics::kScreenHeight};
  uint32_t nextTimer_ = kTimerPeriodMs;
  std::unique_ptr<FontService> fonts_;
  std::vector<std::string> screenshots_;
};

}  // namespace tavrin::platform
