#include "shell/engine.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "script/system_variables.h"
#include "shell/system_texts.h"
#include "base/encoding.h"

namespace tavrin::shell {
namespace {

constexpr int kWindowWidth = 808;
constexpr int kWindowHeight = 650;

std::string sjisOrEmpty(const std::string& utf8, size_t limit) {
  std::string sjis = text::utf8ToSjis(utf8).value_or("");
  return sjis.substr(0, limit);
}

}  // namespace

Engine::Engine(platform::Host& h, persist::SettingsStore& s, EngineOptions o)
    : host(h), settings(s), options(std::move(o)) {
  host.setEventSink(this);
  persistence.directory.root = options.saveDir.empty() ? options.gameDir : options.saveDir;
  screens.setModeScreen(kScreenGame, gameScreen_);
  screens.setModeOverlay(kScreenGame, choiceScreen_);
  screens.setModeScreen(kScreenTextHidden, hiddenWindowScreen_);
  screens.setModeScreen(kScreenScrollText, scrollTextScreen_);
  screens.setModeScreen(kScreenMap, mapNavigation);
  screens.setModeScreen(kScreenCgViewer, viewerScreen);
  screens.setModeScreen(kScreenRecollection, recollection);
  sceneReplay.setReopen(ReplayOrigin::Viewer, [this] { viewerScreen.redraw(); });
}

void Engine::openSlotScreen(int mode) { slotScreen_.open(mode); }

persist::StartupGeometry Engine::startupGeometry() {
  const platform::ScreenSize screen = host.screenSize();
  return {options.gameDir.string(), screen.width, screen.height, kWindowWidth, kWindowHeight, defaultNames};
}

// Start-up: settings, the setup check, the engine initialisation, the title.
void Engine::formCreate() {
  shell.quitRequested = false;
  defaultNames = persist::readDefaultNames(persist::SettingsStore(options.gameDir / persist::kGameInfoFile));
  persist::readInstallSettings(settings, startupGeometry(), mirror);
  shell.cdDir = mirror.cdDir;
  shell.gameDir = mirror.gameDir;
  shell.cdAudioDrive = mirror.cdAudioDrive;
  if (mirror.gameDir == "NULL") {
    host.messageBox(text::sjisToUtf8(kSetupRequiredText), "Warning", platform::MessageIcon::Stop);
    shell.quitRequested = true;
    startupProblem = StartupProblem::SetupRequired;
  }
  initialiseEngine();
  host.setTitle(text::sjisToUtf8(kApplicationTitle));
  if (options.debug) debugTools.open();
}

void Engine::initialiseEngine() {
  for (int i = 0; i < 200; ++i) game.vars.s(i) = 0;
  random.seed(options.seed.value_or(host.ticks()));
  shell.tempDir = options.tempDir;
  shell.soundDeviceAvailable = host.soundDeviceAvailable();
  archives = resources::loadArchiveSet(options.gameDir);
  if (std::string problem = gameDataProblem(); !problem.empty()) {
    host.messageBox(text::sjisToUtf8(kMissingGameDataText), "Error!", platform::MessageIcon::Stop);
    shell.quitRequested = true;
    if (startupProblem == StartupProblem::None) {
      startupProblem = StartupProblem::MissingGameData;
      startupProblemDetail = std::move(problem);
    }
  }
  persist::readRuntimeSettings(settings, startupGeometry(), mirror);
  host.setWindowPosition(mirror.left, mirror.top);
  host.windowContents().fill(0, 0, 0);
  loadSystemPictures();
  initText();
  resetTextState();
  game.log.clear();
  initialiseVariables();
  shell.firstTick = true;
  viewerScreen.loadCgList();
  treeMenu.loadTrees();
  mapNavigation.loadDayTable();
  recollection.loadSceneList();
}

// A game needs a readable zr_data.qar with an intact table and a script "main" in the script archives;
// anything less is reported with the path and the reason, never played as a black screen.
std::string Engine::gameDataProblem() const {
  const resources::Archive& data = archives.data;
  const std::string path = (data.fileName.empty() ? options.gameDir / "zr_data.qar" : data.fileName).string();
  switch (data.status) {
    case resources::ArchiveStatus::Missing: return path + ": No such file or directory";
    case resources::ArchiveStatus::Unreadable: return data.error;
    case resources::ArchiveStatus::Corrupt: return path + ": damaged archive (" + data.error + ")";
    case resources::ArchiveStatus::Ok: break;
  }
  if (!resources::findScript(archives, "main")) return path + ": the game has no script \"main\"";
  return "";
}

void Engine::initialiseVariables() {
  script::VariableTable& v = game.vars;
  global.e.clearAll();
  v.f.clearAll();
  global.cgSeen.clearAll();
  global.sceneSeen.clearAll();
  global.readMarks.clearAll();
  // The global progress comes back from the global files (not for a folder that holds no game).
  if (startupProblem == StartupProblem::None) {
    readRecollectionRecords();
    saveGlobalData();
  }
  for (int i = 0; i < 1000; ++i) v.v(i) = 0;
  v.s(script::kSysClearCount) = mirror.clear;
  for (int i = 0; i < 10; ++i) v.g(i) = mirror.globalValues[static_cast<size_t>(i)];
  v.s(script::kSysMenuState) = 3;
  v.s(script::kSysMusicPlaying) = 0;
  v.s(script::kSysNovelDimming) = 8;
  v.s(script::kSysLeftCentre) = 250;
  v.s(script::kSysRightCentre) = 550;
  v.s(script::kSysLastAutoSpeed) = 5;
  v.s(script::kSysClearedAtStart) = 0;
  for (int i = 150; i <= 153; ++i) v.s(i) = 0;
  game.text.windowVisible = false;
  applyMenuState();
  shell.effectBusy = false;
  shell.skipRequest = graphics::kSkipNone;
  for (std::string& slot : v.strings) slot.clear();
  v.strings[0] = sjisOrEmpty(mirror.playerName, script::kStringSlotBytes - 1);
  v.strings[1] = sjisOrEmpty(mirror.playerName2, script::kStringSlotBytes - 1);
}

bool Engine::loadScript(std::string_view name, script::LoadMode mode) {
  if (!resources::findScript(archives, name)) return false;
  game.script.needLine = true;  // text waiting to be typed into the current line is dropped
  recollection.markSceneSeen(name);
  if (script::loadScriptBytes(game.script, archives, name, mode) != script::LoadResult::Loaded) return false;
  if (mode == script::LoadMode::Run) {
    shell.interpreterRunning = true;
    game.vars.s(script::kSysBacktoPoint) = 0;
  }
  return true;
}

void Engine::resetTextState() {
  text::TextState& t = game.text;
  t.charDelay = 1;
  t.waitTicks = 0;
  play.choice.kind = text::kChoiceNone;
  game.script.finishLine = false;
  game.script.clickWaitKind = script::kClickWaitNone;
  t.page.cursorRow = 0;
  t.page.cursorCol = 0;
}

// The game tick: at most one every 30 ms, or as long as the ticking screens ask (the game screen with
// automatic advance).
void Engine::appIdle() {
  const uint32_t t0 = host.ticks();
  ++shell.idleCount;
  if (shell.clickDebounce > 0) --shell.clickDebounce;
  dialogs.runAfterClose();
  extras::stepMovie(movie, host, mixer);
  if (const uint32_t length = screens.tick(); length != 0) {
    const uint32_t until = t0 + length;
    if (host.ticks() < until) host.sleep(until - host.ticks());
    return;
  }
  const uint32_t elapsed = host.ticks() - t0;
  if (elapsed < kTickPeriodMs) host.sleep(kTickPeriodMs - elapsed);
}

// The game screen's tick: the start-up's first tick, then the interpreter's. With automatic advance at
// speed s the tick lasts 5·s + 15 ms instead of 30.
uint32_t Engine::gameScreenTick() {
  if (shell.firstTick) {
    runFirstTick();
  } else if (!shell.modalOpen && runGameTick() && game.vars.s(script::kSysAutoSpeed) != 0) {
    return static_cast<uint32_t>(5 * std::clamp(game.vars.s(script::kSysAutoSpeed), 0, text::kMaxAutoSpeed) + 15);
  }
  return 0;
}

void Engine::runFirstTick() {
  if (shell.quitRequested) {
    close();
    return;
  }
  host.windowContents().fill(0, 0, 0);
  host.present();
  graphics::copySurface(surfaces.backSurface, host.windowContents());
  text::TextWindowContext window = windowContext();
  text::resetTextFonts(window);
  if (mirror.sMode != 0) enterFullScreen();
  game.script.callDepth = 0;
  game.script.currentScriptName = "main";
  loadScript("main", script::LoadMode::Run);
  openSoundDevice();
  shell.firstTick = false;
}

bool Engine::runGameTick() {
  random.next();  // drawn and discarded: the sequence depends on the time played
  if (shell.quitRequested) {
    close();
    return false;
  }
  if (shell.skipLevel != 0) {
    if (script::endsPage(game.script.clickWaitKind)) clearPage();
    game.script.clickWaitKind = script::kClickWaitNone;
  }
  if (shouldInterpreterWait()) return false;
  if (shell.interpreterRunning) script::step(game.script, *this);
  return true;
}

bool Engine::shouldInterpreterWait() const {
  return play.choice.kind != text::kChoiceNone || screens.isOpen(confirmBandScreen_) || screens.isOpen(slotScreen_) ||
         game.text.waitTicks > 0 || game.script.clickWaitKind != script::kClickWaitNone || game.text.voiceWait;
}

bool Engine::idleUntilInput() const {
  if (shell.firstTick) return false;
  // The band, the slot screen and the backlog wait for the player.
  if (screens.layerOpen()) return true;
  if (dialogs.modalOpen()) return true;
  const script::ScriptState& s = game.script;
  const bool ended = !shell.interpreterRunning ||
                     (s.needLine && s.readPos >= s.scriptSize && s.callDepth == 0);
  const bool replaysChoice = game.vars.s(script::kSysDecisionMode) == text::kDecisionsReplaying;
  const bool waitsForPlayer = (play.choice.kind != text::kChoiceNone && !replaysChoice) || shell.screenMode == kScreenMap ||
                              (s.clickWaitKind != script::kClickWaitNone && game.vars.s(script::kSysAutoSpeed) == 0 && shell.skipLevel == 0);
  return game.text.waitTicks == 0 && (ended || waitsForPlayer);
}

void Engine::timerTick() {
  ++shell.timerCount;
  music.musicTick();
  debugTools.timer();
  if (--shell.cdCheckCountdown < 0) {
    shell.cdCheckCountdown = 10;
    music.cdLoopCheck(game.vars.s(script::kSysMusicPlaying));
    if (extras::movieFinished(movie, host, mixer)) endMovie(extras::MovieEnd::End);
  }
  if (!shell.modalOpen) screens.timer();
}

// The game screen's timer step: the waits, the click icon, automatic advance; while a choice is shown
// the choice display has the timer.
void Engine::gameScreenTimer() {
  if (play.choice.kind != text::kChoiceNone) return;
  if (!sound.isVoicePlaying()) game.text.voiceWait = false;
  if (game.text.waitTicks > 0) {
    --game.text.waitTicks;
    return;
  }
  if (game.script.clickWaitKind == script::kClickWaitNone) return;
  if (game.vars.s(script::kSysAutoSpeed) == 0) {
    if (game.script.clickWaitKind != script::kClickWaitPageNoIcon) showClickIcon();
    return;
  }
  autoAdvance();
}

// The advance waits for a voice still playing.
void Engine::autoAdvance() {
  text::TextState& t = game.text;
  if (t.autoWait > 0) --t.autoWait;
  if (t.autoWait == 0 && sound.isVoicePlaying()) t.autoWait = 1;
  if (t.autoWait > 0) return;
  endClickWait(true);
}

// Automatic advance starts the new page only where text is shown; a click always does.
void Engine::endClickWait(bool byTimer) {
  const int kind = game.script.clickWaitKind;
  const bool pageShown = game.text.windowVisible || novelMode();
  if (script::endsPage(kind) && (!byTimer || pageShown)) clearPage();
  if (kind == script::kClickWaitChoice) play.choice.kind = text::kChoiceNone;
  game.script.clickWaitKind = script::kClickWaitNone;
}

bool Engine::close() {
  if (closed_) return true;
  if (!formCloseQuery()) return false;
  extras::requestRollControl(roll, extras::kRollStop);  // also when the close did not ask
  formDestroy();
  closed_ = true;
  return true;
}

// During an effect the close is refused: a transition (modal) leaves the question to the next picture
// command; an effect that is not modal still asks, and OK then cuts it short and quits after it.
bool Engine::formCloseQuery() {
  if (shell.quitRequested) return true;
  saveGlobalData();
  const bool duringEffect = shell.effectBusy;
  if (duringEffect) shell.skipRequest = graphics::kSkipForClose;
  endMovie(extras::MovieEnd::Close);
  if (shell.modalOpen) return false;
  shell.interpreterRunning = false;
  extras::requestRollControl(roll, extras::kRollPause);
  const bool ok = host.askOkCancel(text::gbkToUtf8(kCloseQuestionGbk), text::gbkToUtf8(kConfirmCaptionGbk));
  if (ok) {
    shell.skipRequest = graphics::kSkipEffect;
    extras::requestRollControl(roll, extras::kRollStop);
  }
  extras::requestRollControl(roll, extras::kRollResume);
  if (shell.screenMode == kScreenScrollText) scrollTextScreen_.stopRequested = true;
  shell.interpreterRunning = true;
  if (duringEffect) {
    if (ok) shell.quitRequested = true;
    return false;
  }
  return ok;
}

void Engine::askDeferredClose() {
  if (shell.skipRequest == graphics::kSkipForClose) {
    shell.interpreterRunning = false;
    graphics::Surface saved = host.windowContents();
    if (host.askOkCancel(text::gbkToUtf8(kCloseQuestionGbk), text::gbkToUtf8(kConfirmCaptionGbk))) {
      shell.quitRequested = true;
    }
    host.windowContents() = saved;
    host.present();
    shell.interpreterRunning = true;
  }
  shell.skipRequest = graphics::kSkipNone;
}

void Engine::shutdown() {
  if (closed_) return;
  saveGlobalData();
  formDestroy();
  closed_ = true;
}

void Engine::formDestroy() {
  music.stopMusic();
  host.closeAudio();
  leaveFullScreen();
}

void Engine::onCloseRequest() { close(); }

}  // namespace tavrin::shell
