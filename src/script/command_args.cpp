/*
 * Splits the argument forms of chain and call, of if, and of comma lists. Each result is a view
 * into the given text, so that text must outlive it. splitScriptTarget and splitIfLine look no
 * further than the fixed line offsets kTargetScanEnd and kConditionCloseEnd.
 */
#include "script/command_args.h"

#include <algorithm>

#include "script/command_table.h"

namespace tavrin::script {
namespace {

constexpr size_t kTargetScanEnd = 99;
constexpr size_t kConditionCloseEnd = 199;

}  // namespace

ScriptTarget splitScriptTarget(std::string_view line, size_t offset) {
  ScriptTarget target;
  if (offset >= line.size()) return target;
  // The scan starts one byte after offset, so a leading ':' or blank is part of the file name. For
  // "*chain a:b" with offset 7, the file is "a" and the label is "b".
  size_t end = offset + 1;
  for (; end < line.size() && end <= kTargetScanEnd; ++end) {
    if (line[end] == ' ') break;
    if (line[end] == ':') {
      target.hasLabel = true;
      target.label = line.substr(end + 1);
      break;
    }
  }
  target.file = line.substr(offset, end - offset);
  return target;
}

IfLine splitIfLine(std::string_view line) {
  IfLine parts;
  const size_t start = std::min(static_cast<size_t>(kCommandTable[kCmdIf].argumentOffset), line.size());
  parts.condition = line.substr(start);
  // Only a prefix of 200 bytes is searched, so a ")" beyond offset 199 is not found.
  const size_t close = line.substr(0, std::min(line.size(), kConditionCloseEnd + 1)).find(')', start);
  if (close == std::string_view::npos) return parts;
  parts.closed = true;
  const size_t then = std::min(line.find_first_not_of(' ', close + 1), line.size());
  parts.thenPart = line.substr(then);
  return parts;
}

std::vector<std::string_view> splitCommas(std::string_view text, size_t maxParts) {
  std::vector<std::string_view> parts;
  for (;;) {
    // Once maxParts - 1 parts exist, no more commas are looked for, so the last part keeps the
    // rest of the text.
    const size_t comma = parts.size() + 1 < maxParts ? text.find(',') : std::string_view::npos;
    parts.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    text.remove_prefix(comma + 1);
  }
}

int32_t decimalAt(const std::vector<std::string_view>& parts, size_t index) {
  return index < parts.size() ? parseDecimal(parts[index]) : 0;
}

}  // namespace tavrin::script
