/*
 * Matches a command line against the command table by prefix, extracts its argument text, and
 * reads decimals the way atol does, but with wrapping 32-bit arithmetic.
 */
#include "script/command_table.h"

#include "base/encoding.h"

namespace tavrin::script {

int matchCommand(std::string_view line) {
  if (line.empty()) return -1;
  // The marker byte is skipped without being checked. When names share a prefix, table order
  // decides which one matches.
  std::string_view rest = line.substr(1);
  for (int i = 0; i < kCommandCount; ++i) {
    std::string_view name = kCommandTable[static_cast<size_t>(i)].name;
    if (text::startsWithFolded(rest, name)) return i;
  }
  return -1;
}

std::string_view commandArgument(std::string_view line, int index) {
  // index must be a valid table index; it is not range-checked here.
  size_t offset = static_cast<size_t>(kCommandTable[static_cast<size_t>(index)].argumentOffset);
  return offset < line.size() ? line.substr(offset) : std::string_view{};
}

int32_t parseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;  // wraps like a 32-bit long instead of overflowing
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  // The negation is done in unsigned arithmetic, so "-2147483648" stays defined: 0u - 2147483648u
  // gives 2147483648u, which converts to INT32_MIN.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace tavrin::script
