#include "script/expression.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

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

int32_t readCell(const ExpressionContext& context, uint8_t bank, int index) {
  const VariableTable& vars = context.vars;
  switch (bank) {
    case 'V': return vars.v(index);
    case 'P': return vars.p(index);
    case 'S': return vars.s(index);
    case 'G': return vars.g(index);
    case 'E': return context.e.get(index) ? 1 : 0;
    case 'F': return vars.f.get(index) ? 1 : 0;
    case 'T': return vars.t.get(index) ? 1 : 0;
    default: return 0;
  }
}

// Notes the first place where reading goes on otherwise than the text looks (lint's checks). The
// engine's own reading passes nullptr and pays one test per token. Places are pointers into the text
// being read; `origins` maps each byte of a normalised copy (and its end) back to the text given.
class Diagnosis {
 public:
  Diagnosis(const char* start, std::vector<size_t> origins) : start_(start), origins_(std::move(origins)) {}

  void note(const char* at, std::string message) {
    if (first) return;
    const auto pos = static_cast<size_t>(at - start_);
    first = ExpressionProblem{origins_.empty() ? 0 : origins_[std::min(pos, origins_.size() - 1)], std::move(message)};
  }

  std::optional<ExpressionProblem> first;

 private:
  const char* start_;
  std::vector<size_t> origins_;
};

// The character at text[i] (two bytes for a Shift-JIS lead byte), quoted.
std::string quotedAt(std::string_view text, size_t i) {
  const size_t width = isLeadByte(byteAt(text, i)) && i + 1 < text.size() ? 2 : 1;
  return "'" + std::string(text.substr(i, width)) + "'";
}

enum class Token : uint8_t { None, Digit, Variable, Operator };

// A token that follows `last` where it changes what the expression means.
void checkToken(Diagnosis& d, std::string_view text, size_t i, size_t length, Token last, Token token) {
  const std::string piece = "'" + std::string(text.substr(i, length)) + "'";
  if (token == Token::Operator && last == Token::Operator) {
    d.note(text.data() + i, "no value before " + piece + ": the engine reads 0 there");
  } else if (token == Token::Variable && (last == Token::Digit || last == Token::Variable)) {
    d.note(text.data() + i, "no operator before " + piece + ": the value before it is dropped");
  } else if (token == Token::Digit && last == Token::Variable) {
    d.note(text.data() + i, "no operator before " + piece + ": the digit is appended to the value before it");
  }
}

// The end of an expression at text[i], after the token `lastText` of kind `last`.
void checkEnd(Diagnosis& d, std::string_view text, size_t i, std::string_view lastText, Token last) {
  if (last == Token::None) d.note(text.data() + i, "no value: the engine reads 0");
  if (last == Token::Operator) {
    d.note(lastText.data(), "nothing follows '" + std::string(lastText) + "': the engine reads 0 there");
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
  return {readCell(context, letter, index), static_cast<size_t>(digits) + 1};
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
    case 'E': storeFlag(context.e, index, value); return;
    case 'F': storeFlag(vars.f, index, value); return;
    case 'T': storeFlag(vars.t, index, value); return;
    case 'S':
      vars.s(index) = value;
      if (context.onSystemAssigned) context.onSystemAssigned(index);
      return;
    default: return;
  }
}

// The value of an expression, read strictly left to right up to its first stop byte.
int32_t evaluateText(std::string_view text, const ExpressionContext& context, Diagnosis* d) {
  int32_t acc = 0;
  int32_t x = 0;
  Op op = Op::Add;
  Token last = Token::None;
  size_t i = 0;
  std::string_view lastText;
  for (; !endsExpression(byteAt(text, i));) {
    const uint8_t c = byteAt(text, i);
    Op next = Op::Add;
    size_t length = 1;
    Token token = Token::Digit;
    if (isDigit(c)) {
      x = static_cast<int32_t>(static_cast<uint32_t>(x) * 10u + static_cast<uint32_t>(c - '0'));
    } else if ((length = readOperator(text, i, next))) {
      acc = apply(op, acc, x);
      x = 0;
      op = next;
      token = Token::Operator;
    } else {
      const Operand operand = readOperand(text, i, context);
      if (operand.length == 0) {
        if (d) d->note(text.data() + i, quotedAt(text, i) + " is no number, operator or variable: the value is 0");
        return 0;
      }
      x = operand.value;
      length = operand.length;
      token = Token::Variable;
    }
    if (d) checkToken(*d, text, i, length, last, token);
    last = token;
    lastText = text.substr(i, length);
    i += length;
  }
  if (d) checkEnd(*d, text, i, lastText, last);
  return apply(op, acc, x);
}

