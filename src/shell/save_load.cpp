// Saving and loading games, the global data, the notices and the confirmation band. The files and their
// records are persist's; this is the order in which the engine's state is taken and put back.
#include <cstdio>

#include "persist/save_slots.h"
#include "script/system_variables.h"
#include "shell/engine.h"
#include "shell/system_texts.h"
#include "base/encoding.h"

namespace tavrin::shell {
namespace {

constexpr std::string_view kSaveSound = "SSE05";
constexpr std::string_view kLoadSound = "SSE06";
constexpr uint32_t kSavedNoticeMs = 500;
constexpr uint32_t kLoadingNoticeMs = 300;
constexpr uint32_t kFailureNoticeMs = 1000;
constexpr std::string_view kTitleScript = "main2";

}  // namespace

void ConfirmBandScreen::mouseDown(platform::MouseButton button, int x, int y) {
  if (button == platform::MouseButton::Left) hover_(x, y);
  close_(button != platform::MouseButton::Left);
}

bool ConfirmBandScreen::key(platform::Key key) {
  if (key == platform::Key::Escape) close_(true);
  if (key == platform::Key::Enter) close_(false);
  return true;
}

void Engine::reportPersistError(const std::string& message) {
  std::fprintf(stderr, "tavrin: %s\n", message.c_str());
  persistence.persistErrors.push_back(message);
}

void Engine::saveGlobalData() {
  const persist::GlobalData data{persistence.directory, global,
                                 std::span<const int32_t, 10>(game.vars.cells.data() + script::kBankG, 10),
                                 settings};
  for (const std::string& error : persist::saveGlobalData(data)) reportPersistError(error);
}

// Start-up: the records come back from the recollection file when it passes every check.
void Engine::readRecollectionRecords() {
  if (auto records = persist::readRecollectionRecords(persistence.directory)) global.recollection = *records;
}

void Engine::showNotice(std::string_view gbkText, uint32_t ms) {
  persistence.notices.push_back(text::gbkToUtf8(gbkText));
  const bool wasLocked = shell.menuLocked;
  shell.menuLocked = true;
  applyMenuState();
  const platform::FontId font = host.fonts().openFont(glyphs.settings.fontName, text::kNoticeFontHeight, false);
  text::prepareNotice(persistence.notice, host.windowContents(), host.fonts(), font, gbkText);
  text::runNotice(persistence.notice, host, frameClock, ms);
  shell.menuLocked = wasLocked;
  applyMenuState();
}

// Steps 1, 5 and 6 of saving: the description from the host's date and time, the position to go on from.
std::vector<uint8_t> Engine::buildSaveBytes() {
  const platform::LocalDateTime now = host.localDateTime();
  const bool onMap = shell.screenMode == kScreenMap;
  std::string description = saveDescription({now.year, now.month, now.day, now.hour, now.minute, now.second},
                                                     play.titleText, onMap);
  const script::ScriptState& s = game.script;
  int32_t resume = s.readPos;
  if (play.choice.kind != text::kChoiceNone) resume = game.vars.s(script::kSysBacktoPoint) != 0 ? game.vars.s(script::kSysBacktoPoint) : s.lineStart;
  if (onMap) resume = s.lineStart;
  const SnapshotExtras extras{shell.interpreterRunning, shell.screenMode, sound.loopingSeName()};
  return persist::writeSaveFile(captureGame(game, global.readMarks, extras, resume, std::move(description)));
}

void Engine::saveGame(int slot, bool automatic) {
  if (!persist::isSaveSlot(slot)) return;
  if (!automatic) game.vars.s(script::kSysAutoSpeed) = 0;
  const bool wasModal = shell.modalOpen;
  shell.modalOpen = true;
  if (!automatic && slot <= persist::kLastPlayerSlot) sound.playVoice(kSaveSound, shell.skipLevel != 0);
  const std::vector<uint8_t> bytes = buildSaveBytes();
  if (auto error = persist::writeSaveSlot(persistence.directory, slot, bytes)) {
    reportPersistError(*error);
    if (!automatic) showNotice(kSaveFailedNoticeGbk, kFailureNoticeMs);
  } else if (!automatic) {
    saveGlobalData();
    showNotice(kSavedNoticeGbk, kSavedNoticeMs);
  }
  shell.modalOpen = wasModal;
}

// The ring 61–80, newest in 61; nothing while S028 is set.
void Engine::autoSave() {
  if (game.vars.s(script::kSysNoAutoSave) != 0) return;
  const bool wasModal = shell.modalOpen;
  shell.modalOpen = true;
  for (const std::string& error : persist::writeAutoSave(persistence.directory, buildSaveBytes())) reportPersistError(error);
  shell.modalOpen = wasModal;
}

void Engine::quickSave() { saveGame(persist::kQuickSaveSlot, false); }

// Loading checks the whole file first: a file that breaks a rule changes nothing of the running game.
void Engine::loadGame(int slot) {
  if (!persist::slotUsed(persistence.directory, slot)) return;
  const auto bytes = persist::readFilePrefix(persist::slotFile(persistence.directory, slot), persist::kSaveFileSize + 1);
  persist::SaveParse parse;
  const persist::ScriptSizeLookup scripts = [this](std::string_view name) { return script::storedScriptSize(archives, name); };
  if (bytes) parse = persist::checkSaveForLoad(*bytes, scripts);
  if (!bytes || !parse.problems.empty()) {
    const std::string reason = bytes ? persist::problemAsReason(parse.problems.front()) : "cannot be read";
    reportPersistError(persist::slotFileName(slot) + ": damaged (" + reason + "); not loaded");
    showNotice(kDamagedNoticeGbk, kFailureNoticeMs);
    return;
  }
  // Steps 2–6: leave what runs now.
  game.text.windowVisible = false;
  stopSkipAndAuto(true);
  sound.stopSoundEffects();
  mapNavigation.takeDown();
  recollection.takeDown();
  viewerScreen.takeDown();
  treeMenu.cancel();
  if (listChoiceShown()) play.choice.kind = text::kChoiceNone;
  shell.modalOpen = true;
  shell.interpreterRunning = false;
  saveGlobalData();
  music.setMusic(musicNumbers(), 0);
  if (slot <= persist::kLastPlayerSlot) sound.playVoice(kLoadSound, shell.skipLevel != 0);
  showNotice(kLoadingNoticeGbk, kLoadingNoticeMs);
  applyLoadedGame(parse.file);
  shell.modalOpen = false;
  applyMenuState();
}

// Steps 7–17 with the checked file.
void Engine::applyLoadedGame(const persist::SaveFile& file) {
  const SnapshotExtras extras = restoreGame(file, game, global.readMarks);
  game.vars.s(script::kSysAutoSpeed) = 0;
  game.vars.s(script::kSysSkipButton) = 0;
  shell.skipLevel = 0;
  play.choice.kind = text::kChoiceNone;
  game.text.voiceWait = false;  // waits the file does not hold belong to the game that ran before
  game.text.autoWait = 0;
  restoreSurname();
  saveGlobalData();
  if (const int32_t saved = game.vars.s(script::kSysMusicPlaying); saved != 0) {
    game.vars.s(script::kSysMusicPlaying) = 0;
    music.setMusic(musicNumbers(), saved);
  }
  game.text.windowY = game.vars.s(script::kSysWindowAtBottom) != 0 ? text::kWindowBottomY : text::kWindowTopY;
  shell.screenMode = kScreenGame;  // a save never holds the map; any other value loads as the game screen
  redrawRestoredScene();
  const persist::SaveStateRecord& state = file.state;
  loadScript(file.names.loadedScript, script::LoadMode::Run);
  game.script.needLine = state.needLine;
  shell.interpreterRunning = state.interpreterRunning;
  game.script.readPos = state.readPos;
  play.textAlreadyRead = global.readMarks.get(game.vars.s(script::kSysReadMark));
  if (!play.textAlreadyRead) shell.skipLevel = 0;
  if (!extras.loopingSound.empty()) sound.playSoundEffect(extras.loopingSound);
}

// String 0 is the player's surname now, not the one of the time of saving; S080 = 1 puts it in the name box.
void Engine::restoreSurname() {
  const std::string surname = text::truncateShiftJis(text::utf8ToSjis(mirror.playerName).value_or(""),
                                                     script::kStringSlotBytes - 1);
  game.vars.strings[0] = surname;
  if (!game.speakerName.empty() && game.vars.s(script::kSysSurnameSpeaker) == 1) game.speakerName = surname;
  updatePlayerNameFlag();
}

// The picture from the restored names with the page kept (S009 = 1), the window and its page redrawn.
void Engine::redrawRestoredScene() {
  game.vars.s(script::kSysNovelKeepPage) = 1;
  graphics::SceneContext context = sceneContext();
  graphics::reloadSceneFromRecord(context);
  graphics::composeScene(surfaces, game.vars);
  buildBackSurface();
  graphics::copySurface(host.windowContents(), surfaces.backSurface);
  host.present();
  game.vars.s(script::kSysNovelKeepPage) = 0;
}

void Engine::askConfirmation(std::string_view gbkQuestion, int action) {
  const platform::FontId font =
      host.fonts().openFont(glyphs.settings.fontName, platform::pointsToPixels(text::kBandFontSize), false);
  text::openConfirmBand(persistence.confirm, host.windowContents(), host.fonts(), font, gbkQuestion, action);
  screens.push(confirmBandScreen_);
  host.present();
}

void Engine::confirmHover(int x, int y) {
  if (text::confirmHover(persistence.confirm, host.windowContents(), host.fonts(), x, y)) host.present();
}

void Engine::confirmClose(bool cancelled) {
  screens.remove(confirmBandScreen_);
  const bool run = text::confirmClose(persistence.confirm, host.windowContents(), cancelled);
  host.present();
  if (run) runConfirmedAction(persistence.confirm.action);
}

// Action 2: the page cleared and the text window closed, the viewer's page "VIEW_2" opens.
void Engine::runConfirmedAction(int action) {
  if (action == text::kConfirmViewer) {
    clearPage();
    game.text.windowVisible = false;
    viewerScreen.open("VIEW_2");
  }
  if (action == text::kConfirmQuickLoad) loadGame(persist::kQuickSaveSlot);
  if (action == text::kConfirmTitle) returnToTitle();
  if (action == text::kConfirmOverwrite) slotScreen_.overwriteConfirmed();
}

// "タイトルへ戻る": the music stops, a replay ends, the title script "main2" starts from the top.
void Engine::returnToTitle() {
  music.setMusic(musicNumbers(), 0);
  sceneReplay.abandon();
  menuBar.hideButton(platform::MenuCommand::N1);
  menuBar.hideButton(platform::MenuCommand::N2);
  if (listChoiceShown()) graphics::copySurface(host.windowContents(), choiceSurfaces.savedScreen);
  mapNavigation.takeDown();
  recollection.takeDown();
  treeMenu.cancel();
  play.choice.kind = text::kChoiceNone;
  stopSkipAndAuto(true);
  game.text.windowVisible = false;
  buildBackSurface();
  graphics::copySurface(host.windowContents(), surfaces.backSurface);
  host.present();
  resetTextState();
  game.script.callDepth = 0;
  game.script.currentScriptName = std::string(kTitleScript);
  loadScript(kTitleScript, script::LoadMode::Run);
  applyMenuState();
}

// F5 and F9 act on the game screen alone: no choice beyond a list, no band, backlog or slot screen, no
// effect, no modal dialog.
bool Engine::quickKeysApply() const {
  return gameScreenOnTop() && !shell.effectBusy && !shell.modalOpen && (play.choice.kind == text::kChoiceNone || listChoiceShown());
}

void Engine::quickLoadKey() {
  if (quickKeysApply() && menuBar.accepts(platform::MenuCommand::SpeedButton4) &&
      persist::slotUsed(persistence.directory, persist::kQuickSaveSlot)) {
    askConfirmation(kQuickLoadQuestionGbk, text::kConfirmQuickLoad);
  }
}

// Not a close: the state dump still shows the game as it stood.
void Engine::endRun() {
  if (closed_ || runEnded_) return;
  runEnded_ = true;
  saveGlobalData();
  formDestroy();
}

}  // namespace tavrin::shell
