#pragma once
// An event sink that ignores everything, for tests that override the one event they watch.
#include "platform/host.h"

namespace tavrin::fixtures {

struct QuietSink : platform::EventSink {
  void onMouseMove(int, int) override {}
  void onMouseDown(platform::MouseButton, int, int) override {}
  void onMouseUp(platform::MouseButton, int, int) override {}
  void onWheel(int) override {}
  void onKeyDown(const platform::KeyEvent&) override {}
  void onKeyUp(const platform::KeyEvent&) override {}
  void onCloseRequest() override {}
  void onTimer() override {}
  void onRepaint() override {}
  void onMenuCommand(platform::MenuCommand, int) override {}
};

}  // namespace tavrin::fixtures
