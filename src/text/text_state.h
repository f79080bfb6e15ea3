#pragma once
// The message reader's state and the text window's, as a save file holds them.
#include <cstdint>
#include <string>

#include "text/text_page.h"

namespace tavrin::text {

struct TextState {
  int32_t charDelay = 1;  // game ticks between typed characters ([delay n]); 0 types without pause
  int32_t waitTicks = 0;  // timer ticks the interpreter still waits (%, [wait n], typing)
  int32_t autoWait = 0;   // timer ticks left before automatic advance ends a click wait
  bool voiceWait = false; // the interpreter waits for the voice to end

  bool windowVisible = false;  // the window is shown (tw_set marks it; the next message line opens it)
  int windowY = kWindowBottomY;
  bool largeText = false;  // [2] on, [1] off
  int textColour = 0;      // colour index of the characters put next ([col n])
  std::string currentVoice;  // the voice last played by a message or the voice command
  std::string typedLine;     // what the line being typed has put so far

  TextPage page;
};

}  // namespace tavrin::text
