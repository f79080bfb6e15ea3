#pragma once
// The argument forms that several commands share, split the one way the engine reads them (the
// linter uses the same functions, so its warnings never disagree with a run).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrin::script {

// `chain` and `call`: scanning from the argument's second byte up to line offset 99, a blank ends the
// file name (the rest is ignored) and ":" starts the label, which is the rest of the line.
struct ScriptTarget {
  std::string_view file;
  std::string_view label;
  bool hasLabel = false;
};

ScriptTarget splitScriptTarget(std::string_view line, size_t argumentOffset);

// `if`: the condition starts at offset 4; the then-part follows the first ")" — looked for up to line
// offset 199 — and the blanks after it. Without that ")" the line has no then-part and counts as false.
inline constexpr size_t kThenPartMaxBytes = 200;

struct IfLine {
  bool closed = false;
  std::string_view condition;
  std::string_view thenPart;
};

IfLine splitIfLine(std::string_view line);

// Splits "a,b,c" at its commas into at most `maxParts` parts, the last keeping any further commas;
// an empty text is one empty part.
std::vector<std::string_view> splitCommas(std::string_view text, size_t maxParts = std::string_view::npos);

// The decimal in `parts[index]`, or 0 when there are fewer parts.
int32_t decimalAt(const std::vector<std::string_view>& parts, size_t index);

}  // namespace tavrin::script
