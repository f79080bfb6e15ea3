/*
 * Draws the text window. The panel is built once from the scene under it with the window image
 * blended over it, then kept in savedPanel, and later compositions copy it back from there.
 * Characters are drawn on the back surface and copied to the screen, and the area they cover below
 * the panel is recorded so that clearPage can put the scene back. In novel mode no panel is used
 * and clearing the page shows the darkened scene. The click icon's frames are blended ahead from
 * the back surface and then cycled onto the screen.
 */
#include "text/text_window.h"

#include <algorithm>

#include "graphics/blend.h"

namespace tavrin::text {
namespace {

constexpr uint32_t kIdeographicSpace = 0x8140;

bool hasWindowImage(const TextWindowPictures& p) {
  // The image must be at least as wide as the panel and twice its height, with colour rows above
  // and mask rows below; otherwise the panel is the bare scene.
  return p.windowImage.width >= kPanelWidth && p.windowImage.height >= 2 * kPanelHeight;
}

// The scene under the panel, then the window image over it.
void buildPanel(TextWindowContext& c) {
  TextWindowPictures& p = c.pictures;
  p.panel.fill(0, 0, 0);
  graphics::copyRect(p.panel, 0, 0, c.surfaces.sceneSurface, kPanelX, c.text.windowY, kPanelWidth, kPanelHeight);
  if (hasWindowImage(p)) blendColourOverMask(p.panel, 0, 0, p.windowImage, 0, kPanelWidth, kPanelHeight, c.glyphs.blendRow);
}

void drawStoredChar(TextWindowContext& c, const TextLayout& layout, int row, int col,
                    std::span<const uint8_t> bytes) {
  // In the novel layout, a full-width space draws nothing; in the window layout it is drawn like
  // any character.
  if (!layout.window && charCode(bytes) == kIdeographicSpace) return;
  // Each character is drawn in the colour recorded for its lead byte, not in the current text
  // colour.
  setTextColour(c.glyphs, c.text.page.pageAttrs[static_cast<size_t>(row)][static_cast<size_t>(col)]);
  prepareChar(c.glyphs, bytes);
  drawPreparedChar(c.glyphs, c.surfaces.backSurface, layout.xOf(col), layout.yOf(row));
}

void redrawCharacters(TextWindowContext& c) {
  const TextLayout layout = currentLayout(c);
  // The loop changes the renderer's colour for each character, so the text colour is restored
  // afterwards.
  const int savedColour = c.text.textColour;
  for (int row = 0; row < layout.rows; ++row) {
    const auto& chars = c.text.page.pageChars[static_cast<size_t>(row)];
    // Only layout.rows × layout.columns are redrawn (4 × 54 in the window, 16 × 50 in novel mode);
    // characters stored beyond that are not.
    for (int col = 0; col < layout.columns; ++col) {
      const uint8_t lead = chars[static_cast<size_t>(col)];
      if (lead == 0) continue;
      // A lead byte in the last grid column is drawn as one byte; otherwise the trail byte is
      // skipped by the extra ++col.
      const bool twoBytes = isShiftJisLeadByte(lead) && col + 1 < kPageColumns;
      drawStoredChar(c, layout, row, col, std::span(chars).subspan(static_cast<size_t>(col), twoBytes ? 2 : 1));
      if (twoBytes) ++col;
    }
  }
  setTextColour(c.glyphs, savedColour);
}

// A character drawn (partly) below the panel: remember the area so the page's clearing restores it.
void noteOutsidePanel(TextWindowPictures& p, int windowY, int x, int y, int width, int height) {
  const int panelBottom = windowY + kPanelHeight;
  // Only the part below the panel is recorded: with windowY 422, the panel ends at 592, so a
  // character at y 588 of extent 30 records rows 592 to 618.
  if (y + height <= panelBottom) return;
  const int top = std::max(y, panelBottom);
  // An empty rectangle (right <= left) is replaced outright; otherwise the new area is merged into
  // the bounding box.
  if (p.outsideRight <= p.outsideLeft) {
    p.outsideLeft = x, p.outsideTop = top, p.outsideRight = x + width, p.outsideBottom = y + height;
    return;
  }
  p.outsideLeft = std::min(p.outsideLeft, x), p.outsideTop = std::min(p.outsideTop, top);
  p.outsideRight = std::max(p.outsideRight, x + width), p.outsideBottom = std::max(p.outsideBottom, y + height);
}

// The scene goes back where characters were drawn outside the panel.
void restoreOutsidePanel(TextWindowContext& c) {
  TextWindowPictures& p = c.pictures;
  if (p.outsideRight <= p.outsideLeft) return;
  const int w = p.outsideRight - p.outsideLeft, h = p.outsideBottom - p.outsideTop;
  // The scene goes back onto both the back surface and the screen, then the rectangle is emptied
  // so the next page starts fresh.
  graphics::copyRect(c.surfaces.backSurface, p.outsideLeft, p.outsideTop, c.surfaces.sceneSurface, p.outsideLeft,
                     p.outsideTop, w, h);
  graphics::copyRect(c.screen, p.outsideLeft, p.outsideTop, c.surfaces.sceneSurface, p.outsideLeft, p.outsideTop, w,
                     h);
  p.outsideLeft = p.outsideTop = p.outsideRight = p.outsideBottom = 0;
}

// The column is drawn only with a QuickButtons object, permission, a visible window and the window
// layout, and only when compose reports success.
bool composeQuickColumn(TextWindowContext& c) {
  return c.quick && c.quickAllowed && c.text.windowVisible && !c.novelMode &&
         c.quick->compose(c.quickInputs, c.pictures.quickButtonBackground);
}

void showPanel(TextWindowContext& c) {
  graphics::copySurface(c.surfaces.backSurface, c.pictures.panel, kPanelX, c.text.windowY);
  graphics::copySurface(c.screen, c.pictures.panel, kPanelX, c.text.windowY);
}

}  // namespace

TextLayout currentLayout(const TextWindowContext& c) {
  return c.novelMode ? novelLayout() : windowLayout(c.text.windowY);
}

void resetTextFonts(TextWindowContext& c) {
  // Novel mode and normal text use 18 points; large text uses 30 points, but only in the window
  // layout.
  setPlainTextSize(c.glyphs, c.novelMode ? kNovelTextSize : c.text.largeText ? kLargeTextSize : kNormalTextSize);
}

void composeWindow(TextWindowContext& c) {
  TextWindowPictures& p = c.pictures;
  // Once composed, the panel is restored from savedPanel rather than rebuilt, which discards
  // whatever was drawn into the panel since.
  if (p.windowComposed) {
    graphics::copySurface(p.panel, p.savedPanel);
    return;
  }
  buildPanel(c);
  // The background under the button column is taken before the buttons are drawn, so compose can
  // redraw them over the bare panel.
  graphics::copyRect(p.quickButtonBackground, 0, 0, p.panel, kQuickPanelX, kQuickColumnTop, kQuickColumnWidth,
                     kQuickColumnHeight);
  // The saved copy is taken before the buttons are drawn; drawQuickButtonsInPanel then draws them
  // into both copies.
  graphics::copySurface(p.savedPanel, p.panel);
  drawQuickButtonsInPanel(c);
  p.windowComposed = true;
}

void drawQuickButtonsInPanel(TextWindowContext& c) {
  if (!composeQuickColumn(c)) return;
  graphics::copySurface(c.pictures.panel, c.quick->column(), kQuickPanelX, kQuickColumnTop);
  graphics::copySurface(c.pictures.savedPanel, c.quick->column(), kQuickPanelX, kQuickColumnTop);
}

void showQuickButtons(TextWindowContext& c) {
  if (composeQuickColumn(c)) graphics::copySurface(c.screen, c.quick->column(), kQuickColumnX, c.text.windowY + kQuickColumnTop);
}

void redrawWindow(TextWindowContext& c) {
  if (!c.novelMode) {
    // Putting the panel back wipes the old characters in the window layout; in novel mode the
    // characters are drawn over whatever the back surface holds.
    graphics::copySurface(c.surfaces.backSurface, c.pictures.panel, kPanelX, c.text.windowY);
  }
  if (!c.text.page.pageEmpty) redrawCharacters(c);
}

void clearPage(TextWindowContext& c) {
  c.text.page.clear();
  c.text.largeText = false;
  if (!c.novelMode) restoreOutsidePanel(c);
  if (c.novelMode) {
    // The clamped level 0 to 16 becomes a darkening of 0 to 256; for example, S008 = 3 darkens by
    // 48.
    graphics::darken(c.surfaces.sceneSurface, std::clamp(c.dimLevel, 0, 16) * 16, c.surfaces.backSurface);
    graphics::copySurface(c.screen, c.surfaces.backSurface);
  } else if (!c.text.windowVisible) {
    c.text.windowVisible = true;
    composeWindow(c);
    showPanel(c);
    showQuickButtons(c);
  } else if (c.skipLevel < 3) {
    composeWindow(c);
    showPanel(c);
    showQuickButtons(c);
  }
  // This runs after largeText is cleared, so the font goes back to the normal size for the layout.
  resetTextFonts(c);
}

Placement putChar(TextWindowContext& c, std::span<const uint8_t> bytes, bool nameLine) {
  // The first character while the window is hidden opens it through clearPage, which also empties
  // the page.
  if (!c.novelMode && !c.text.windowVisible) clearPage(c);
  const TextLayout layout = currentLayout(c);
  const Placement placed = placeChar(c.text.page, layout, bytes, nameLine, c.text.largeText, c.text.textColour);
  // A full-width space in the novel layout is still placed and counted, but not drawn.
  if (layout.window || charCode(bytes) != kIdeographicSpace) {
    const int x = layout.xOf(placed.col), y = layout.yOf(placed.row);
    setTextColour(c.glyphs, c.text.textColour);
    prepareChar(c.glyphs, bytes);
    drawPreparedChar(c.glyphs, c.surfaces.backSurface, x, y);
    // The plain method's large text is taller than a glyph cell: show all that was drawn.
    const int extent = std::max(kGlyphCellHeight, platform::pointsToPixels(c.glyphs.plainSize) + 2);
    // The copied area is at least one glyph cell and grows with the point size, so tall large text
    // is shown whole.
    graphics::copyRect(c.screen, x, y, c.surfaces.backSurface, x, y, std::max(kGlyphCellWidth, extent), extent);
    if (layout.window) noteOutsidePanel(c.pictures, c.text.windowY, x, y, std::max(kGlyphCellWidth, extent), extent);
  }
  // This is set even when the character was not drawn, so redrawWindow will walk the page.
  c.text.page.pageEmpty = false;
  return placed;
}

void composeClickIcon(TextWindowContext& c) {
  TextWindowPictures& p = c.pictures;
  // The icon sits at (700, windowY + 130) in the window layout and at (720, windowY + 145) in
  // novel mode.
  p.clickX = c.novelMode ? 720 : 700;
  p.clickY = c.text.windowY + (c.novelMode ? 145 : 130);
  const graphics::Surface& back = c.surfaces.backSurface;
  for (int k = 0; k < kClickFrameCount; ++k) {
    graphics::Surface& frame = p.clickFrames[static_cast<size_t>(k)];
    frame.resize(kClickFrameWidth, kClickFrameHeight);
    // Each frame copies the back surface at the icon's place and blends strip frame k (x = 24k)
    // over it, so the back surface must already show what lies under the icon.
    graphics::copyRect(frame, 0, 0, back, p.clickX, p.clickY, kClickFrameWidth, kClickFrameHeight);
    blendColourOverMask(frame, 0, 0, p.clickStrip, k * kClickFrameWidth, kClickFrameWidth, kClickFrameHeight,
                        c.glyphs.blendRow);
  }
}

std::pair<int, int> showClickIconFrame(TextWindowContext& c, int tick) {
  const TextWindowPictures& p = c.pictures;
  // The frame changes every 2 ticks and wraps after 15; for example, tick 31 gives 15 mod 15 = 0.
  // A negative index is clamped to frame 0.
  const int index = (tick / 2) % kClickFrameCount;
  const graphics::Surface& frame = p.clickFrames[static_cast<size_t>(std::max(index, 0))];
  graphics::copySurface(c.screen, frame, p.clickX, p.clickY);
  // The rows drawn are returned as {top, bottom} for the caller.
  return {p.clickY, p.clickY + frame.height};
}

}  // namespace tavrin::text
