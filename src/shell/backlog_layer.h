#pragma once
// The backlog page as a layer over the game screen: opening it (Backspace, the wheel, the quick button)
// with the menu lock and its sound, the pointer, the wheel and Backspace while it is open, and closing it.
#include "base/json_writer.h"
#include "shell/screen.h"
#include "text/backlog_page.h"

namespace tavrin::shell {

class Engine;

class BacklogLayer final : public Screen {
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
  // Backspace closes it; the other keys do nothing while it is open.
  bool key(platform::Key key) override;
  bool coversGame() const override { return true; }

  // Its section of the state dump: "backlogPage".
  void dump(base::JsonWriter& json) const;

  text::BacklogContext context();

 private:
  Engine& engine_;
  text::BacklogPage page_;
};

}  // namespace tavrin::shell