// Folds a–z and drops blanks, tabs and full-width blanks, a whole Shift-JIS character at a time so
// that a trail byte is never folded or taken for half a blank. Stops at a NUL or a full buffer.
// `origins`, when given, receives the offset in `text` of each byte kept and of where reading stopped.
size_t normaliseAssignment(std::string_view text, std::array<char, kAssignmentBytes>& out,
                           std::vector<size_t>* origins = nullptr) {
  text = text.substr(0, text.find('\0'));
  size_t n = 0, i = 0;
  for (; i < text.size();) {
    const uint8_t c = byteAt(text, i);
    const size_t width = isLeadByte(c) && i + 1 < text.size() ? 2 : 1;
    const bool blank = c == ' ' || c == '\t' || (width == 2 && c == 0x81 && byteAt(text, i + 1) == 0x40);
    if (!blank) {
      if (n + width > out.size()) break;
      out[n++] = width == 1 ? static_cast<char>(foldUpper(c)) : text[i];
      if (width == 2) out[n++] = text[i + 1];
      for (size_t k = 0; origins && k < width; ++k) origins->push_back(i + k);
    }
    i += width;
  }
  if (origins) origins->push_back(i);
  return n;
}

// An assignment whose target is not a variable with its digits is skipped up to its ";".
void checkSkipped(Diagnosis& d, std::string_view list) {
  if (list.empty() || list[0] == ';') return;  // nothing between two ";"
  d.note(list.data(), quotedAt(list, 0) + " starts no variable with its digits (V P S E F and 3, G and 1, T and 4): "
                                          "the assignment is skipped");
}

// The target and the "=" after it; the value's own problems are the expression's.
void checkTarget(Diagnosis& d, std::string_view list, uint8_t bank, int digits) {
  if (!isBankLetter(bank)) return d.note(list.data(), quotedAt(list, 0) + " is no variable: nothing is stored");
  const auto at = static_cast<size_t>(digits) + 1;
  if (at < list.size() && list[at] != '=') {
    d.note(list.data() + at, quotedAt(list, at) + " stands where '=' belongs: the engine skips it and reads the "
                                                  "value after it");
  }
}

// The value ends at its first stop byte; what follows up to the next ";" is not read.
void checkValueEnd(Diagnosis& d, std::string_view value) {
  size_t end = 0;
  while (!endsExpression(byteAt(value, end))) ++end;
  if (end < value.size() && value[end] != ';') {
    d.note(value.data() + end, "the value ends at " + quotedAt(value, end) + ": the rest up to ';' is not read");
  }
}

// Runs the assignment at the start of `list` and returns where to look for the ";" that ends it.
// An index that is not all decimal digits rejects the assignment, which then ends at its first ";"
// so that a malformed index cannot swallow the next assignment.
size_t assignOne(std::string_view list, const ExpressionContext& context, Diagnosis* d) {
  const uint8_t bank = byteAt(list, 0);
  const int digits = indexDigits(bank);
  const int index = readIndex(list, 1, digits);
  if (index < 0) {
    if (d) checkSkipped(*d, list);
    return 0;
  }
  if (d) checkTarget(*d, list, bank, digits);
  // The byte after the index is meant to be "=" and is not looked at.
  const size_t valueStart = std::min(list.size(), static_cast<size_t>(digits) + 2);
  const std::string_view valueText = list.substr(valueStart);
  const int32_t value = evaluateText(valueText, context, d);
  if (d) checkValueEnd(*d, valueText);
  if (isBankLetter(bank)) store(bank, index, value, context);
  return valueStart;
}

void assignList(std::string_view list, const ExpressionContext& context, Diagnosis* d) {
  for (;;) {
    const size_t semicolon = list.find(';', assignOne(list, context, d));
    if (semicolon == std::string_view::npos) return;
    list.remove_prefix(semicolon + 1);
  }
}

