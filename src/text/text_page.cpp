/*
 * Places characters in the page grid and reports where each one went, without drawing; the window
 * code draws from the returned Placement. placeChar moves the cursor in a fixed order: name-row
 * skip, wrap, indent, store, count, advance. store drops any byte outside the 20 × 100 grid.
 * pageRows turns the grid back into text.
 */
#include "text/text_page.h"

#include <algorithm>

#include "text/glyphs.h"

namespace tavrin::text {
namespace {

// The Shift-JIS codes isNoLineStart looks up with a linear search.
constexpr std::array<uint32_t, 13> kNoLineStart = {0x8141, 0x8142, 0x8143, 0x8144, 0x8148, 0x8149, 0x8166,
                                                   0x816A, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A};
constexpr uint32_t kOpeningBracket = 0x8175;  // 「

void moveToNextRow(TextPage& page) {
  page.cursorCol = 0;
  ++page.cursorRow;
}

void store(TextPage& page, std::span<const uint8_t> bytes, int colour) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int col = page.cursorCol + static_cast<int>(i);
    // Bytes are checked one by one, so a two-byte character at column 99 keeps only its lead byte,
    // while placeChar reports stored = false.
    if (page.cursorRow < 0 || page.cursorRow >= kPageRows || col < 0 || col >= kPageColumns) continue;
    page.pageChars[static_cast<size_t>(page.cursorRow)][static_cast<size_t>(col)] = bytes[i];
    page.pageAttrs[static_cast<size_t>(page.cursorRow)][static_cast<size_t>(col)] = static_cast<uint8_t>(colour);
  }
}

}  // namespace

void TextPage::clear() {
  for (auto& row : pageChars) row.fill(0);
  for (auto& row : pageAttrs) row.fill(0);
  cursorCol = 0;
  cursorRow = 0;
  pageCharCount = 0;
  pageEmpty = true;
}

TextLayout windowLayout(int windowY) { return {true, 4, 54, 52, 54, 44, windowY + 14, 38}; }
TextLayout novelLayout() { return {false, 16, 50, 48, 50, 100, 32, 32}; }

bool isNoLineStart(uint32_t code) {
  return std::find(kNoLineStart.begin(), kNoLineStart.end(), code) != kNoLineStart.end();
}

Placement placeChar(TextPage& page, const TextLayout& layout, std::span<const uint8_t> bytes, bool nameLine,
                    bool largeText, int colour) {
  Placement placed;
  const uint32_t code = charCode(bytes);
  // In the window layout, row 0 is kept for the name line, so the first character of anything else
  // at (0, 0) starts on row 1.
  if (layout.window && page.cursorCol == 0 && page.cursorRow == 0 && !nameLine) page.cursorRow = 1;
  // With wrapAt 52 and hardLimit 54, a "。" at column 52 or 53 stays on its row, and one at column
  // 54 wraps; any other character wraps from column 52.
  if (page.cursorCol >= layout.wrapAt && (!isNoLineStart(code) || page.cursorCol >= layout.hardLimit)) {
    moveToNextRow(page);
    placed.wrapped = true;
  }
  // In the window layout, lines after row 0 are indented two columns, including rows reached by
  // wrapping, unless the line opens with 「.
  if (layout.window && code != kOpeningBracket && page.cursorCol == 0 && page.cursorRow != 0) page.cursorCol = 2;
  placed.row = page.cursorRow;
  placed.col = page.cursorCol;
  placed.stored = page.cursorRow < kPageRows && page.cursorCol + static_cast<int>(bytes.size()) <= kPageColumns;
  store(page, bytes, colour);
  // Large text in the window layout always advances 3 columns, whatever the character's byte
  // count.
  placed.advance = layout.window && largeText ? 3 : static_cast<int>(bytes.size());
  ++page.pageCharCount;
  page.cursorCol += placed.advance;
  return placed;
}

std::vector<std::string> pageRows(const TextPage& page) {
  std::vector<std::string> rows;
  size_t lastUsed = 0;
  for (const auto& grid : page.pageChars) {
    std::string row;
    for (uint8_t byte : grid) row += byte == 0 ? ' ' : static_cast<char>(byte);
    // For an all-blank row, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(std::move(row));
    if (!rows.back().empty()) lastUsed = rows.size();
  }
  // lastUsed is the count of rows up to the last non-empty one; blank rows before it are kept.
  rows.resize(lastUsed);
  return rows;
}

}  // namespace tavrin::text
