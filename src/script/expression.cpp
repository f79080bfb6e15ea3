#include "script/expression.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace tavrin::script {
namespace {

// A script line holds at most 2047 bytes and a NUL, so any assignment list from a line fits.
constexpr size_t kAssignmentBytes = 2048;
// The condition of `if` is read into a buffer of this size; bytes beyond it are not seen.
constexpr size_t kConditionBytes = 100;
constexpr size_t kRandomDigits = 7;

enum class Op : uint8_t { Add, Subtract, Multiply, Divide, Remainder, And, Or, Xor };

// Past the end reads as NUL, the engine's own end of text.
uint8_t byteAt(std::string_view text, size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; }

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A Shift-JIS lead byte: the byte after it belongs to the same character.
bool isLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

uint8_t foldUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

bool endsExpression(uint8_t c) {
  switch (c) {
    case 0: case '!': case '&': case ',': case ';': case '<': case '=': case '>': case ']': case '|':
      return true;
    default:
      return false;
  }
}

// The bytes that end one side of a comparison in a condition (";" and "]" are not among them).
bool endsComparisonSide(uint8_t c) { return c != ';' && c != ']' && endsExpression(c); }

bool isBankLetter(uint8_t c) {
  return c == 'V' || c == 'P' || c == 'S' || c == 'G' || c == 'E' || c == 'F' || c == 'T';
}

int indexDigits(uint8_t bank) { return bank == 'G' ? 1 : bank == 'T' ? 4 : 3; }

// Exactly `count` decimal digits at text[i]; -1 when one is missing or not decimal.
int readIndex(std::string_view text, size_t i, int count) {
  int index = 0;
  for (int k = 0; k < count; ++k) {
    const uint8_t c = byteAt(text, i + static_cast<size_t>(k));
    if (!isDigit(c)) return -1;
    index = index * 10 + (c - '0');
  }
  return index;
}

int32_t apply(Op op, int32_t acc, int32_t x) {
  const auto a = static_cast<uint32_t>(acc);
  const auto b = static_cast<uint32_t>(x);
  switch (op) {
    case Op::Add: return static_cast<int32_t>(a + b);
    case Op::Subtract: return static_cast<int32_t>(a - b);
    case Op::Multiply: return static_cast<int32_t>(a * b);
    // In 64 bits INT32_MIN / -1 is defined; it wraps back to INT32_MIN like every other result.
    case Op::Divide: return x == 0 ? acc : static_cast<int32_t>(static_cast<uint32_t>(int64_t{acc} / x));
    case Op::Remainder: return x == 0 ? acc : static_cast<int32_t>(int64_t{acc} % x);
    case Op::And: return static_cast<int32_t>(a & b);
    case Op::Or: return static_cast<int32_t>(a | b);
    case Op::Xor: return static_cast<int32_t>(a ^ b);
  }
  return acc;
}

// Length of the operator at text[i], 0 when there is none there.
size_t readOperator(std::string_view text, size_t i, Op& op) {
  switch (byteAt(text, i)) {
    case '+': op = Op::Add; return 1;
    case '-': op = Op::Subtract; return 1;
    case '*': op = Op::Multiply; return 1;
    case '/': op = Op::Divide; return 1;
    case '%': op = Op::Remainder; return 1;
    case '_': break;
    default: return 0;
  }
  switch (byteAt(text, i + 1)) {
    case '&': op = Op::And; return 2;
    case '|': op = Op::Or; return 2;
    case 'X': op = Op::Xor; return 2;
    default: return 0;
  }
}

int32_t readCell(const VariableTable& vars, uint8_t bank, int index) {
  switch (bank) {
    case 'V': return vars.v(index);
    case 'P': return vars.p(index);
    case 'S': return vars.s(index);
    case 'G': return vars.g(index);
    case 'E': return vars.e.get(index) ? 1 : 0;
    case 'F': return vars.f.get(index) ? 1 : 0;
    case 'T': return vars.t.get(index) ? 1 : 0;
    default: return 0;
  }
}

struct Operand {
  int32_t value = 0;
  size_t length = 0;  // 0: not an operand, the expression is invalid
};

// "R" + 1 to 7 digits n: the next random value modulo n. R0 still draws its value, so every R
// operand advances the generator exactly once, and yields 0 instead of dividing by zero.
Operand readRandom(std::string_view text, size_t i, Random& random) {
  size_t length = 1;
  int32_t n = 0;
  while (length <= kRandomDigits && isDigit(byteAt(text, i + length))) {
    n = n * 10 + (byteAt(text, i + length) - '0');
    ++length;
  }
  if (length == 1) return {};
  const int32_t r = random.next();
  return {n == 0 ? 0 : r % n, length};
}

Operand readOperand(std::string_view text, size_t i, const ExpressionContext& context) {
  const uint8_t letter = byteAt(text, i);
  if (letter == 'R') return readRandom(text, i, context.random);
  if (!isBankLetter(letter)) return {};
  const int digits = indexDigits(letter);
  const int index = readIndex(text, i + 1, digits);
  if (index < 0) return {};
  return {readCell(context.vars, letter, index), static_cast<size_t>(digits) + 1};
}

template <int Bits>
void storeFlag(BitArray<Bits>& flags, int index, int32_t value) {
  // Only 0 and 1 are flag values; any other value leaves the flag as it was.
  if (value == 1) flags.set(index);
  if (value == 0) flags.clear(index);
}

void store(uint8_t bank, int index, int32_t value, const ExpressionContext& context) {
  VariableTable& vars = context.vars;
  switch (bank) {
    case 'V': vars.v(index) = value; return;
    case 'P': vars.p(index) = value; return;
    case 'G': vars.g(index) = value; return;
    case 'E': storeFlag(vars.e, index, value); return;
    case 'F': storeFlag(vars.f, index, value); return;
    case 'T': storeFlag(vars.t, index, value); return;
    case 'S':
      vars.s(index) = value;
      if (context.onSystemAssigned) context.onSystemAssigned(index);
      return;
    default: return;
  }
}

// Folds a–z and drops blanks, tabs and full-width blanks, a whole Shift-JIS character at a time so
// that a trail byte is never folded or taken for half a blank. Stops at a NUL or a full buffer.
size_t normaliseAssignment(std::string_view text, std::array<char, kAssignmentBytes>& out) {
  text = text.substr(0, text.find('\0'));
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = byteAt(text, i);
    const size_t width = isLeadByte(c) && i + 1 < text.size() ? 2 : 1;
    const bool blank = c == ' ' || c == '\t' || (width == 2 && c == 0x81 && byteAt(text, i + 1) == 0x40);
    if (!blank) {
      if (n + width > out.size()) break;
      out[n++] = width == 1 ? static_cast<char>(foldUpper(c)) : text[i];
      if (width == 2) out[n++] = text[i + 1];
    }
    i += width;
  }
  return n;
}

