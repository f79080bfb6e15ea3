#pragma once
// The end roll's file: a data text of NUL-separated Shift-JIS lines. A line starting with "*" or "@" is a
// command (a name of at most 10 characters, compared in upper case, then its argument); any other line is
// a text line of the current block. Plain functions on byte spans, so the reader is easy to test and fuzz.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrin::extras {

enum class RollCommand { Text, Music, Gra, Win, Put, Era, Reset, Wait, Center, Hook, Other };

inline constexpr size_t kRollCommandNameMax = 10;
inline constexpr size_t kRollPictureNameMax = 64;

struct RollLine {
  RollCommand command = RollCommand::Text;
  std::string_view text;      // a text line: the whole line
  std::string_view argument;  // a command: what follows the name's terminator
};

// The line starting at `pos` of `data` (up to the next NUL or the end), and the start of the next line.
struct RollCursor {
  std::span<const uint8_t> data;
  size_t pos = 0;
};
// False at the end of the data; otherwise `line` is the next line and the cursor moves past it.
bool nextRollLine(RollCursor& cursor, std::string_view& line);

RollLine parseRollLine(std::string_view line);

// "GRA" name[,mode]: the name up to a blank, tab, CR, comma or the end, at most 64 characters, upper-cased;
// the mode after the comma, 1 when there is none.
struct RollPicture {
  std::string name;
  int mode = 1;
};
RollPicture parseRollPicture(std::string_view argument);

struct RollRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int width() const { return x2 - x1; }
  int height() const { return y2 - y1; }
};
// "WIN" x1,y1,x2,y2 (missing numbers are 0).
RollRect parseRollRect(std::string_view argument);
// The rectangle clipped to the screen; false when nothing of it is left.
bool clipRollRect(RollRect& rect, int screenWidth, int screenHeight);

// "CENTER" letters: left-aligned from the top, then "x" centres, "y" centres vertically, "r" aligns right.
struct RollLayout {
  int align = 1;  // 0 left, 1 centre, 2 right
  bool centreVertically = true;
};
RollLayout parseRollLayout(std::string_view letters);

// Where line `index` of a block of `lines` lines of width `textWidth` starts inside a w × h rectangle.
struct RollTextOrigin {
  int x = 0, y = 0;
};
RollTextOrigin rollTextOrigin(const RollLayout& layout, int w, int h, int lines, int index, int textWidth,
                              int fontHeight);

}  // namespace tavrin::extras
