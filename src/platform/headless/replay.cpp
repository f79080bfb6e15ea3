#include "platform/headless/replay.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <sstream>

namespace tavrin::platform {
namespace {

using Type = ReplayEvent::Type;

std::vector<std::string> words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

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

// Parses one line's event after its time into `out`; returns an error text or "".
std::string parseEvent(const std::vector<std::string>& w, ReplayEvent base, std::vector<ReplayEvent>& out) {
  const std::string& name = w[1];
  auto argc = [&](size_t n) { return w.size() == n + 2; };
  auto point = [&](size_t first, ReplayEvent& e) { return number(w[first], e.x) && number(w[first + 1], e.y); };
  auto push = [&](Type t) { base.type = t; out.push_back(base); };
  if ((name == "move" || name == "click" || name == "rclick" || name == "mclick") && argc(2)) {
    if (!point(2, base)) return "bad coordinates";
    push(Type::Move);
    if (name == "move") return "";
    base.button = name == "click" ? MouseButton::Left : name == "rclick" ? MouseButton::Right : MouseButton::Middle;
    push(Type::Down);
    push(Type::Up);
    return "";
  }
  if ((name == "down" || name == "up") && argc(3)) {
    auto button = buttonFromName(w[2]);
    if (!button) return "unknown button '" + w[2] + "'";
    if (!point(3, base)) return "bad coordinates";
    base.button = *button;
    push(name == "down" ? Type::Down : Type::Up);
    return "";
  }
  if ((name == "key" || name == "keydown" || name == "keyup") && argc(1)) {
    auto key = keyFromName(w[2]);
    if (!key) return "unknown key '" + w[2] + "'";
    base.key = *key;
    if (name != "keyup") push(Type::KeyDown);
    if (name != "keydown") push(Type::KeyUp);
    return "";
  }
  if (name == "wheel" && argc(1)) {
    if (!number(w[2], base.wheel)) return "bad wheel amount";
    push(Type::Wheel);
    return "";
  }
  if (name == "menu" && (argc(1) || argc(2))) {
    auto command = menuCommandFromName(w[2]);
    if (!command) return "unknown menu command '" + w[2] + "'";
    if (argc(2) && !number(w[3], base.menuValue)) return "bad menu value";
    base.menu = *command;
    push(Type::Menu);
    return "";
  }
  if (name == "close" && argc(0)) {
    push(Type::Close);
    return "";
  }
  if (name == "answer" && argc(1) && (w[2] == "yes" || w[2] == "no")) {
    base.answerYes = w[2] == "yes";
    push(Type::Answer);
    return "";
  }
  return "cannot read event '" + name + "' with these arguments";
}

}  // namespace

std::optional<KeyEvent> keyFromName(std::string_view name) {
  static const std::pair<std::string_view, Key> kNamed[] = {
      {"Enter", Key::Enter}, {"Escape", Key::Escape}, {"Space", Key::Space}, {"Backspace", Key::Backspace},
      {"Up", Key::Up},       {"Down", Key::Down},     {"Shift", Key::Shift}, {"Ctrl", Key::Ctrl},
      {"Left", Key::Left},   {"Right", Key::Right},   {"Tab", Key::Tab},   {"Alt", Key::Alt},
  };
  for (const auto& [n, key] : kNamed) {
    if (name == n) return KeyEvent{key, 0};
  }
  int f = 0;
  if (name.size() >= 2 && name[0] == 'F' && number(std::string(name.substr(1)), f) && f >= 1 && f <= 12) {
    return KeyEvent{static_cast<Key>(static_cast<int>(Key::F1) + f - 1), 0};
  }
  if (name.size() == 1 && static_cast<unsigned char>(name[0]) > 0x20 && static_cast<unsigned char>(name[0]) < 0x7F) {
    char c = name[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return KeyEvent{Key::Character, static_cast<char32_t>(c)};
  }
  return std::nullopt;
}

std::optional<MenuCommand> menuCommandFromName(std::string_view name) {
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
    line = line.substr(0, line.find('#'));
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    ReplayEvent base;
    std::string error;
    if (w.size() < 2 || !number(w[0], base.time)) {
      error = "expected 'MS EVENT ARGS'";
    } else {
      error = parseEvent(w, base, result.events);
    }
    if (!error.empty()) {
      result.error = "line " + std::to_string(lineNumber) + ": " + error;
      result.events.clear();
      return result;
    }
  }
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const ReplayEvent& a, const ReplayEvent& b) { return a.time < b.time; });
  return result;
}

}  // namespace tavrin::platform