// Runs the assignment at the start of `list` and returns where to look for the ";" that ends it.
// An index that is not all decimal digits rejects the assignment, which then ends at its first ";"
// so that a malformed index cannot swallow the next assignment.
size_t assignOne(std::string_view list, const ExpressionContext& context) {
  const uint8_t bank = byteAt(list, 0);
  const int digits = indexDigits(bank);
  const int index = readIndex(list, 1, digits);
  if (index < 0) return 0;
  // The byte after the index is meant to be "=" and is not looked at.
  const size_t valueStart = std::min(list.size(), static_cast<size_t>(digits) + 2);
  const int32_t value = evaluate(list.substr(valueStart), context);
  if (isBankLetter(bank)) store(bank, index, value, context);
  return valueStart;
}

// One leading "(" skipped, then up to the first ")", a NUL or the end: a–z folded, blanks dropped
// (tabs and full-width blanks are kept), at most kConditionBytes bytes.
size_t copyCondition(std::string_view text, std::array<char, kConditionBytes>& out) {
  size_t i = byteAt(text, 0) == '(' ? 1 : 0;
  size_t n = 0;
  bool trail = false;
  for (; i < text.size() && n < out.size(); ++i) {
    const uint8_t c = byteAt(text, i);
    if (c == 0 || (!trail && c == ')')) break;
    if (trail || c != ' ') out[n++] = static_cast<char>(trail ? c : foldUpper(c));
    trail = !trail && isLeadByte(c);
  }
  return n;
}

