#pragma once
// The message reader: types a script text line into the window character by character, with its
// mark-up (waits, size and colour, inline commands, names and variables), writing the message log as
// it goes. It keeps its place in the interpreter's line buffer, so a line can span many game ticks.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_state.h"
#include "script/variables.h"
#include "text/message_log.h"
#include "text/text_window.h"

namespace tavrin::text {

// Marks in a message line that act instead of being typed (Shift-JIS codes).
inline constexpr uint32_t kPageWaitMark = 0x81A5;    // ▼ wait, then a new page
inline constexpr uint32_t kNewPageMark = 0x81A4;     // ▽ a new page at once
inline constexpr uint32_t kInPageWaitMark = 0x81AC;  // 〓 wait on the same page

// Automatic advance runs at speed S026 = 1 (fastest) … 10 (slowest), as the speed gauge sets it; a script's
// other values count as the nearest of 0 … 10.
inline constexpr int kMaxAutoSpeed = 10;
// Waits and typing delays written in the text ([wait N], %N, [delay N]) count timer ticks up to about a
// minute; larger (or negative) numbers are cut to 0 … this.
inline constexpr int32_t kMaxMarkupTicks = 1091;

// What the reader asks of the rest of the engine.
class MessageActions {
 public:
  virtual ~MessageActions() = default;
  virtual void graphicTag(std::string_view argument) = 0;         // [gra …]: as the gra command
  virtual void clearPictureTag(std::string_view argument) = 0;    // [clrb …]: as the clrb command
  virtual void voiceTag(std::string_view name) = 0;               // [voice …]: play it
  virtual int32_t evaluateTag(std::string_view expression) = 0;   // [? …]
  virtual void refresh() = 0;                                     // show the window as drawn so far
  // A line is done with (ended, or its rest dropped by a wait or a new page): the text typed from it,
  // Shift-JIS, without the picture characters.
  virtual void lineTyped(std::string_view text, bool nameLine) = 0;
};

struct MessageReader {
  TextWindowContext& window;
  script::ScriptState& script;
  MessageLog& log;
  const std::array<std::string, script::kStringSlots>& strings;
  bool tameNames;   // game flag F028: slots 0 and 1 read "へたれ" through "＄"
  bool skipping;    // skip level ≠ 0
  bool typingOn;    // the setting Delay is 0
  int autoSpeed;    // S026
  MessageActions& actions;
};

// Reads on from script.linePos. Returns true when the interpreter's step must end (a typing pause, a
// timed wait or a click wait); script.needLine is set once the line is done with.
bool readMessageLine(MessageReader& r);

// A click wait begins (a wait line, "▼" or "〓"): closes the log line when asked, prepares the click
// icon and computes the automatic-advance wait. The caller sets clickWaitKind.
void prepareClickWait(MessageReader& r, bool closesLogLine);

}  // namespace tavrin::text
