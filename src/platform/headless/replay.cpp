/*
 * Turns replay text into a time-ordered list of events and converts key and menu names to and from
 * their values. parseReplay strips comments, splits each line into words, reads the leading time
 * and passes the rest to parseEvent. parseEvent finds the matching row of kEventForms, checks its
 * argument count and calls that row's parser. The parser fills a copy of a base event and pushes
 * one or more events into the shared output. The first bad line empties the result and reports its
 * line number; keyFromName and keyName both use kNamedKeys, so they agree on the named keys.
 */
#include "platform/headless/replay.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <sstream>

namespace tavrin::platform {
namespace {

using Type = ReplayEvent::Type;

// Splits on any whitespace by stream extraction; a blank line gives an empty vector.
std::vector<std::string> words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// True only when the whole text is the number: "12x", "", an overflowing value or "-5" for an
// unsigned type all fail.
template <typename T>
bool number(const std::string& text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

std::optional<MouseButton> buttonFromName(const std::string& name) {
  if (name == "left") return MouseButton::Left;
  if (name == "right") return MouseButton::Right;
  if (name == "middle") return MouseButton::Middle;
  return std::nullopt;
}

// One line's event: its words after the time (args[0] is the event's name), the event to fill and
// the list the line's events go to.
struct Line {
  // Refers to the caller's vector, so a Line must not outlive the parseEvent call that made it.
  const std::vector<std::string>& args;
  std::string_view text;  // the line after its time, for events whose last argument is free text
  ReplayEvent event;
  std::vector<ReplayEvent>& out;
  // Each push copies the event with only its type changed, so one line can emit several events
  // that share time, point and button; "100 click 5 7" gives Move, Down and Up, all at 100 and (5,
  // 7).
  void push(Type type) {
    event.type = type;
    out.push_back(event);
  }
  // The form's argument count guarantees that both args[first] and args[first + 1] exist.
  bool point(size_t first) { return number(args[first], event.x) && number(args[first + 1], event.y); }
};

using EventParser = std::string (*)(Line&);

// One event form: its name, how many arguments it takes and the parser that turns them into events.
struct EventForm {
  std::string_view name;
  size_t minArgs, maxArgs;
  EventParser parse;
};

std::string parsePointer(Line& l) {
  const std::string& name = l.args[0];
  if (!l.point(1)) return "bad coordinates";
  l.push(Type::Move);
  if (name == "move") return "";
  // Only move, click, rclick and mclick reach this parser, so any name other than click or rclick
  // here is mclick.
  l.event.button = name == "click" ? MouseButton::Left : name == "rclick" ? MouseButton::Right : MouseButton::Middle;
  l.push(Type::Down);
  l.push(Type::Up);
  return "";
}

std::string parseButton(Line& l) {
  auto button = buttonFromName(l.args[1]);
  if (!button) return "unknown button '" + l.args[1] + "'";
  if (!l.point(2)) return "bad coordinates";
  l.event.button = *button;
  l.push(l.args[0] == "down" ? Type::Down : Type::Up);
  return "";
}

std::string parseKey(Line& l) {
  auto key = keyFromName(l.args[1]);
  if (!key) return "unknown key '" + l.args[1] + "'";
  // With the table's counts, a third word can reach this check only for keydown, so this rejects
  // any third word other than 'repeat'.
  if (l.args.size() == 3 && (l.args[0] != "keydown" || l.args[2] != "repeat")) return "only keydown takes 'repeat'";
  key->repeat = l.args.size() == 3;
  l.event.key = *key;
  // "key" pushes a down and then an up; keydown pushes only the down and keyup only the up.
  if (l.args[0] != "keyup") l.push(Type::KeyDown);
  if (l.args[0] != "keydown") l.push(Type::KeyUp);
  return "";
}

std::string parseWheel(Line& l) {
  if (!number(l.args[1], l.event.wheel)) return "bad wheel amount";
  l.push(Type::Wheel);
  return "";
}

std::string parseMenu(Line& l) {
  auto command = menuCommandFromName(l.args[1]);
  if (!command) return "unknown menu command '" + l.args[1] + "'";
  // The value is optional; without it menuValue keeps the base event's 0.
  if (l.args.size() == 3 && !number(l.args[2], l.event.menuValue)) return "bad menu value";
  l.event.menu = *command;
  l.push(Type::Menu);
  return "";
}

std::string parseClose(Line& l) {
  l.push(Type::Close);
  return "";
}

std::string parseAnswer(Line& l) {
  if (l.args[1] != "yes" && l.args[1] != "no") return "the answer is 'yes' or 'no'";
  l.event.answerYes = l.args[1] == "yes";
  l.push(Type::Answer);
  return "";
}

// The text after the first `count` words of `text`, without the blanks around it.
std::string_view afterWords(std::string_view text, size_t count) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  size_t i = 0;
  for (size_t w = 0; w < count; ++w) {
    while (i < text.size() && blank(text[i])) ++i;
    while (i < text.size() && !blank(text[i])) ++i;
  }
  while (i < text.size() && blank(text[i])) ++i;
  size_t end = text.size();
  while (end > i && blank(text[end - 1])) --end;
  return text.substr(i, end - i);
}

std::string parseDialog(Line& l) {
  // args[1] is the dialog's name and args[2] its control; the value comes from the raw text, so
  // its spacing survives.
  l.event.dialog = {l.args[1], l.args[2], std::string(afterWords(l.text, 3))};
  l.push(Type::Dialog);
  return "";
}

// The panel ignores a command it does not know, as a dialog ignores an unknown control.
std::string parseDebug(Line& l) {
  l.event.dialog = {"debug", l.args[1], std::string(afterWords(l.text, 2))};
  l.push(Type::Debug);
  return "";
}

std::string parsePopup(Line& l) {
  l.event.popupItem = std::string(afterWords(l.text, 1));
  l.push(Type::Popup);
  return "";
}

// Every event a replay line may name. A new event is one row and one parser.
constexpr EventForm kEventForms[] = {
    {"move", 2, 2, parsePointer},   {"click", 2, 2, parsePointer}, {"rclick", 2, 2, parsePointer},
    {"mclick", 2, 2, parsePointer}, {"down", 3, 3, parseButton},   {"up", 3, 3, parseButton},
    {"key", 1, 1, parseKey},        {"keydown", 1, 2, parseKey},   {"keyup", 1, 1, parseKey},
    {"wheel", 1, 1, parseWheel},    {"menu", 1, 2, parseMenu},     {"close", 0, 0, parseClose},
    {"answer", 1, 1, parseAnswer},  {"dialog", 2, SIZE_MAX, parseDialog},
    {"debug", 1, SIZE_MAX, parseDebug},
    {"popup", 1, SIZE_MAX, parsePopup},
};

// Parses one line's event after its time into `out`; returns an error text or "".
std::string parseEvent(const std::vector<std::string>& args, std::string_view text, ReplayEvent base,
                       std::vector<ReplayEvent>& out) {
  const std::string& name = args[0];
  for (const EventForm& form : kEventForms) {
    if (form.name != name) continue;
    size_t argc = args.size() - 1;
    // A wrong count leaves the loop with the generic error, since each name appears in only one
    // row.
    if (argc < form.minArgs || argc > form.maxArgs) break;
    Line line{args, text, base, out};
    return form.parse(line);
  }
  return "cannot read event '" + name + "' with these arguments";
}

constexpr std::pair<std::string_view, Key> kNamedKeys[] = {
    {"Enter", Key::Enter},   {"Escape", Key::Escape},     {"Space", Key::Space}, {"Backspace", Key::Backspace},
    {"Up", Key::Up},         {"Down", Key::Down},         {"Shift", Key::Shift}, {"Ctrl", Key::Ctrl},
    {"Left", Key::Left},     {"Right", Key::Right},       {"Tab", Key::Tab},     {"Alt", Key::Alt},
    {"PageUp", Key::PageUp}, {"PageDown", Key::PageDown}, {"Home", Key::Home},   {"End", Key::End},
    {"Delete", Key::Delete},
};

}  // namespace

std::optional<KeyEvent> keyFromName(std::string_view name) {
  for (const auto& [n, key] : kNamedKeys) {
    if (name == n) return KeyEvent{key, 0};
  }
  int f = 0;
  // Accepts F1 to F12; "F0" and "F13" fall through, and a lone "F" reaches the character branch
  // and becomes 'f'.
  if (name.size() >= 2 && name[0] == 'F' && number(std::string(name.substr(1)), f) && f >= 1 && f <= 12) {
    return KeyEvent{static_cast<Key>(static_cast<int>(Key::F1) + f - 1), 0};
  }
  // Printable ASCII without space; upper-case letters are folded to lower case, so "A" gives 'a'.
  if (name.size() == 1 && static_cast<unsigned char>(name[0]) > 0x20 && static_cast<unsigned char>(name[0]) < 0x7F) {
    char c = name[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return KeyEvent{Key::Character, static_cast<char32_t>(c)};
  }
  return std::nullopt;
}

std::string keyName(const KeyEvent& key) {
  for (const auto& [n, named] : kNamedKeys) {
    if (key.key == named) return std::string(n);
  }
  if (key.key >= Key::F1 && key.key <= Key::F12) {
    return "F" + std::to_string(static_cast<int>(key.key) - static_cast<int>(Key::F1) + 1);
  }
  if (key.key == Key::Character && key.character > 0x20 && key.character < 0x7F) {
    char c = static_cast<char>(key.character);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return std::string(1, c);
  }
  return "";
}

std::optional<MenuCommand> menuCommandFromName(std::string_view name) {
  // The array index is taken as the enum value, so kMenuCommandNames must list the names in
  // MenuCommand's order.
  for (size_t i = 0; i < std::size(kMenuCommandNames); ++i) {
    if (name == kMenuCommandNames[i]) return static_cast<MenuCommand>(i);
  }
  return std::nullopt;
}

ReplayParse parseReplay(std::string_view text) {
  ReplayParse result;
  int lineNumber = 0;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // A '#' ends the line wherever it stands, even inside a dialog or popup value.
    line = line.substr(0, line.find('#'));
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    ReplayEvent base;
    std::string error;
    // A line needs a time and at least an event name; the time must fit base.time.
    if (w.size() < 2 || !number(w[0], base.time)) {
      error = "expected 'MS EVENT ARGS'";
    } else {
      // Both the words and the text start at the event name, so args[0] and the text's first word
      // match.
      error = parseEvent(std::vector<std::string>(w.begin() + 1, w.end()), afterWords(line, 1), base, result.events);
    }
    if (!error.empty()) {
      result.error = "line " + std::to_string(lineNumber) + ": " + error;
      // Clearing the events means a caller never runs a partly read replay.
      result.events.clear();
      return result;
    }
  }
  // The sort is stable, so events with equal times keep their file order; the Move, Down and Up
  // from one click stay in that order.
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const ReplayEvent& a, const ReplayEvent& b) { return a.time < b.time; });
  return result;
}

}  // namespace tavrin::platform
