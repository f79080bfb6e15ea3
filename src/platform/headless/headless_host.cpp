/*
 * Stands in for a window system with nothing real behind it: a virtual millisecond clock that only
 * sleep moves, replayed input queued by time and handed out by pumpEvents, audio pulled from the
 * render callback in step with that clock, and prompts answered from queued Answer events. now_ is
 * the shared state: it decides which events and answers are due, when the timer fires and how much
 * audio is owed.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstdio>

#include "platform/fonts/freetype_font_service.h"

namespace tavrin::platform {

// pumpEvents only ever looks at the front, so an event listed after a later-timed one waits behind
// it.
HeadlessHost::HeadlessHost(std::vector<ReplayEvent> events) : pending_(events.begin(), events.end()) {}

// Only whole seconds of virtual time count: at now_ 2500 the date moves 2 seconds.
LocalDateTime HeadlessHost::localDateTime() { return addSeconds(dateStart_.value_or(LocalDateTime{}), now_ / 1000); }

void HeadlessHost::sleep(uint32_t ms) {
  now_ += ms;
  renderAudioUntil(now_);
  clockAdvanced(now_);
}

bool HeadlessHost::openAudio(int sampleRate, AudioRender render) {
  audio_ = std::move(render);
  audioRate_ = sampleRate;
  audioFrames_ = 0;
  audioOpenedAt_ = now_;
  return true;
}

void HeadlessHost::closeAudio() { audio_ = nullptr; }

// The device consumes sampleRate frames per second of virtual time, mixed as the clock passes.
void HeadlessHost::renderAudioUntil(uint32_t now) {
  if (!audio_) return;
  // Frames owed since openAudio: at 44100 Hz and 250 ms that is 11025. The unsigned subtraction
  // stays right when now_ wraps.
  const uint64_t due = static_cast<uint64_t>(now - audioOpenedAt_) * static_cast<uint64_t>(audioRate_) / 1000;
  while (audioFrames_ < due) {
    // At most 4096 frames per callback: 11025 owed go as 4096, 4096 and 2833, each with two values
    // per frame.
    const size_t frames = static_cast<size_t>(std::min<uint64_t>(due - audioFrames_, 4096));
    block_.resize(frames * 2);
    audio_(block_.data(), frames);
    if (audioSink_) audioSink_(block_);
    if (captureAudio_) captured_.insert(captured_.end(), block_.begin(), block_.end());
    audioFrames_ += frames;
  }
}

void HeadlessHost::pumpEvents() {
  // Like a window system's timer message, a late timer fires once, not once per period missed.
  bool timerFired = false;
  while (true) {
    // A Dialog event whose dialog is not open stays at the front and holds back every event after
    // it.
    bool eventDue = !pending_.empty() && pending_.front().time <= now_ && !heldByDialog();
    bool timerDue = !timerFired && nextTimer_ <= now_;
    if (!eventDue && !timerDue) break;
    // On a tie the timer goes first; an event due earlier than the timer is delivered before it.
    if (timerDue && (!eventDue || nextTimer_ <= pending_.front().time)) {
      timerFired = true;
      // Skips every missed period: with a 50 ms period and now_ 130 the next timer is 150, however
      // late this one was.
      nextTimer_ = (now_ / kTimerPeriodMs + 1) * kTimerPeriodMs;
      if (sink_) sink_->onTimer();
      continue;
    }
    // Copied before the pop, which destroys the front element.
    ReplayEvent event = pending_.front();
    pending_.pop_front();
    deliver(event);
  }
}

bool HeadlessHost::heldByDialog() const {
  if (pending_.empty() || pending_.front().type != ReplayEvent::Type::Dialog) return false;
  const std::string& name = pending_.front().dialog.dialog;
  return std::none_of(dialogs_.begin(), dialogs_.end(), [&](const DialogView& d) { return d.name == name; });
}

// Input held by a dialog that is not open counts as none: when the game waits for the player, nothing
// else will open it.
bool HeadlessHost::hasPendingInput() const {
  if (heldByDialog()) return false;
  for (const ReplayEvent& e : pending_) {
    // Answer events are not input; only takeAnswer or deliver consume them.
    if (e.type != ReplayEvent::Type::Answer) return true;
  }
  return false;
}

void HeadlessHost::deliver(const ReplayEvent& e) {
  using Type = ReplayEvent::Type;
  if (e.type == Type::Answer) {
    answers_.push_back(e.answerYes);
    return;
  }
  if (!sink_) return;
  switch (e.type) {
    case Type::Move: sink_->onMouseMove(e.x, e.y); break;
    case Type::Down:
      contextMenu_.clear();  // a press elsewhere dismisses the context menu
      sink_->onMouseDown(e.button, e.x, e.y);
      break;
    case Type::Up: sink_->onMouseUp(e.button, e.x, e.y); break;
    case Type::Wheel: sink_->onWheel(e.wheel); break;
    case Type::KeyDown: sink_->onKeyDown(e.key); break;
    case Type::KeyUp: sink_->onKeyUp(e.key); break;
    case Type::Close: sink_->onCloseRequest(); break;
    case Type::Menu: sink_->onMenuCommand(e.menu, e.menuValue); break;
    case Type::Dialog:
    // Dialog and Debug events take the same route to the sink.
    case Type::Debug: sink_->onDialogInput(e.dialog); break;
    case Type::Popup: choosePopupItem(e.popupItem); break;
    case Type::Answer: break;
  }
}

// Ignored unless a context menu with that item is open; choosing closes it.
void HeadlessHost::choosePopupItem(const std::string& item) {
  if (std::find(contextMenu_.begin(), contextMenu_.end(), item) == contextMenu_.end()) return;
  contextMenu_.clear();
  sink_->onContextMenuChoice(item);
}

// The next answer: queued ones first, then any answer line whose time has come even if it is listed
// after the event that asks; with none, the answer is yes.
bool HeadlessHost::takeAnswer() {
  // Only due events are scanned. erase invalidates the iterator, so the loop stops at once and
  // moves at most one answer per call.
  for (auto it = pending_.begin(); it != pending_.end() && it->time <= now_; ++it) {
    if (it->type == ReplayEvent::Type::Answer) {
      answers_.push_back(it->answerYes);
      pending_.erase(it);
      break;
    }
  }
  if (answers_.empty()) return true;
  bool answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void HeadlessHost::messageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  messages_.push_back(caption + ": " + text);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  takeAnswer();
}

bool HeadlessHost::askOkCancel(const std::string& text, const std::string& caption) {
  bool yes = takeAnswer();
  messages_.push_back(caption + ": " + text + (yes ? " [OK]" : " [Cancel]"));
  return yes;
}

bool HeadlessHost::setDisplayMode(DisplayMode mode) {
  if (mode == displayMode_) return true;
  if (displayMode_ == DisplayMode::Window) {
    // Leaving window mode remembers the last window position so a later return to window mode
    // restores it.
    savedPosition_ = windowPositions_.empty() ? std::pair{0, 0} : windowPositions_.back();
  }
  // Every change is recorded; modes other than Window sit at the origin.
  windowPositions_.push_back(mode == DisplayMode::Window ? savedPosition_ : std::pair{0, 0});
  displayMode_ = mode;
  return true;
}

std::vector<ScreenPoint> HeadlessHost::windowPositionsSet() const {
  std::vector<ScreenPoint> out;
  for (const auto& [x, y] : windowPositions_) out.push_back({x, y});
  return out;
}

ScreenPoint HeadlessHost::pictureOrigin() {
  if (displayMode_ != DisplayMode::Window) return {0, 0};
  const auto [x, y] = windowPositions_.empty() ? std::pair{0, 0} : windowPositions_.back();
  // In window mode the picture starts below the menu band.
  return {x, y + kMenuBand};
}

void HeadlessHost::warpPointer(ScreenPoint origin, int x, int y) {
  const ScreenPoint now = pictureOrigin();
  ReplayEvent move;
  move.time = now_;
  move.type = ReplayEvent::Type::Move;
  // The target is given against `origin`; subtracting the current picture origin gives the
  // coordinates a Move event carries.
  move.x = origin.x + x - now.x;
  move.y = origin.y + y - now.y;
  pointerWarps_.push_back({move.x, move.y});
  // At the front and stamped now_, it is due at once and comes before anything already queued.
  pending_.push_front(move);
}

FontService& HeadlessHost::fonts() {
  // Built on first use; hosts that never draw text never load fonts.
  if (!fonts_) fonts_ = createFontService();
  return *fonts_;
}

}  // namespace tavrin::platform
