#pragma once
// The contract between the engine and the machine it runs on. The engine asks the host for time,
// sleep, events, the window contents and dialogs; it never reads the clock or the OS by itself.
// Two backends implement it: SDL (a real window) and headless (virtual time, replayed input).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/surface.h"
#include "platform/dialog_view.h"
#include "platform/local_time.h"
#include "platform/movie.h"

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
  bool repeat = false;     // sent again by the keyboard's auto-repeat while the key is held
};

// The main window's menu bar and its pop-up menu, named after their controls. The engine owns their
// state (captions, which are enabled or shown) and the host draws them and reports clicks.
enum class MenuCommand {
  SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7,
  TrackBar1, N1, N2, N6, N7
};

inline constexpr const char* kMenuCommandNames[] = {
    "SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6",
    "SpeedButton7", "TrackBar1",    "N1",           "N2",           "N6",           "N7"};

inline const char* menuCommandName(MenuCommand command) { return kMenuCommandNames[static_cast<int>(command)]; }

struct MenuEntry {
  MenuCommand command = MenuCommand::SpeedButton1;
  std::string caption;  // UTF-8
  bool visible = true;
  bool enabled = true;
  uint32_t captionColour = 0;  // 0xRRGGBB
};

struct MenuBarView {
  bool enabled = true;               // the bar as a whole
  std::vector<MenuEntry> buttons;    // left to right
  bool trackBarVisible = false;      // the automatic-advance speed slider, positions 1–10
  int trackBarPosition = 8;
  std::vector<MenuEntry> popupItems;  // in menu order
};

// In window mode the menu bar takes this band above the picture.
inline constexpr int kMenuBand = 24;

// How the window is presented: a normal window with the menu bar above the picture, a borderless
// window at the desktop's top-left corner, or full screen with the picture scaled to the display.
enum class DisplayMode { Window, Borderless, FullScreen };

struct ScreenPoint {
  int x = 0;
  int y = 0;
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
  // A menu-bar button or pop-up item was chosen; `value` is the slider position for TrackBar1.
  virtual void onMenuCommand(MenuCommand command, int value) = 0;
  // The player changed a control of an open dialog (or pressed its button).
  virtual void onDialogInput(const DialogInput& input) {}
  // The player chose `item` (its caption) of the context menu that was open.
  virtual void onContextMenuChoice(const std::string& item) {}
};

enum class MessageIcon { Information, Warning, Stop };

// Abilities only some backends have. The runner asks the host for them (Host::windowCapture() …) instead
// of knowing which backend it drives; a backend without one answers nullptr.
class WindowCapture {
 public:
  virtual ~WindowCapture() = default;
  // Saves the whole window as the player sees it (menu bar, picture, margins) as PNG when the host
  // draws its next frame.
  virtual void requestWindowScreenshot(const std::string& file) = 0;
};

class AudioTap {
 public:
  virtual ~AudioTap() = default;
  // Hands each block the sound device mixes (16-bit stereo at its rate) to `sink` as it is mixed;
  // nullptr stops.
  virtual void streamAudio(std::function<void(std::span<const int16_t>)> sink) = 0;
};

