#pragma once
// A host that records what the player does: it wraps any host, passes every call through, and writes
// each input event and each answer to a question, with its time, in the replay format that a headless
// run reads (--input). The engine cannot tell it is being recorded.
//
// So that the replay reaches the same state, the engine runs on the clock a headless run has: the sum
// of the waits it asked for, kept in step with the real clock by sleeping as long as the wrapped host
// is behind it. Time the machine spends working beyond that (loading at start-up, a slow frame) is not
// made up: the game clock then lags the wall clock, as it would have been in the headless run, and
// events, the 55 ms timer and the date follow the game clock. What the real sound device mixes in its
// own time (the end of a voice) is the one thing a replay may see at another moment.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace tavrin::platform {

class RecordingHost final : public Host, private EventSink {
 public:
  // Starts the recording in `file` (made anew), first `header` as comment lines (how to replay it);
  // nullptr and `error` ("PATH: REASON") when it cannot.
  static std::unique_ptr<RecordingHost> open(std::unique_ptr<Host> inner, const std::string& file,
                                             const std::vector<std::string>& header, std::string& error);
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // Ends the recording; false and `error` when a write failed at any point.
  bool finish(std::string& error);

  uint32_t ticks() override { return now_; }
  void sleep(uint32_t ms) override;
  void pumpEvents() override;
  void setEventSink(EventSink* sink) override;
  graphics::Surface& windowContents() override { return inner_->windowContents(); }
  void present() override { inner_->present(); }
  void presentRows(int top, int bottom) override { inner_->presentRows(top, bottom); }
  void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
  bool askOkCancel(const std::string& text, const std::string& caption) override;
  void setTitle(const std::string& title) override { inner_->setTitle(title); }
  void setWindowPosition(int x, int y) override { inner_->setWindowPosition(x, y); }
  void setMenuBar(const MenuBarView& menu) override { inner_->setMenuBar(menu); }
  void openPopupMenu() override { inner_->openPopupMenu(); }
  void openContextMenu(const std::vector<std::string>& items, int x, int y) override {
    inner_->openContextMenu(items, x, y);
  }
  bool setDisplayMode(DisplayMode mode) override { return inner_->setDisplayMode(mode); }
  DisplayMode displayMode() const override { return inner_->displayMode(); }
  std::vector<ScreenPoint> windowPositionsSet() const override { return inner_->windowPositionsSet(); }
  void showDialogs(const std::vector<DialogView>& dialogs) override { inner_->showDialogs(dialogs); }
  ScreenPoint pictureOrigin() override { return inner_->pictureOrigin(); }
  void warpPointer(ScreenPoint origin, int x, int y) override;
  ScreenSize screenSize() override { return inner_->screenSize(); }
  bool soundDeviceAvailable() override { return inner_->soundDeviceAvailable(); }
  bool openAudio(int sampleRate, AudioRender render) override { return inner_->openAudio(sampleRate, std::move(render)); }
  void closeAudio() override { inner_->closeAudio(); }
  FontService& fonts() override { return inner_->fonts(); }
  LocalDateTime localDateTime() override;
  void setDateStart(const LocalDateTime& start) override;
  std::unique_ptr<Movie> openMovie(const MovieRequest& request) override { return inner_->openMovie(request); }
  void requestStop() override;
  WindowCapture* windowCapture() override { return inner_->windowCapture(); }
  AudioTap* audioTap() override { return inner_->audioTap(); }
  const ScriptedInput* scriptedInput() const override { return inner_->scriptedInput(); }

 private:
  RecordingHost(std::unique_ptr<Host> inner, std::FILE* file, std::string path);

  void onMouseMove(int x, int y) override;
  void onMouseDown(MouseButton button, int x, int y) override;
  void onMouseUp(MouseButton button, int x, int y) override;
  void onWheel(int delta) override;
  void onKeyDown(const KeyEvent& key) override;
  void onKeyUp(const KeyEvent& key) override;
  void onCloseRequest() override;
  void onTimer() override;
  void onRepaint() override;
  void onMenuCommand(MenuCommand command, int value) override;
  void onDialogInput(const DialogInput& input) override;
  void onContextMenuChoice(const std::string& item) override;

  void write(uint32_t time, const std::string& event);
  void write(const std::string& event) { write(now_, event); }

  std::unique_ptr<Host> inner_;
  uint32_t now_ = 0;        // the game clock
  uint32_t realStart_ = 0;  // the wrapped host's time at which the game clock read 0
  uint32_t nextTimer_ = kTimerPeriodMs;
  std::FILE* file_;
  std::string path_;
  std::string writeError_;
  EventSink* sink_ = nullptr;
  // The move a warp of the pointer makes the host report: the engine's own doing, not the player's.
  std::optional<std::pair<int, int>> warpEcho_;
};

}  // namespace tavrin::platform
