/*
 * Types one script message line into the text window, one element at a time, starting from
 * script.linePos. readOne looks at the byte there and picks a handler: the end of the line, a
 * two-byte character or mark, a "%" wait, a "[" tag, or a one-byte character. Each handler moves
 * linePos past what it used. readMessageLine calls readOne in a loop until a wait, the line's end,
 * or a typed character that needs a typing pause; because linePos is kept, the next call carries
 * on mid-line. Typed bytes go both to the log and to typedLine, and completeLine hands typedLine
 * to lineTyped when the line ends or its rest is dropped.
 */
#include "text/message_reader.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "script/command_table.h"

namespace tavrin::text {
namespace {

constexpr uint32_t kStringMark = 0x8190;    // ＄

// parseDecimal's value is forced into 0 … kMaxMarkupTicks, so "5000" gives 1091 and "-3" gives 0.
int32_t markupTicks(std::string_view digits) { return std::clamp(script::parseDecimal(digits), 0, kMaxMarkupTicks); }
// stringMark takes a full-width digit as this lead byte followed by kFullWidthZero + d, and reads
// d from the fourth byte of the mark.
constexpr uint8_t kFullWidthDigitLead = 0x82, kFullWidthZero = 0x4F;
// typeChar draws characters with these codes but does not add them to the log or to typedLine.
constexpr std::array<uint32_t, 3> kUnlogged = {0x819F, 0x8198, 0x81E3};
constexpr std::string_view kTameName = "\x82\xD6\x82\xBD\x82\xEA";  // へたれ

// What one read did: typed a character (the typing pause may follow), read mark-up only, ended the
// line, or started a wait.
enum class Next { Character, Markup, Stop, Wait };

// The view runs from linePos to the first NUL in lineBuffer, so the buffer must hold a NUL at or
// after linePos.
std::string_view rest(const MessageReader& r) {
  return std::string_view(r.script.lineBuffer.data() + r.script.linePos);
}

// The blanks that separate a tag's name from its argument are not part of it.
std::string_view trimBlanks(std::string_view s) {
  // If the string is all blanks, find returns npos and min turns that into the full size, so the
  // whole string is removed; "  a " becomes "a".
  s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
  s.remove_suffix(s.size() - std::min(s.find_last_not_of(' ') + 1, s.size()));
  return s;
}

// Control bytes, 0x7F and every byte from 0x80 up start a two-byte character; all other bytes
// stand alone.
bool startsTwoByte(uint8_t byte) { return byte < 0x20 || byte == 0x7F || byte >= 0x80; }

// Puts one character and logs it (the image-glyph marks are drawn but not logged).
void typeChar(MessageReader& r, std::span<const uint8_t> bytes) {
  const uint32_t code = charCode(bytes);
  const Placement placed = putChar(r.window, bytes, r.script.nameLine);
  if (placed.wrapped) {
    // The wrap closes the log line before the character that starts the new row.
    r.log.logEndLine();
  }
  // The early return happens after putChar, so these marks take up space on the page but never
  // reach the text given to lineTyped.
  if (std::find(kUnlogged.begin(), kUnlogged.end(), code) != kUnlogged.end()) return;
  for (uint8_t b : bytes) r.log.logAppendByte(b);
  // typedLine builds up across tags and marks until completeLine hands it on.
  r.window.text.typedLine.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The line is done with (ended, or its rest dropped): hand its text on whole.
void completeLine(MessageReader& r) {
  // The text is passed on before it is cleared; every path that ends or drops a line goes through
  // here, so no text is given twice.
  r.actions.lineTyped(r.window.text.typedLine, r.script.nameLine);
  r.window.text.typedLine.clear();
}

void typeText(MessageReader& r, std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size();) {
    // A lead byte in the last position is typed alone. For example, the text "12" from a [?] tag
    // is typed as two one-byte characters.
    const size_t n = startsTwoByte(bytes[i]) && i + 1 < text.size() ? 2 : 1;
    typeChar(r, std::span(bytes + i, n));
    i += n;
  }
}

// The text has run out: the log line is closed, the cursor moves to column 0 of the next row, and
// nameLine is cleared so the next line is typed as ordinary text.
void endLine(MessageReader& r) {
  completeLine(r);
  r.log.logEndLine();
  r.window.text.page.cursorCol = 0;
  ++r.window.text.page.cursorRow;
  r.script.nameLine = false;
  r.script.needLine = true;
}

// Clearing finishLine lets pausesAfterCharacter pause after characters again once the wait is
// over.
void startWait(MessageReader& r, int kind, bool closesLogLine) {
  completeLine(r);
  r.script.clickWaitKind = kind;
  r.script.finishLine = false;
  r.script.needLine = true;
  prepareClickWait(r, closesLogLine);
}

// A wait inside a name line drops the rest of it.
void dropNameLineRest(MessageReader& r) {
  // Only the rest of the line is dropped: the cursor and the log line are left as they are.
  completeLine(r);
  r.script.needLine = true;
}

Next percentWait(MessageReader& r) {
  // substr(1) skips the "%". For "%30abc" the wait is 30 ticks and linePos stops on the "a"; a "%"
  // with no digits waits 10 ticks. While skipping, waitTicks is left alone but the wait is still
  // returned.
  std::string_view digits = rest(r).substr(1);
  size_t n = 0;
  while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9') ++n;
  r.script.linePos += static_cast<int32_t>(1 + n);
  if (!r.skipping) r.window.text.waitTicks = n == 0 ? 10 : markupTicks(digits.substr(0, n));
  if (r.script.nameLine) dropNameLineRest(r);
  return Next::Wait;
}

// The tag at linePos ("[" …).
Next tag(MessageReader& r) {
  const std::string_view text = rest(r).substr(1);
  const size_t close = text.find(']');
  const std::string_view body = text.substr(0, close);
  // A tag with no "]" uses up the rest of the line. For "[col3]x", close is 4, so linePos moves 6
  // and lands on "x".
  r.script.linePos += static_cast<int32_t>(close == std::string_view::npos ? 1 + text.size() : close + 2);
  // A body shorter than the tag name gives an empty argument instead of throwing.
  auto argument = [&](size_t nameLength) { return body.substr(std::min(nameLength, body.size())); };
  TextState& t = r.window.text;
  // Tags are matched by prefix in this order, so "[wait5]" and "[wait 5]" both count as wait. A
  // body that matches none of the prefixes is read as mark-up and does nothing.
  if (body.starts_with("gra")) {
    r.actions.graphicTag(argument(3));
  } else if (body.starts_with("1") || body.starts_with("2")) {
    // Only the first character is checked: "[2…]" selects large text and "[1…]" the normal size.
    t.largeText = body[0] == '2';
    resetTextFonts(r.window);
  } else if (body.starts_with("col")) {
    t.textColour = script::parseDecimal(argument(3));
  } else if (body.starts_with("wait")) {
    if (!r.skipping) t.waitTicks = markupTicks(argument(4));
    if (r.script.nameLine) dropNameLineRest(r);
    return Next::Wait;
  } else if (body.starts_with("voice")) {
    const std::string_view name = trimBlanks(argument(5));
    t.currentVoice = std::string(name);
    r.actions.voiceTag(name);
  } else if (body.starts_with("clrb")) {
    r.actions.clearPictureTag(argument(4));
  } else if (body.starts_with("delay")) {
    t.charDelay = markupTicks(argument(5));
  } else if (body.starts_with("?")) {
    // The result is typed as a decimal number and counts as a character, so a typing pause may
    // follow it.
    typeText(r, std::to_string(r.actions.evaluateTag(trimBlanks(argument(1)))));
    return Next::Character;
  } else if (body.starts_with("$")) {
    // "[$]" reads slot 0. Only one digit is read, so "[$12]" reads slot 1. tameNames has no effect
    // on this path.
    const char digit = body.size() > 1 ? body[1] : '0';
    if (digit < '0' || digit > '9') return Next::Markup;
    typeText(r, r.strings[static_cast<size_t>(digit - '0')]);
    return Next::Character;
  }
  return Next::Markup;
}

// "＄" and a full-width digit: a string slot.
bool stringMark(MessageReader& r, std::string_view text) {
  // Without a full-width digit after the mark, false is returned and the mark is typed as an
  // ordinary character.
  if (text.size() < 4 || static_cast<uint8_t>(text[2]) != kFullWidthDigitLead) return false;
  const int digit = static_cast<uint8_t>(text[3]) - kFullWidthZero;
  if (digit < 0 || digit > 9) return false;
  r.script.linePos += 4;
  typeText(r, digit <= 1 && r.tameNames ? kTameName : std::string_view(r.strings[static_cast<size_t>(digit)]));
  return true;
}

// A two-byte character at linePos, with the marks that act instead of being typed.
Next twoByteCharacter(MessageReader& r) {
  const std::string_view text = rest(r);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // A lone lead byte at the end of the line is read as a one-byte code.
  const size_t n = text.size() >= 2 ? 2 : 1;
  const uint32_t code = charCode(std::span(bytes, n));
  switch (code) {
    case kPageWaitMark:
      // The page wait closes the log line and uses clickWaitKind 1. The in-page wait below leaves
      // the log line open and uses kind 2.
      startWait(r, 1, true);
      return Next::Wait;
    case kNewPageMark:
      // A new page closes the line in both the log and typedLine, clears the page and asks for a
      // new line. Stop makes readMessageLine return false, so the step goes on.
      completeLine(r);
      r.log.logEndLine();
      clearPage(r.window);
      r.script.needLine = true;
      return Next::Stop;
    case kInPageWaitMark:
      startWait(r, 2, false);
      return Next::Wait;
    case kStringMark:
      if (stringMark(r, text)) return Next::Character;
      break;
  }
  // Every other code, including a "＄" that did not name a slot, is typed as it is.
  r.script.linePos += static_cast<int32_t>(n);
  typeChar(r, std::span(bytes, n));
  return Next::Character;
}

Next readOne(MessageReader& r) {
  const std::string_view text = rest(r);
  // An empty rest means the line's NUL has been reached.
  if (text.empty()) {
    endLine(r);
    return Next::Stop;
  }
  const uint8_t first = static_cast<uint8_t>(text[0]);
  if (startsTwoByte(first)) return twoByteCharacter(r);
  if (first == '%') return percentWait(r);
  if (first == '[') return tag(r);
  ++r.script.linePos;
  typeChar(r, std::span(&first, 1));
  return Next::Character;
}

bool pausesAfterCharacter(const MessageReader& r) {
  // Name lines and a zero delay never pause. A nonzero autoSpeed forces a pause even while
  // skipping or finishing the line.
  if (r.script.nameLine || r.window.text.charDelay == 0) return false;
  return (r.typingOn && !r.skipping && !r.script.finishLine) || r.autoSpeed != 0;
}

}  // namespace

bool readMessageLine(MessageReader& r) {
  for (;;) {
    const Next next = readOne(r);
    // Markup results, and characters that need no pause, let the loop read on in the same step.
    if (next == Next::Wait) return true;
    if (next == Next::Stop) return false;
    if (next == Next::Character && pausesAfterCharacter(r)) {
      r.actions.refresh();
      // For example, a delay of 3 waits 2 more ticks; a delay of 1 only ends the step.
      r.window.text.waitTicks = std::max(r.window.text.charDelay - 1, 0);
      return true;
    }
  }
}

void prepareClickWait(MessageReader& r, bool closesLogLine) {
  if (closesLogLine) r.log.logEndLine();
  composeClickIcon(r.window);
  const int a = std::clamp(r.autoSpeed, 0, kMaxAutoSpeed);
  // a is kept within 0 … 10, so the divisor is at least 4. For example, 140 characters at a = 4
  // give 140 / 10 + 12 + 3 = 29.
  r.window.text.autoWait = r.window.text.page.pageCharCount / (14 - a) + 3 * a + 3;
}

}  // namespace tavrin::text
