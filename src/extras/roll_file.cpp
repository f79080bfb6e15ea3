/*
 * Splits the roll file into lines and parses each line and the arguments of GRA, WIN and CENTER;
 * only the cursor carries state, and roll.cpp calls these for every line and command.
 */
#include "extras/roll_file.h"

#include <algorithm>
#include <array>

#include "script/command_args.h"
#include "script/command_table.h"

namespace tavrin::extras {
namespace {

struct NamedCommand {
  std::string_view name;
  RollCommand command;
};

constexpr std::array<NamedCommand, 9> kRollCommands = {{
    {"MUSIC", RollCommand::Music}, {"GRA", RollCommand::Gra}, {"WIN", RollCommand::Win},
    {"PUT", RollCommand::Put}, {"ERA", RollCommand::Era}, {"RESET", RollCommand::Reset},
    {"WAIT", RollCommand::Wait}, {"CENTER", RollCommand::Center}, {"HOOK", RollCommand::Hook},
}};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool endsName(char c) { return c == '\t' || c == ' ' || c == '\r'; }

}  // namespace

bool nextRollLine(RollCursor& cursor, std::string_view& line) {
  if (cursor.pos >= cursor.data.size()) return false;
  const auto begin = cursor.data.begin() + static_cast<std::ptrdiff_t>(cursor.pos);
  const auto end = std::find(begin, cursor.data.end(), uint8_t{0});
  line = {reinterpret_cast<const char*>(&*begin), static_cast<size_t>(end - begin)};
  // The cursor also skips the NUL; a last line without one moves it one past the end and a final
  // NUL leaves it at the end, so neither yields an extra line. Two NULs in a row give an empty
  // line, which parses as text.
  cursor.pos += line.size() + 1;
  return true;
}

RollLine parseRollLine(std::string_view line) {
  if (line.empty() || (line[0] != '*' && line[0] != '@')) return {RollCommand::Text, line, {}};
  std::string name;
  size_t i = 1;
  for (; i < line.size() && !endsName(line[i]); ++i) {
    // Characters past the tenth are scanned but dropped, so a longer name matches none of the nine
    // commands and becomes Other.
    if (name.size() < kRollCommandNameMax) name += upper(line[i]);
  }
  // Only the one terminator is skipped: "@GRA  bg" leaves " bg", whose leading blank ends the
  // picture name at once.
  const std::string_view argument = i < line.size() ? line.substr(i + 1) : std::string_view{};
  for (const NamedCommand& c : kRollCommands) {
    if (c.name == name) return {c.command, {}, argument};
  }
  return {RollCommand::Other, {}, argument};
}

RollPicture parseRollPicture(std::string_view argument) {
  RollPicture picture;
  size_t i = 0;
  for (; i < argument.size() && !endsName(argument[i]) && argument[i] != ','; ++i) {
    if (picture.name.size() < kRollPictureNameMax) picture.name += upper(argument[i]);
  }
  // The mode is read only when a comma ends the name: "bg01,2" gives BG01 and mode 2, "bg01 ,2"
  // keeps mode 1.
  if (i < argument.size() && argument[i] == ',') picture.mode = script::parseDecimal(argument.substr(i + 1));
  return picture;
}

RollRect parseRollRect(std::string_view argument) {
  const std::vector<std::string_view> parts = script::splitCommas(argument);
  return {script::decimalAt(parts, 0), script::decimalAt(parts, 1), script::decimalAt(parts, 2), script::decimalAt(parts, 3)};
}

bool clipRollRect(RollRect& rect, int screenWidth, int screenHeight) {
  rect.x1 = std::max(rect.x1, 0);
  rect.y1 = std::max(rect.y1, 0);
  rect.x2 = std::min(rect.x2, screenWidth);
  rect.y2 = std::min(rect.y2, screenHeight);
  return rect.x2 > rect.x1 && rect.y2 > rect.y1;
}

RollLayout parseRollLayout(std::string_view letters) {
  // Starts left and top, unlike RollLayout's centred default, which a roll keeps until its first
  // CENTER; of X and R the later letter wins.
  RollLayout layout{0, false};
  for (char c : letters) {
    switch (upper(c)) {
      case 'X': layout.align = 1; break;
      case 'Y': layout.centreVertically = true; break;
      case 'R': layout.align = 2; break;
      default: break;
    }
  }
  return layout;
}

RollTextOrigin rollTextOrigin(const RollLayout& layout, int w, int h, int lines, int index, int textWidth,
                              int fontHeight) {
  const int v = layout.centreVertically ? (h - lines * fontHeight) / 2 : 0;
  const int x = layout.align == 1 ? (w - textWidth) / 2 : layout.align == 2 ? w - textWidth : 0;
  return {x, v + index * fontHeight};
}

}  // namespace tavrin::extras
