#include "platform/headless/recording_host.h"

#include <cerrno>
#include <cstring>

#include "platform/headless/replay.h"

namespace tavrin::platform {
namespace {

const char* buttonName(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return "left";
    case MouseButton::Right: return "right";
    case MouseButton::Middle: return "middle";
  }
  return "left";
}

std::string point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// How far the wrapped host's clock may run ahead of the game clock before the difference is given up
// instead of being made up by skipping waits.
constexpr uint32_t kMaxLagMs = 100;

}  // namespace

std::unique_ptr<RecordingHost> RecordingHost::open(std::unique_ptr<Host> inner, const std::string& file,
                                                   const std::vector<std::string>& header, std::string& error) {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (!out) {
    error = file + ": " + std::strerror(errno);
    return nullptr;
  }
  for (const std::string& line : header) std::fprintf(out, "# %s\n", line.c_str());
  return std::unique_ptr<RecordingHost>(new RecordingHost(std::move(inner), out, file));
}

RecordingHost::RecordingHost(std::unique_ptr<Host> inner, std::FILE* file, std::string path)
    : inner_(std::move(inner)), file_(file), path_(std::move(path)) {
  realStart_ = inner_->ticks();
}

RecordingHost::~RecordingHost() {
  std::string ignored;
  finish(ignored);
}

void RecordingHost::sleep(uint32_t ms) {
  now_ += ms;
  const uint32_t due = realStart_ + now_;
  const uint32_t real = inner_->ticks();
  if (due > real) inner_->sleep(due - real);
  else if (real - due > kMaxLagMs) realStart_ = real - now_;
  clockAdvanced(now_);
}

// Like a headless run: a due timer fires (once, however late) before the events of this pass.
void RecordingHost::pumpEvents() {
  if (nextTimer_ <= now_) {
    nextTimer_ = (now_ / kTimerPeriodMs + 1) * kTimerPeriodMs;
    if (sink_) sink_->onTimer();
  }
  inner_->pumpEvents();
  clockAdvanced(now_);
}

LocalDateTime RecordingHost::localDateTime() {
  return dateStart_ ? addSeconds(*dateStart_, now_ / 1000) : inner_->localDateTime();
}

bool RecordingHost::finish(std::string& error) {
  if (file_) {
    if (std::fclose(file_) != 0 && writeError_.empty()) writeError_ = path_ + ": " + std::strerror(errno);
    file_ = nullptr;
  }
  error = writeError_;
  return writeError_.empty();
}

void RecordingHost::write(uint32_t time, const std::string& event) {
  if (!file_) return;
  // Each line reaches the file at once, so a run that crashes keeps what led to the crash.
  if (std::fprintf(file_, "%u %s\n", time, event.c_str()) < 0 || std::fflush(file_) != 0) {
    if (writeError_.empty()) writeError_ = path_ + ": " + std::strerror(errno);
  }
}

void RecordingHost::setEventSink(EventSink* sink) {
  sink_ = sink;
  inner_->setEventSink(sink ? this : nullptr);
}

void RecordingHost::setDateStart(const LocalDateTime& start) {
  Host::setDateStart(start);
  inner_->setDateStart(start);
}

void RecordingHost::requestStop() {
  Host::requestStop();
  inner_->requestStop();
}

// The time is taken when the question is asked: a replay must have the answer ready by then.
void RecordingHost::messageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  const uint32_t asked = inner_->ticks();
  inner_->messageBox(text, caption, icon);
  write(asked, "answer yes");
}

bool RecordingHost::askOkCancel(const std::string& text, const std::string& caption) {
  const uint32_t asked = inner_->ticks();
  const bool yes = inner_->askOkCancel(text, caption);
  write(asked, yes ? "answer yes" : "answer no");
  return yes;
}

void RecordingHost::warpPointer(ScreenPoint origin, int x, int y) {
  warpEcho_ = {x, y};
  inner_->warpPointer(origin, x, y);
}

void RecordingHost::onMouseMove(int x, int y) {
  if (warpEcho_ && *warpEcho_ == std::pair{x, y}) {
    warpEcho_.reset();
  } else {
    warpEcho_.reset();
    write("move " + point(x, y));
  }
  if (sink_) sink_->onMouseMove(x, y);
}

void RecordingHost::onMouseDown(MouseButton button, int x, int y) {
  write(std::string("down ") + buttonName(button) + " " + point(x, y));
  if (sink_) sink_->onMouseDown(button, x, y);
}

void RecordingHost::onMouseUp(MouseButton button, int x, int y) {
  write(std::string("up ") + buttonName(button) + " " + point(x, y));
  if (sink_) sink_->onMouseUp(button, x, y);
}

void RecordingHost::onWheel(int delta) {
  write("wheel " + std::to_string(delta));
  if (sink_) sink_->onWheel(delta);
}

// A key without a name in the replay format (a character beyond ASCII) cannot be written; the engine
// reacts to none of those.
void RecordingHost::onKeyDown(const KeyEvent& key) {
  if (const std::string name = keyName(key); !name.empty()) write("keydown " + name + (key.repeat ? " repeat" : ""));
  if (sink_) sink_->onKeyDown(key);
}

void RecordingHost::onKeyUp(const KeyEvent& key) {
  if (const std::string name = keyName(key); !name.empty()) write("keyup " + name);
  if (sink_) sink_->onKeyUp(key);
}

void RecordingHost::onCloseRequest() {
  write("close");
  if (sink_) sink_->onCloseRequest();
}

void RecordingHost::onTimer() {}  // the timer runs on the game clock (pumpEvents)

void RecordingHost::onRepaint() {
  if (sink_) sink_->onRepaint();
}

void RecordingHost::onMenuCommand(MenuCommand command, int value) {
  std::string event = std::string("menu ") + menuCommandName(command);
  if (command == MenuCommand::TrackBar1) event += " " + std::to_string(value);
  write(event);
  if (sink_) sink_->onMenuCommand(command, value);
}

// The value runs to the end of the line; a '#' in it would start a comment there, so the line keeps the
// value only up to it (a name or font holds none).
void RecordingHost::onDialogInput(const DialogInput& input) {
  // The debug panel's input is written as the debug event, which does not wait for a dialog.
  std::string event = (input.dialog == "debug" ? "debug " : "dialog " + input.dialog + " ") + input.control;
  if (!input.value.empty()) event += " " + input.value.substr(0, input.value.find_first_of("#\r\n"));
  write(event);
  if (sink_) sink_->onDialogInput(input);
}

void RecordingHost::onContextMenuChoice(const std::string& item) {
  write("popup " + item);
  if (sink_) sink_->onContextMenuChoice(item);
}

}  // namespace tavrin::platform
