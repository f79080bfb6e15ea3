#pragma once
// The message log behind the backlog: the last 1000 completed lines of the text the window showed, and
// the line being written. A line is Shift-JIS text of at most 69 bytes, or a voice marker "@" + name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::text {

inline constexpr int kLogSlots = 1001;
inline constexpr int kLogSlotBytes = 70;
inline constexpr int kLogMaxLines = 1000;

struct MessageLog {
  std::vector<char> logLines = std::vector<char>(static_cast<size_t>(kLogSlots) * kLogSlotBytes, 0);
  int logCount = 0;  // completed lines; slot logCount is the one being written
  int logPos = 0;    // logCount × 70 + bytes written

  void clear();
  // Appends one byte to the line being written; bytes past the 69th are dropped.
  void logAppendByte(uint8_t byte);
  // Closes the line being written; with 1000 lines complete the oldest is dropped.
  void logEndLine();
  // Appends "@" and the voice name to the line being written and closes it.
  void logVoice(std::string_view name);

  // Completed line i (0 the oldest), without its NUL.
  std::string_view line(int i) const;
  // Bytes written to the line being written so far.
  std::string_view pendingLine() const;
};

}  // namespace tavrin::text
