#pragma once
// The contract between the engine and the machine it runs on. The engine asks the host for time,
// sleep, events, the window contents and dialogs; it never reads the clock or the OS by itself.
// Two backends implement it: SDL (a real window) and headless (virtual time, replayed input).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/surface.h"

namespace tavrin::platform {

class FontService;

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

// Keys the engine reacts to, independent of any window system.
enum class Key {
  None, Enter, Escape, Space, Backspace, Tab, Up, Down, Left, Right, PageUp, PageDown, Home, End,
  Delete, Shift, Ctrl, Alt, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Character
};

struct KeyEvent {
  Key key = Key::None;
  char32_t character = 0;  // for Key::Character: the character, lower case for letters
};

// Receives input in the order it happened. The host calls these only from pumpEvents().
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void onMouseMove(int x, int y) = 0;  // coordinates in the 800 × 600 picture
  virtual void onMouseDown(MouseButton button, int x, int y) = 0;
  virtual void onMouseUp(MouseButton button, int x, int y) = 0;
  virtual void onWheel(int delta) = 0;  // positive = away from the player (up)
  virtual void onKeyDown(const KeyEvent& key) = 0;
  virtual void onKeyUp(const KeyEvent& key) = 0;
  virtual void onCloseRequest() = 0;  // the window's close button
  virtual void onTimer() = 0;         // the 55 ms timer
  virtual void onRepaint() = 0;       // the window's contents were lost and must be drawn again
};

enum class MessageIcon { Information, Warning, Stop };

struct ScreenSize {
  int width = 0;
  int height = 0;
};

class Host {
 public:
  static constexpr uint32_t kTimerPeriodMs = 55;

  virtual ~Host() = default;

  // Milliseconds since the host started (virtual in the headless backend).
  virtual uint32_t ticks() = 0;
  virtual void sleep(uint32_t ms) = 0;
  // Dispatches pending input to the sink and fires the 55 ms timer when it is due.
  virtual void pumpEvents() = 0;
  virtual void setEventSink(EventSink* sink) = 0;

  // What the player sees: an 800 × 600 picture. present() shows its current state.
  virtual graphics::Surface& windowContents() = 0;
  virtual void present() = 0;

  // Texts are UTF-8.
  virtual void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
  // A question with OK and Cancel; true for OK.
  virtual bool askOkCancel(const std::string& text, const std::string& caption) = 0;

  virtual void setTitle(const std::string& title) = 0;
  virtual void setWindowPosition(int x, int y) = 0;
  virtual ScreenSize screenSize() = 0;
  virtual bool soundDeviceAvailable() = 0;
  // Opens the sound device for 16-bit stereo at `sampleRate` Hz; the host then calls `render` for
  // each block of frames it needs (from its audio thread, or on virtual time). False without a device.
  using AudioRender = std::function<void(int16_t* out, size_t frames)>;
  virtual bool openAudio(int sampleRate, AudioRender render) = 0;
  virtual void closeAudio() = 0;
  // Faces, glyph bitmaps and ordinary text output; made on first use.
  virtual FontService& fonts() = 0;

  // Called after the clock has advanced (by a sleep or while pumping events), with the new time.
  // The runner uses it for timed screenshots and the run limit, which must also fire inside long effects.
  void setClockObserver(std::function<void(uint32_t)> observer) { clockObserver_ = std::move(observer); }

 protected:
  void clockAdvanced(uint32_t now) {
    if (clockObserver_) clockObserver_(now);
  }

 private:
  std::function<void(uint32_t)> clockObserver_;
};

// Holds a named lock for the life of the process, so that a second copy of the engine can refuse to start.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
};

// Takes the lock `name` inside directory `dir` (created when missing). nullptr when another process holds it.
std::unique_ptr<InstanceLock> acquireInstanceLock(const std::string& dir, const std::string& name);

}  // namespace tavrin::platform