class ScriptedInput {
 public:
  virtual ~ScriptedInput() = default;
  // Input events (other than answers to questions) still to come.
  virtual bool hasPendingInput() const = 0;
};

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
  // Shows the current state where the caller changed only the rows top ≤ y < bottom since its last
  // present; a backend may compare just those rows. Anything else drawn meanwhile is shown by the next
  // present(), at the latest.
  virtual void presentRows(int top, int bottom) { present(); }

  // Texts are UTF-8.
  virtual void messageBox(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
  // A question with OK and Cancel; true for OK.
  virtual bool askOkCancel(const std::string& text, const std::string& caption) = 0;

  virtual void setTitle(const std::string& title) = 0;
  virtual void setWindowPosition(int x, int y) = 0;
  // The menu bar to show from now on, and its pop-up menu opened below its first button.
  virtual void setMenuBar(const MenuBarView& menu) = 0;
  virtual void openPopupMenu() = 0;
  // A context menu of `items` (UTF-8 captions) at the picture point (x, y); a choice reaches the sink as
  // onContextMenuChoice, a dismissed menu sends nothing.
  virtual void openContextMenu(const std::vector<std::string>& items, int x, int y) {}
  // Switches the presentation; false (and the window mode kept or restored) when it cannot.
  virtual bool setDisplayMode(DisplayMode mode) = 0;
  virtual DisplayMode displayMode() const { return DisplayMode::Window; }
  // Every position the window was put at, in order, where the host keeps them (the headless one does).
  virtual std::vector<ScreenPoint> windowPositionsSet() const { return {}; }
  // The dialogs open from now on (empty: none), drawn over the main window until the next call.
  virtual void showDialogs(const std::vector<DialogView>& dialogs) {}
  // Where the picture's top-left corner lies on the screen now.
  virtual ScreenPoint pictureOrigin() = 0;
  // Moves the pointer to the picture point (x, y) of a picture whose origin is at `origin` on the
  // screen. Like a real move, the pointer's new position then reaches the sink as a move event.
  virtual void warpPointer(ScreenPoint origin, int x, int y) = 0;
  virtual ScreenSize screenSize() = 0;
  virtual bool soundDeviceAvailable() = 0;
  // Opens the sound device for 16-bit stereo at `sampleRate` Hz; the host then calls `render` for
  // each block of frames it needs (from its audio thread, or on virtual time). False without a device.
  using AudioRender = std::function<void(int16_t* out, size_t frames)>;
  virtual bool openAudio(int sampleRate, AudioRender render) = 0;
  virtual void closeAudio() = 0;
  // Faces, glyph bitmaps and ordinary text output; made on first use.
  virtual FontService& fonts() = 0;
  // The local date and time now. After setDateStart it is that start advanced by the clock; otherwise the
  // machine's local time with a window, 2000-01-01 00:00:00 plus the clock in the headless backend.
  virtual LocalDateTime localDateTime() = 0;
  virtual void setDateStart(const LocalDateTime& start) { dateStart_ = start; }
  // Opens a movie file for playback; nullptr when it cannot be played.
  virtual std::unique_ptr<Movie> openMovie(const MovieRequest& request) { return openMovieFile(request); }

  // Called after the clock has advanced (by a sleep or while pumping events), with the new time.
  // The runner uses it for timed screenshots and the run limit, which must also fire inside long effects.
  void setClockObserver(std::function<void(uint32_t)> observer) { clockObserver_ = std::move(observer); }

  // The run is ending (its time limit, a signal): from now on waits return at once, effects jump to
  // their end, message boxes answer Cancel and the interpreter ends its step, so the main loop regains
  // control wherever the engine was.
  virtual void requestStop() { stopRequested_ = true; }
  bool stopRequested() const { return stopRequested_; }

  // The optional abilities; nullptr when this backend lacks them.
  virtual WindowCapture* windowCapture() { return nullptr; }
  virtual AudioTap* audioTap() { return nullptr; }
  virtual const ScriptedInput* scriptedInput() const { return nullptr; }

 protected:
  void clockAdvanced(uint32_t now) {
    if (clockObserver_) clockObserver_(now);
  }
  std::optional<LocalDateTime> dateStart_;

 private:
  std::function<void(uint32_t)> clockObserver_;
  bool stopRequested_ = false;
};

// Holds a named lock for the life of the process, so that a second copy of the engine can refuse to start.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
};

// Why no lock was taken: another process holds it, or the lock file cannot be made at all (a read-only
// folder), in which case `error` says why ("PATH: REASON").
enum class LockFailure { None, HeldByAnother, Unavailable };

// Takes the lock `name` inside directory `dir` (created when missing). nullptr when it cannot be taken.
std::unique_ptr<InstanceLock> acquireInstanceLock(const std::string& dir, const std::string& name,
                                                  LockFailure* failure = nullptr, std::string* error = nullptr);

}  // namespace tavrin::platform
