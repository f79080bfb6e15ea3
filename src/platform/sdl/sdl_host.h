#pragma once
// The real host on SDL2: a resizable window whose 800 × 600 picture sits under a 24-pixel menu-bar
// band, scaled to the window keeping its aspect; input, the 55 ms timer, message boxes.
#include <memory>
#include <string>

#include "platform/font_service.h"
#include "platform/host.h"

namespace tavrin::platform {

class SdlHost final : public Host {
 public:
  // Opens the window; throws std::runtime_error with SDL's message when it cannot.
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  uint32_t ticks() override;
  void sleep(uint32_t ms) override;
  void pumpEvents() override;
  void setEventSink(EventSink* sink) override { sink_ = sink; }

  graphics::Surface& windowContents() override { return contents_; }
  void present() override;

  void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
  bool askOkCancel(const std::string& text, const std::string& caption) override;

  void setTitle(const std::string& title) override;
  void setWindowPosition(int x, int y) override;
  ScreenSize screenSize() override;
  bool soundDeviceAvailable() override;
  bool openAudio(int sampleRate, AudioRender render) override;
  void closeAudio() override;
  FontService& fonts() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  EventSink* sink_ = nullptr;
  graphics::Surface contents_{graphics::kScreenWidth, graphics::kScreenHeight};
  uint32_t nextTimer_ = kTimerPeriodMs;
  std::unique_ptr<FontService> fonts_;
};

}  // namespace tavrin::platform
