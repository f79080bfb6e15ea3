/*
 * Keeps a text log in fixed-size slots of one flat buffer. Bytes go into the pending slot at
 * logPos, and logEndLine closes that slot. Once kLogMaxLines lines are held, the oldest is dropped
 * by shifting the rest down.
 */
#include "text/message_log.h"

#include <algorithm>
#include <cstring>

namespace tavrin::text {
namespace {

size_t slotStart(int slot) { return static_cast<size_t>(slot) * kLogSlotBytes; }

}  // namespace

void MessageLog::clear() {
  std::fill(logLines.begin(), logLines.end(), 0);
  logCount = 0;
  logPos = 0;
}

void MessageLog::logAppendByte(uint8_t byte) {
  // Leaves one byte of the slot free for the terminating zero; any bytes past that are dropped.
  if (logPos - static_cast<int>(slotStart(logCount)) >= kLogSlotBytes - 1) return;
  logLines[static_cast<size_t>(logPos++)] = static_cast<char>(byte);
}

void MessageLog::logEndLine() {
  logLines[static_cast<size_t>(logPos)] = 0;
  if (logCount == kLogMaxLines) {
    // The just-ended line moves down too, so logCount stays the same. The pending slot is then the
    // one after it, and its stale first byte is cleared below.
    std::memmove(logLines.data(), logLines.data() + slotStart(1), slotStart(kLogMaxLines));
  } else {
    ++logCount;
  }
  logPos = static_cast<int>(slotStart(logCount));
  logLines[static_cast<size_t>(logPos)] = 0;
}

void MessageLog::logVoice(std::string_view name) {
  logAppendByte('@');
  for (char c : name) logAppendByte(static_cast<uint8_t>(c));
  logEndLine();
}

std::string_view MessageLog::line(int i) const {
  if (i < 0 || i >= logCount) return {};
  const char* start = logLines.data() + slotStart(i);
  // strnlen stops at the slot's end even if no zero is found.
  return {start, strnlen(start, kLogSlotBytes)};
}

std::string_view MessageLog::pendingLine() const {
  const char* start = logLines.data() + slotStart(logCount);
  return {start, static_cast<size_t>(logPos) - slotStart(logCount)};
}

}  // namespace tavrin::text
