/*
 * Keeps the menu bar model the host draws: a fixed set of buttons and pop-up items, with Shift-JIS
 * captions converted to UTF-8, plus shown, enabled and colour flags. applyState, hideButton,
 * showButton and setAutoAdvanceCaption change those flags. accepts is consulted before a command
 * acts. It gates the track bar on the bar's flags, pop-up items on their own flags only, and
 * buttons on both theirs and the bar's.
 */
#include "shell/menu_bar.h"

#include "shell/system_texts.h"
#include "base/encoding.h"

namespace tavrin::shell {
namespace {

using platform::MenuCommand;

// Entries start with the MenuEntry defaults for `enabled` and colour; only command, caption and
// visibility are set.
platform::MenuEntry entry(MenuCommand command, std::string_view sjisCaption, bool visible) {
  platform::MenuEntry e;
  e.command = command;
  e.caption = text::sjisToUtf8(sjisCaption);
  e.visible = visible;
  return e;
}

}  // namespace

MenuBar::MenuBar() {
  // The order here is the left-to-right order the host lays the buttons out in.
  view_.buttons = {
      entry(MenuCommand::SpeedButton1, kCaptionExit, true),
      entry(MenuCommand::SpeedButton4, kCaptionLoad, true),
      entry(MenuCommand::SpeedButton3, kCaptionSave, true),
      entry(MenuCommand::SpeedButton5, kCaptionSaveEdit, false),
      entry(MenuCommand::SpeedButton2, kCaptionSettings, true),
      entry(MenuCommand::SpeedButton7, kCaptionAutoAdvance, true),
      entry(MenuCommand::SpeedButton6, kCaptionAutoNaviEnd, false),
  };
  view_.popupItems = {
      entry(MenuCommand::N6, kItemBackToTitle, true),
      entry(MenuCommand::N7, kItemQuitGame, true),
      entry(MenuCommand::N1, kItemSceneSkip, false),
      entry(MenuCommand::N2, kItemReplayEnd, false),
  };
}

platform::MenuEntry* MenuBar::find(MenuCommand command) {
  // Buttons are searched before pop-up items, and the first entry with the command is returned.
  for (auto* list : {&view_.buttons, &view_.popupItems}) {
    for (platform::MenuEntry& e : *list) {
      if (e.command == command) return &e;
    }
  }
  return nullptr;
}

const platform::MenuEntry* MenuBar::button(MenuCommand command) const {
  for (const platform::MenuEntry& e : view_.buttons) {
    if (e.command == command) return &e;
  }
  return nullptr;
}

void MenuBar::enable(MenuCommand command, bool on) {
  if (platform::MenuEntry* e = find(command)) e->enabled = on;
}

void MenuBar::applyState(int32_t s000, bool locked, bool slotScreenOpen) {
  constexpr MenuCommand kAll[] = {MenuCommand::SpeedButton1, MenuCommand::SpeedButton2, MenuCommand::SpeedButton3,
                                  MenuCommand::SpeedButton4, MenuCommand::SpeedButton5, MenuCommand::SpeedButton7};
  view_.enabled = !locked;
  // SpeedButton6 is not in the list, so locking leaves its enabled flag alone; accepts still
  // refuses it through view_.enabled.
  if (locked) {
    for (MenuCommand c : kAll) enable(c, false);
    return;
  }
  for (MenuCommand c : {MenuCommand::SpeedButton1, MenuCommand::SpeedButton2, MenuCommand::SpeedButton7}) {
    enable(c, true);
  }
  // Values outside 0–3 leave the three buttons as they were. For example, s000 = 1 turns save off
  // but load and save edit on.
  if (s000 >= 0 && s000 <= 3) {
    enable(MenuCommand::SpeedButton3, s000 == 0);
    enable(MenuCommand::SpeedButton4, s000 <= 1);
    enable(MenuCommand::SpeedButton5, s000 <= 1);
  }
  // This runs after the s000 step, so an open slot screen overrides whatever it enabled.
  if (slotScreenOpen) {
    for (MenuCommand c : {MenuCommand::SpeedButton2, MenuCommand::SpeedButton3, MenuCommand::SpeedButton4,
                          MenuCommand::SpeedButton5}) {
      enable(c, false);
    }
  }
}

void MenuBar::setAutoAdvanceCaption(bool on) {
  // SpeedButton7 is always among the constructed buttons, so find returns an entry here.
  find(MenuCommand::SpeedButton7)->captionColour = on ? kCaptionBlue : kCaptionBlack;
}

void MenuBar::hideButton(MenuCommand command) {
  if (platform::MenuEntry* e = find(command)) e->visible = false;
}

void MenuBar::showButton(MenuCommand command) {
  if (platform::MenuEntry* e = find(command)) e->visible = true;
}

bool MenuBar::accepts(MenuCommand command) const {
  if (command == MenuCommand::TrackBar1) return view_.enabled && view_.trackBarVisible;
  // Pop-up items ignore view_.enabled, so they still act while the bar is locked.
  for (const platform::MenuEntry& e : view_.popupItems) {
    if (e.command == command) return e.visible && e.enabled;
  }
  const platform::MenuEntry* b = button(command);
  return b && view_.enabled && b->visible && b->enabled;
}

}  // namespace tavrin::shell
