/*
 * Keeps the open dialog models in opening order, routes host input and keys to them, and sends the
 * host a fresh view of every open dialog after each change. A dialog whose input reports Closed is
 * removed, and its after-close callback waits in a queue until runAfterClose is called.
 */
#include "shell/dialogs.h"

#include <utility>

#include "tools/dialog_dump.h"

namespace tavrin::shell {

void Dialogs::open(std::unique_ptr<tools::Dialog> dialog, std::function<void()> afterClose) {
  open_.push_back({std::move(dialog), std::move(afterClose)});
  publish();
}

void Dialogs::input(const platform::DialogInput& in) {
  for (size_t i = 0; i < open_.size(); ++i) {
    // Only the first dialog with the named name gets the input; input naming none is dropped.
    if (open_[i].dialog->name() == in.dialog) return apply(i, open_[i].dialog->input(in.control, in.value));
  }
}

bool Dialogs::key(platform::Key key) {
  // The first modal dialog swallows every key, but only Escape reaches it.
  for (size_t i = 0; i < open_.size(); ++i) {
    if (!open_[i].dialog->modal()) continue;
    if (key == platform::Key::Escape) apply(i, open_[i].dialog->escape());
    return true;
  }
  return false;
}

const tools::Dialog* Dialogs::modal() const {
  for (const Open& o : open_) {
    if (o.dialog->modal()) return o.dialog.get();
  }
  return nullptr;
}

void Dialogs::apply(size_t index, tools::DialogOutcome outcome) {
  if (outcome == tools::DialogOutcome::Ignored) return;
  if (outcome == tools::DialogOutcome::Closed) {
    // Moved out before the erase, which destroys the entry.
    if (open_[index].afterClose) closed_.push_back(std::move(open_[index].afterClose));
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  publish();
}

void Dialogs::runAfterClose() {
  // The queue is swapped out first, so callbacks that close dialogs queue for the next run.
  for (std::function<void()>& f : std::exchange(closed_, {})) f();
}

// Every view carries a new revision, so the host takes the values the engine set (a name put back).
void Dialogs::publish() {
  std::vector<platform::DialogView> views;
  ++revision_;
  for (const Open& o : open_) {
    views.push_back(o.dialog->view());
    views.back().revision = revision_;
  }
  host_.showDialogs(views);
}

void Dialogs::dump(base::JsonWriter& json) const { tools::dumpDialog(json, modal()); }

}  // namespace tavrin::shell