// One leading "(" skipped, then up to the first ")", a NUL or the end: a–z folded, blanks dropped
// (tabs and full-width blanks are kept), at most kConditionBytes bytes. `origins` as for assignments;
// `cut` tells whether the condition went on past the buffer.
size_t copyCondition(std::string_view text, std::array<char, kConditionBytes>& out,
                     std::vector<size_t>* origins = nullptr, bool* cut = nullptr) {
  size_t i = byteAt(text, 0) == '(' ? 1 : 0;
  size_t n = 0;
  bool trail = false;
  for (; i < text.size() && n < out.size(); ++i) {
    const uint8_t c = byteAt(text, i);
    if (c == 0 || (!trail && c == ')')) break;
    if (trail || c != ' ') {
      out[n++] = static_cast<char>(trail ? c : foldUpper(c));
      if (origins) origins->push_back(i);
    }
    trail = !trail && isLeadByte(c);
  }
  if (origins) origins->push_back(i);
  if (cut) *cut = n == out.size() && i < text.size() && byteAt(text, i) != 0 && byteAt(text, i) != ')';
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

int32_t evaluate(std::string_view text, const ExpressionContext& context) { return evaluateText(text, context, nullptr); }

void assign(std::string_view text, const ExpressionContext& context) {
  std::array<char, kAssignmentBytes> buffer;
  assignList({buffer.data(), normaliseAssignment(text, buffer)}, context, nullptr);
}

namespace {

bool isComparison(uint8_t c) { return c == '=' || c == '!' || c == '<' || c == '>'; }

// Parts joined by "&", "|" or ",", each "left SYMBOL right". Checking reads every part; running stops
// where the result is decided.
bool testCondition(std::string_view condition, const ExpressionContext& context, Diagnosis* d) {
  bool result = false;
  for (size_t position = 0;;) {
    const int32_t left = evaluateText(condition.substr(position), context, d);
    const size_t symbol = findComparisonSideEnd(condition, position + 1);
    if (d && !isComparison(byteAt(condition, symbol))) {
      d->note(condition.data() + position, "this part compares nothing ('=', '!', '<', '>'): it does not count");
    }
    const bool orEqual = byteAt(condition, symbol + 1) == '=';
    const size_t rightStart = std::min(condition.size(), symbol + (orEqual ? 2 : 1));
    const int32_t right = evaluateText(condition.substr(rightStart), context, d);
    const size_t stop = findComparisonSideEnd(condition, rightStart);
    result = compare(byteAt(condition, symbol), orEqual, left, right).value_or(result);
    const uint8_t stopByte = byteAt(condition, stop);
    if (stopByte == 0) return result;
    if (!d && stopByte == '&' && !result) return false;
    if (!d && stopByte == '|' && result) return true;
    position = stop + 1;
  }
}

// A scratch table for checks: what they store is thrown away.
ExpressionContext scratchContext() {
  static VariableTable vars;
  static persist::GlobalFlags e;
  static Random random;
  return {vars, e, random, {}};
}

}  // namespace

bool test(std::string_view text, const ExpressionContext& context) {
  std::array<char, kConditionBytes> buffer;
  return testCondition({buffer.data(), copyCondition(text, buffer)}, context, nullptr);
}

std::optional<ExpressionProblem> checkAssignment(std::string_view text) {
  std::array<char, kAssignmentBytes> buffer;
  std::vector<size_t> origins;
  const size_t n = normaliseAssignment(text, buffer, &origins);
  Diagnosis d(buffer.data(), std::move(origins));
  assignList({buffer.data(), n}, scratchContext(), &d);
  return d.first;
}

std::optional<ExpressionProblem> checkCondition(std::string_view text) {
  std::array<char, kConditionBytes> buffer;
  std::vector<size_t> origins;
  bool cut = false;
  const size_t n = copyCondition(text, buffer, &origins, &cut);
  if (cut) {
    return ExpressionProblem{origins[n - 1] + 1, "only the first " + std::to_string(kConditionBytes) +
                                                     " bytes of a condition are read"};
  }
  Diagnosis d(buffer.data(), std::move(origins));
  testCondition({buffer.data(), n}, scratchContext(), &d);
  return d.first;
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