size_t findComparisonSideEnd(std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (endsComparisonSide(byteAt(text, i))) return i;
  }
  return text.size();
}

// nullopt when the byte there is not a comparison (the end of the text, "&", "|" or ",").
std::optional<bool> compare(uint8_t symbol, bool orEqual, int32_t left, int32_t right) {
  switch (symbol) {
    case '=': return left == right;
    case '!': return left != right;
    case '<': return orEqual ? left <= right : left < right;
    case '>': return orEqual ? left >= right : left > right;
    default: return std::nullopt;
  }
}

void skipBlanks(std::string_view text, size_t& i) {
  while (byteAt(text, i) == ' ' || byteAt(text, i) == '\t') ++i;
}

// "V" or "v" + 3 digits at text[i], blanks before it skipped; -1 when there is no such name.
int readVName(std::string_view text, size_t& i) {
  skipBlanks(text, i);
  const uint8_t letter = byteAt(text, i);
  const int index = letter == 'V' || letter == 'v' ? readIndex(text, i + 1, 3) : -1;
  if (index >= 0) i += 4;
  return index;
}

}  // namespace

int32_t evaluate(std::string_view text, const ExpressionContext& context) {
  int32_t acc = 0;
  int32_t x = 0;
  Op op = Op::Add;
  for (size_t i = 0; !endsExpression(byteAt(text, i));) {
    const uint8_t c = byteAt(text, i);
    Op next = Op::Add;
    if (isDigit(c)) {
      x = static_cast<int32_t>(static_cast<uint32_t>(x) * 10u + static_cast<uint32_t>(c - '0'));
      ++i;
    } else if (const size_t length = readOperator(text, i, next)) {
      acc = apply(op, acc, x);
      x = 0;
      op = next;
      i += length;
    } else {
      const Operand operand = readOperand(text, i, context);
      if (operand.length == 0) return 0;
      x = operand.value;
      i += operand.length;
    }
  }
  return apply(op, acc, x);
}

void assign(std::string_view text, const ExpressionContext& context) {
  std::array<char, kAssignmentBytes> buffer;
  std::string_view list(buffer.data(), normaliseAssignment(text, buffer));
  for (;;) {
    const size_t semicolon = list.find(';', assignOne(list, context));
    if (semicolon == std::string_view::npos) return;
    list.remove_prefix(semicolon + 1);
  }
}

bool test(std::string_view text, const ExpressionContext& context) {
  std::array<char, kConditionBytes> buffer;
  const std::string_view condition(buffer.data(), copyCondition(text, buffer));
  bool result = false;
  for (size_t position = 0;;) {
    const int32_t left = evaluate(condition.substr(position), context);
    const size_t symbol = findComparisonSideEnd(condition, position + 1);
    const bool orEqual = byteAt(condition, symbol + 1) == '=';
    const size_t rightStart = std::min(condition.size(), symbol + (orEqual ? 2 : 1));
    const int32_t right = evaluate(condition.substr(rightStart), context);
    const size_t stop = findComparisonSideEnd(condition, rightStart);
    result = compare(byteAt(condition, symbol), orEqual, left, right).value_or(result);
    const uint8_t stopByte = byteAt(condition, stop);
    if (stopByte == 0) return result;
    if (stopByte == '&' && !result) return false;
    if (stopByte == '|' && result) return true;
    position = stop + 1;
  }
}

void getMax(std::string_view text, const ExpressionContext& context) {
  text = text.substr(0, text.find('\0'));
  size_t i = 0;
  const int target = readVName(text, i);
  if (target < 0) return;
  int32_t largest = 0;
  for (skipBlanks(text, i); i < text.size(); skipBlanks(text, i)) {
    if (byteAt(text, i) != ',') return;
    const int candidate = readVName(text, ++i);
    if (candidate < 0) return;
    largest = std::max(largest, context.vars.v(candidate));
  }
  context.vars.v(target) = largest;
}

}  // namespace tavrin::script
