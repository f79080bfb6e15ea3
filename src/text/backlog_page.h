#pragma once
// The backlog page: the message log on a full-screen page over the darkened scene, 29 rows at a time,
// with a scroll bar (arrows, bar, thumb), the wheel, and voice markers that replay their voice. The log
// itself is MessageLog's; this is the page.
#include <array>
#include <string>
#include <string_view>

#include "base/surface.h"
#include "graphics/picture_loader.h"
#include "platform/font_service.h"
#include "platform/host.h"
#include "resources/archive.h"
#include "text/glyph_blend.h"
#include "text/message_log.h"

namespace tavrin::text {

inline constexpr int kBacklogRows = 29;
inline constexpr int kBacklogTextX = 150;
inline constexpr int kBacklogTopY = 10;
inline constexpr int kBacklogRowPitch = 19;
inline constexpr int kBacklogFontHeight = 20;
inline constexpr int kBacklogDarkening = 40;
inline constexpr int kBacklogBarX = 690;
inline constexpr int kBacklogThumbX = 694;

enum BacklogDrag : int { kDragNone = 0, kDragUpArrow = 1, kDragDownArrow = 2, kDragBar = 3 };

// What the page draws on, handed over for each call.
struct BacklogContext {
  const MessageLog& log;
  graphics::Surface& back;
  graphics::Surface& window;
  platform::FontService& fonts;
  platform::FontId font = platform::kNoFont;  // height 20
};

// "sys_bl_bar": the bar's colour in columns 0–31 and its mask in columns 96–127, rows from y = 10.
// "sys_bl_cur": the thumb, colour rows over the same number of mask rows.
// "sys_blVR.bmp": the voice icon, colour rows over mask rows, two frames side by side: plain, then lit
// (the row under the pointer).
class BacklogPage {
 public:
  bool isOpen() const { return logOpen; }
  void loadPictures(const resources::ArchiveSet& archives, graphics::PictureBuffers& buffers);
  void setPictures(graphics::Surface bar, graphics::Surface thumb, graphics::Surface voiceIcon);
  // Steps 2–4 of opening: the saved screen, the backdrop (the scene darkened, the bar blended on), drawn.
  void open(BacklogContext& c, const graphics::Surface& scene);
  // Puts the saved screen back on the window and the back surface and frees the page's pictures.
  void close(BacklogContext& c);
  void draw(BacklogContext& c);

  // A left press; the voice of a voice row clicked, else empty.
  std::string press(BacklogContext& c, int x, int y);
  void release() { dragMode = kDragNone; }
  void pointerMove(BacklogContext& c, int x, int y);
  void wheel(BacklogContext& c, int delta);

  // The visible rows, top first, as the log holds them (Shift-JIS; a voice row "@NAME").
  std::vector<std::string> visibleRows(const MessageLog& log) const;
  // The y of the thumb's top for `logCount` lines scrolled `scroll` (drawn only above 29 lines).
  static int thumbY(int logCount, int scroll);

  bool logOpen = false;
  int logScroll = 0;
  int dragMode = kDragNone;
  int hoverRow = 0;  // 1-based row under the pointer in the text column, 0 none
  std::array<std::string, kBacklogRows> rowVoice;

 private:
  int maxScroll(const MessageLog& log) const;
  int firstLine(const MessageLog& log) const;
  bool scrollTo(BacklogContext& c, int scroll);
  void drawVoiceIcon(graphics::Surface& target, int row, bool lit) const;

  graphics::Surface saved_, backdrop_;
  graphics::Surface bar_, thumb_, voiceIcon_;
  GlyphBlendRow blend_ = activeGlyphBlendRow();
};

}  // namespace tavrin::text
