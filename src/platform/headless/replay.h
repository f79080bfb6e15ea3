#pragma once
// Replay files: one input event per line, "MS EVENT ARGS"; '#' starts a comment. MS is the time in
// milliseconds since start; coordinates are in the 800 × 600 picture.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace tavrin::platform {

struct ReplayEvent {
  enum class Type { Move, Down, Up, Wheel, KeyDown, KeyUp, Close, Answer };
  uint32_t time = 0;
  Type type = Type::Move;
  MouseButton button = MouseButton::Left;
  int x = 0, y = 0;
  int wheel = 0;
  KeyEvent key;
  bool answerYes = true;
};

struct ReplayParse {
  std::vector<ReplayEvent> events;  // in time order; equal times keep their file order
  std::string error;                // "line N: ..." for the first bad line
};

// Expands the shorthand events: click = move, down, up; rclick likewise; key = keydown, keyup.
ReplayParse parseReplay(std::string_view text);

// Key names: Enter, Escape, Space, Backspace, Up, Down, Shift, Ctrl, F1 … F12, or one character.
std::optional<KeyEvent> keyFromName(std::string_view name);

}  // namespace tavrin::platform
