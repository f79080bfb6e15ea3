#pragma once
// The backlog page as a layer over the game screen: opening it (Backspace, the wheel, the quick button)
// with the menu lock and its sound, the pointer, the wheel and Backspace while it is open, and closing it.
#include "shell/overlay.h"
#include "text/backlog_page.h"

namespace tavrin::shell {

class Engine;

class BacklogLayer final : public Overlay {
 public:
  explicit BacklogLayer(Engine& engine) : engine_(engine) {}
  void open();
  void close();
  bool isOpen() const { return page_.isOpen(); }
  const text::BacklogPage& page() const { return page_; }

  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseUp(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override;
  void wheel(int delta) override;
  void characterKey(platform::Key key) override;

  text::BacklogContext context();

 private:
  Engine& engine_;
  text::BacklogPage page_;
};

}  // namespace tavrin::shell
