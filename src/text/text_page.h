#pragma once
// The page of text the window shows: a grid of Shift-JIS bytes with a colour index per byte, the cursor,
// and where each character goes (the two layouts, wrapping, the rule against starting a line with
// closing punctuation, the narration indent, large text).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavrin::text {

inline constexpr int kPageRows = 20;
inline constexpr int kPageColumns = 100;
inline constexpr int kColumnWidth = 12;  // pixels of one half-width column
inline constexpr int kWindowBottomY = 422;
inline constexpr int kWindowTopY = 12;

using PageGrid = std::array<std::array<uint8_t, kPageColumns>, kPageRows>;

struct TextPage {
  PageGrid pageChars{};
  PageGrid pageAttrs{};  // colour index of each byte, recorded when a character is put
  int cursorCol = 0;     // half-width units
  int cursorRow = 0;
  int pageCharCount = 0;
  bool pageEmpty = true;

  // Zeroes both grids, cursor to (0, 0), no characters.
  void clear();
};

// The geometry of one layout.
struct TextLayout {
  bool window = true;  // the window layout (else the full-screen novel layout)
  int rows = 4;        // rows shown (and redrawn)
  int columns = 54;    // columns redrawn
  int wrapAt = 52;     // a character at this column or beyond wraps, unless it may hang
  int hardLimit = 54;  // a character at this column or beyond always wraps
  int originX = 44, originY = kWindowBottomY + 14, rowPitch = 38;

  int xOf(int col) const { return originX + kColumnWidth * col; }
  int yOf(int row) const { return originY + rowPitch * row; }
};

TextLayout windowLayout(int windowY);
TextLayout novelLayout();

// 、。，．？！’）〉》」』】: these may hang past the wrap threshold rather than start a line.
bool isNoLineStart(uint32_t code);

// Where putChar placed a character.
struct Placement {
  int row = 0, col = 0;    // grid position (the cursor before the advance)
  bool wrapped = false;    // the cursor moved to a new row first (the log line closes)
  bool stored = false;     // the bytes went into the grid (inside its 20 × 100)
  int advance = 0;
};

// Steps 1 to 6 of putting a character, without the drawing: the name-row skip, wrapping, the indent, the
// store with its colour, the count and the advance. `bytes` is one character (1 or 2 bytes).
Placement placeChar(TextPage& page, const TextLayout& layout, std::span<const uint8_t> bytes, bool nameLine,
                    bool largeText, int colour);

// The grid's rows as text: a NUL column reads as a blank, trailing blanks are dropped, and rows after the
// last one holding a character are left out.
std::vector<std::string> pageRows(const TextPage& page);

}  // namespace tavrin::text
