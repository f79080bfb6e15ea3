#pragma once
// The deterministic host: virtual time (a sleep returns at once and advances the clock), input from a
// replay file, the window contents kept in memory, questions answered from the replay.
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/font_service.h"
#include "platform/headless/replay.h"
#include "platform/host.h"

namespace tavrin::platform {

class HeadlessHost final : public Host {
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
  ScreenSize screenSize() override { return {1920, 1080}; }
  bool soundDeviceAvailable() override { return false; }
  FontService& fonts() override;

  // What the run showed, for tests and the state dump.
  const std::vector<std::string>& messages() const { return messages_; }
  const std::string& title() const { return title_; }
  int presentCount() const { return presentCount_; }
  // Every position the window was moved to, in order.
  const std::vector<std::pair<int, int>>& windowPositions() const { return windowPositions_; }
  // Input events (other than answers to questions) still to come.
  bool hasPendingInput() const;

 private:
  void deliver(const ReplayEvent& event);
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
  std::unique_ptr<FontService> fonts_;
};

}  // namespace tavrin::platform
