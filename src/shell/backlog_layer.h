#pragma once
// The backlog page as a layer over the game screen: opening it (Backspace, the wheel, the quick button)
// with the menu lock and its sound, the pointer, the wheel and Backspace while it is open, and closing it.
#include "base/json_writer.h"
#include "shell/screen.h"
#include "text/backlog_page.h"

namespace tavrin {
namespace audio { class SoundSystem; }
namespace graphics { struct SurfaceSet; }
namespace text { struct GlyphRenderer; }
}  // namespace tavrin

namespace tavrin::shell {

struct ShellState;

// The engine's services the backlog page asks for as it opens and closes.
class BacklogServices {
 public:
  virtual void applyMenuState() = 0;
  virtual void redrawQuickButtons() = 0;

 protected:
  ~BacklogServices() = default;
};

// What the backlog page works on.
struct BacklogEnv {
  BacklogServices& services;
  platform::Host& host;
  ShellState& shell;
  const text::MessageLog& log;
  graphics::SurfaceSet& surfaces;
  const text::GlyphRenderer& glyphs;
  audio::SoundSystem& sound;
  const resources::ArchiveSet& archives;
  graphics::PictureBuffers& pictureBuffers;
  ScreenStack& screens;
};

class BacklogLayer final : public Screen {
 public:
  explicit BacklogLayer(BacklogEnv env) : env_(env) {}
  void open();
  void close();
  bool isOpen() const { return page_.isOpen(); }
  const text::BacklogPage& page() const { return page_; }

  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseUp(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override;
  void wheel(int delta) override;
  // Backspace closes it; the other keys do nothing while it is open.
  bool key(platform::Key key) override;
  bool coversGame() const override { return true; }

  // Its section of the state dump: "backlogPage".
  void dump(base::JsonWriter& json) const;

  text::BacklogContext context();

 private:
  BacklogEnv env_;
  text::BacklogPage page_;
};

}  // namespace tavrin::shell
