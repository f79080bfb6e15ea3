#pragma once
// The message reader's waits and the text page as typed so far.
#include <cstdint>
#include <string>

namespace tavrin::text {

struct TextState {
  int32_t charDelay = 1;  // timer ticks between typed characters
  int32_t waitTicks = 0;  // a timed wait in progress
  int32_t autoWait = 0;   // ticks left before automatic advance
  bool voiceWait = false; // the interpreter waits for the voice to end
  bool windowVisible = false;  // the text window is to be shown by the next text or page start

  std::string page;       // Shift-JIS text written since the page started, rows separated by '\n'
  int cursorRow = 0;
  int cursorCol = 0;
};

}  // namespace tavrin::text
