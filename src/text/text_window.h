#pragma once
// The text window: the translucent panel composed from the window image over the scene, the page of
// characters drawn on it (or, in novel mode, over the dimmed scene), and the animated click-wait icon.
#include <array>
#include <span>
#include <utility>

#include "base/surface.h"
#include "graphics/surface_set.h"
#include "text/glyphs.h"
#include "text/quick_buttons.h"
#include "text/text_state.h"

namespace tavrin::text {

inline constexpr int kPanelX = 12;
inline constexpr int kPanelWidth = 776;
inline constexpr int kPanelHeight = 170;
inline constexpr int kClickFrameCount = 15;
inline constexpr int kClickFrameWidth = 24;
inline constexpr int kClickFrameHeight = 25;
// Plain-method text sizes (points): normal and large. Novel mode uses the normal size: its full-width
// advance is the same 24 pixels, and a 28-point (37-pixel) face would run each character into the next.
inline constexpr int kNormalTextSize = 18;
inline constexpr int kLargeTextSize = 30;
inline constexpr int kNovelTextSize = kNormalTextSize;

// Run-time pictures of the window; rebuilt from the system pictures, never saved.
struct TextWindowPictures {
  graphics::Surface windowImage;  // `sys_tw` or `sys_tw2`: rows 0–169 colour, rows 170–339 mask
  graphics::Surface panel{kPanelWidth, kPanelHeight};
  graphics::Surface savedPanel{kPanelWidth, kPanelHeight};
  graphics::Surface quickButtonBackground{24, 110};  // the panel under the quick-button column
  graphics::Surface clickStrip;  // `sys_clickw`: 15 frames of 24 × 25 side by side, colour over mask
  std::array<graphics::Surface, kClickFrameCount> clickFrames;
  int clickX = 0, clickY = 0;  // where the prepared frames go
  bool windowComposed = false;
  // "sys_sw2", "sys_blog", "sys_cld", "sys_m1btn": loaded at start-up and kept, drawn by nothing.
  std::array<graphics::Surface, 4> keptOnly;
  // Where characters of a page with more rows than the window shows were drawn outside the panel
  // (left, top, right, bottom; empty when right <= left): the scene is put back there when the page clears.
  int outsideLeft = 0, outsideTop = 0, outsideRight = 0, outsideBottom = 0;
};

// What the window works on.
struct TextWindowContext {
  TextState& text;
  TextWindowPictures& pictures;
  GlyphRenderer& glyphs;
  graphics::SurfaceSet& surfaces;
  graphics::Surface& screen;  // what the player sees
  bool novelMode;             // S150 ≠ 0
  int dimLevel;               // S008: novel mode dims the scene by dimLevel × 16
  int skipLevel;
  // The quick-button column (none when null). It is drawn only while the window is shown in the window
  // layout and `quickAllowed` (no window effect running, the window not hidden by the player).
  QuickButtons* quick = nullptr;
  QuickColumnInputs quickInputs{};
  bool quickAllowed = false;
};

TextLayout currentLayout(const TextWindowContext& c);

// The plain method's size follows the layout and [1]/[2].
void resetTextFonts(TextWindowContext& c);
// Builds the panel from the window image over the scene at (12, windowY); restores the kept copy while
// the panel is current.
void composeWindow(TextWindowContext& c);
// Draws the quick-button column into the composed panel and its kept copy.
void drawQuickButtonsInPanel(TextWindowContext& c);
// Draws the quick-button column on the screen at (746, windowY + 48).
void showQuickButtons(TextWindowContext& c);
// Puts the panel back on the back surface (window layout) and draws every stored character in its colour.
void redrawWindow(TextWindowContext& c);
// Empties the page and shows the empty window (or, in novel mode, the dimmed scene).
void clearPage(TextWindowContext& c);
// Places and draws one character (1 or 2 bytes) on the back surface and the screen.
Placement putChar(TextWindowContext& c, std::span<const uint8_t> bytes, bool nameLine);
// Blends the 15 icon frames over the back surface at the icon's place.
void composeClickIcon(TextWindowContext& c);
// Shows frame (tick / 2) mod 15 of the prepared icon; returns the rows it drew, {top, bottom}.
std::pair<int, int> showClickIconFrame(TextWindowContext& c, int tick);

}  // namespace tavrin::text
