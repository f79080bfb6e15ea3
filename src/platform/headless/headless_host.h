#pragma once
// The deterministic host: virtual time (a sleep returns at once and advances the clock), input from a
// replay file, the window contents kept in memory, questions answered from the replay.
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/font_service.h"
#include "platform/headless/replay.h"
#include "platform/host.h"

namespace tavrin::platform {

class HeadlessHost final : public Host, public AudioTap, public ScriptedInput {
 public:
  explicit HeadlessHost(std::vector<ReplayEvent> events = {});

  uint32_t ticks() override { return now_; }
  void sleep(uint32_t ms) override;
  void pumpEvents() override;
  void setEventSink(EventSink* sink) override { sink_ = sink; }

  graphics::Surface& windowContents() override { return contents_; }
  void present() override { ++presentCount_; }

  void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
  bool askOkCancel(const std::string& text, const std::string& caption) override;

  void setTitle(const std::string& title) override { title_ = title; }
  void setWindowPosition(int x, int y) override { windowPositions_.push_back({x, y}); }
  void setMenuBar(const MenuBarView& menu) override { menuBar_ = menu; }
  void openPopupMenu() override { ++popupMenuOpenings_; }
  // A replay's popup event chooses from it; a pointer press dismisses it.
  void openContextMenu(const std::vector<std::string>& items, int, int) override { contextMenu_ = items; }
  const std::vector<std::string>& contextMenu() const { return contextMenu_; }
  // Leaving window mode puts the window at the screen's corner, coming back puts it where it was; both
  // count as window positions.
  bool setDisplayMode(DisplayMode mode) override;
  DisplayMode displayMode() const override { return displayMode_; }
  std::vector<ScreenPoint> windowPositionsSet() const override;
  // A replay's dialog event waits until the dialog it names is open.
  void showDialogs(const std::vector<DialogView>& dialogs) override { dialogs_ = dialogs; }
  const std::vector<DialogView>& dialogs() const { return dialogs_; }
  // The picture lies below the 24-pixel menu band of a window at its last position, or at the
  // screen's corner in the other modes.
  ScreenPoint pictureOrigin() override;
  // Queues the move to the new position as the next event, as a window system reports a warp.
  void warpPointer(ScreenPoint origin, int x, int y) override;
  ScreenSize screenSize() override { return {1920, 1080}; }
  LocalDateTime localDateTime() override;
  // A virtual sound device: it always exists and mixes on virtual time.
  bool soundDeviceAvailable() override { return true; }
  bool openAudio(int sampleRate, AudioRender render) override;
  void closeAudio() override;
  // Keep what the device mixed, 16-bit stereo at its rate, for listening to a run.
  void captureAudio(bool on) { captureAudio_ = on; }
  const std::vector<int16_t>& capturedAudio() const { return captured_; }
  // Hand each block the device mixes to `sink` as it is mixed, keeping none of it (a capture file).
  void streamAudio(std::function<void(std::span<const int16_t>)> sink) override { audioSink_ = std::move(sink); }
  AudioTap* audioTap() override { return this; }
  const ScriptedInput* scriptedInput() const override { return this; }
  FontService& fonts() override;

  // What the run showed, for tests and the state dump.
  const std::vector<std::string>& messages() const { return messages_; }
  const std::string& title() const { return title_; }
  int presentCount() const { return presentCount_; }
  // Every position the window was moved to, in order.
  const std::vector<std::pair<int, int>>& windowPositions() const { return windowPositions_; }
  // Input events (other than answers to questions) still to come.
  bool hasPendingInput() const override;
  const MenuBarView& menuBar() const { return menuBar_; }
  int popupMenuOpenings() const { return popupMenuOpenings_; }
  // Where each warp put the pointer, in picture coordinates.
  const std::vector<std::pair<int, int>>& pointerWarps() const { return pointerWarps_; }

 private:
  void deliver(const ReplayEvent& event);
  // The first pending event is input to a dialog that is not open: it and every later event wait.
  bool heldByDialog() const;
  void choosePopupItem(const std::string& item);
  void renderAudioUntil(uint32_t now);
  bool takeAnswer();

  uint32_t now_ = 0;
  uint32_t nextTimer_ = kTimerPeriodMs;
  std::deque<ReplayEvent> pending_;
  std::deque<bool> answers_;
  EventSink* sink_ = nullptr;
  graphics::Surface contents_{graphics::kScreenWidth, graphics::kScreenHeight};
  std::vector<std::string> messages_;
  std::string title_;
  int presentCount_ = 0;
  std::vector<std::pair<int, int>> windowPositions_;
  MenuBarView menuBar_;
  int popupMenuOpenings_ = 0;
  DisplayMode displayMode_ = DisplayMode::Window;
  std::pair<int, int> savedPosition_;  // the window's place before it left window mode
  std::vector<DialogView> dialogs_;
  std::vector<std::string> contextMenu_;  // the open context menu's items, empty when none is open
  std::vector<std::pair<int, int>> pointerWarps_;
  AudioRender audio_;
  int audioRate_ = 0;
  uint64_t audioFrames_ = 0;     // frames mixed since the device opened
  uint32_t audioOpenedAt_ = 0;
  bool captureAudio_ = false;
  std::vector<int16_t> captured_;
  std::function<void(std::span<const int16_t>)> audioSink_;
  std::vector<int16_t> block_;
  std::unique_ptr<FontService> fonts_;
};

}  // namespace tavrin::platform
