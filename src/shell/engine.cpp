#include "shell/engine.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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
  overlays.registerScreen(kScreenTextHidden, hiddenWindowScreen_);
  persistence.directory.root = options.saveDir.empty() ? options.gameDir : options.saveDir;
  overlays.registerScreen(kScreenScrollText, scrollTextScreen_);
  overlays.registerScreen(kScreenMap, mapNavigation);
  overlays.registerScreen(kScreenRecollection, recollection);
  overlays.registerScreen(kScreenCgViewer, viewerScreen);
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
  v.e.clearAll();
  v.f.clearAll();
  v.cgSeen.clearAll();
  v.sceneSeen.clearAll();
  v.readMarks.clearAll();
  // The global progress comes back from the global files (not for a folder that holds no game).
  if (startupProblem == StartupProblem::None) {
    readRecollectionRecords();
    saveGlobalData();
  }
  for (int i = 0; i < 1000; ++i) v.v(i) = 0;
  v.s(100) = mirror.clear;
  for (int i = 0; i < 10; ++i) v.g(i) = mirror.globalValues[static_cast<size_t>(i)];
  v.s(0) = 3;
  v.s(5) = 0;
  v.s(8) = 8;
  v.s(20) = 250;
  v.s(21) = 550;
  v.s(27) = 5;
  v.s(31) = 0;
  for (int i = 150; i <= 153; ++i) v.s(i) = 0;
  game.text.windowVisible = false;
  applyMenuState();
  shell.effectBusy = false;
  shell.skipRequest = 0;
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
    game.vars.s(10) = 0;
  }
  return true;
}

void Engine::resetTextState() {
  text::TextState& t = game.text;
  t.charDelay = 1;
  t.waitTicks = 0;
  game.choice.kind = text::kChoiceNone;
  game.script.finishLine = false;
  game.script.clickWaitKind = 0;
  t.page.cursorRow = 0;
  t.page.cursorCol = 0;
}

// The game tick: at most one every 30 ms, or 5·s + 15 ms with automatic advance at speed s.
void Engine::appIdle() {
  const uint32_t t0 = host.ticks();
  ++shell.idleCount;
  if (shell.clickDebounce > 0) --shell.clickDebounce;
  dialogs.runAfterClose();
  extras::stepMovie(movie, host, mixer);
  const bool layerOpen = overlays.isOpen(OverlayLayer::SlotScreen) || overlays.isOpen(OverlayLayer::Backlog) ||
                         overlays.isOpen(OverlayLayer::SystemMenu);
  if (shell.screenMode == kScreenGame && !layerOpen) {
    if (shell.firstTick) {
      runFirstTick();
    } else if (!shell.modalOpen && runGameTick() && game.vars.s(26) != 0) {
      // With automatic advance at speed s the tick lasts 5·s + 15 ms instead of 30.
      const uint32_t until = t0 + static_cast<uint32_t>(5 * std::clamp(game.vars.s(26), 0, text::kMaxAutoSpeed) + 15);
      if (host.ticks() < until) host.sleep(until - host.ticks());
      return;
    }
  } else if (shell.screenMode == kScreenCgViewer && !layerOpen && !shell.modalOpen) {
    viewerScreen.tick();
  }
  const uint32_t elapsed = host.ticks() - t0;
  if (elapsed < kTickPeriodMs) host.sleep(kTickPeriodMs - elapsed);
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
    const int kind = game.script.clickWaitKind;
    if (kind == 1 || kind == 4 || kind == 5) clearPage();
    game.script.clickWaitKind = 0;
  }
  if (shouldInterpreterWait()) return false;
  if (shell.interpreterRunning) script::step(game.script, *this);
  return true;
}

bool Engine::shouldInterpreterWait() const {
  return game.choice.kind != 0 || overlays.isOpen(OverlayLayer::SystemMenu) || overlays.isOpen(OverlayLayer::SlotScreen) ||
         game.text.waitTicks > 0 || game.script.clickWaitKind != 0 || game.text.voiceWait;
}

bool Engine::idleUntilInput() const {
  if (shell.firstTick) return false;
  // The band, the slot screen and the backlog wait for the player.
  if (overlays.isOpen(OverlayLayer::SystemMenu) || overlays.isOpen(OverlayLayer::SlotScreen) ||
      overlays.isOpen(OverlayLayer::Backlog)) {
    return true;
  }
  if (dialogs.modalOpen()) return true;
  const script::ScriptState& s = game.script;
  const bool ended = !shell.interpreterRunning ||
                     (s.needLine && s.readPos >= s.scriptSize && s.callDepth == 0);
  const bool replaysChoice = game.vars.s(151) == text::kDecisionsReplaying;
  const bool waitsForPlayer = (game.choice.kind != 0 && !replaysChoice) || shell.screenMode == kScreenMap ||
                              (s.clickWaitKind != 0 && game.vars.s(26) == 0 && shell.skipLevel == 0);
  return game.text.waitTicks == 0 && (ended || waitsForPlayer);
}

void Engine::timerTick() {
  ++shell.timerCount;
  music.musicTick();
  if (--shell.cdCheckCountdown < 0) {
    shell.cdCheckCountdown = 10;
    music.cdLoopCheck(game.vars.s(5));
    if (extras::movieFinished(movie, host, mixer)) endMovie(extras::MovieEnd::End);
  }
  if (shell.modalOpen || shell.screenMode != kScreenGame || overlays.isOpen(OverlayLayer::SystemMenu) ||
      overlays.isOpen(OverlayLayer::Backlog) || overlays.isOpen(OverlayLayer::SlotScreen)) {
    return;
  }
  if (game.choice.kind != 0) {
    choiceTimerStep();
    return;
  }
  if (!sound.isVoicePlaying()) game.text.voiceWait = false;
  if (game.text.waitTicks > 0) {
    --game.text.waitTicks;
    return;
  }
  if (game.script.clickWaitKind == 0) return;
  if (game.vars.s(26) == 0) {
    if (game.script.clickWaitKind != 5) showClickIcon();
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
  if ((kind == 1 || kind == 4 || kind == 5) && (!byTimer || pageShown)) clearPage();
  if (kind == 3) game.choice.kind = text::kChoiceNone;
  game.script.clickWaitKind = 0;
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
  if (duringEffect) shell.skipRequest = 2;
  endMovie(extras::MovieEnd::Close);
  if (shell.modalOpen) return false;
  shell.interpreterRunning = false;
  extras::requestRollControl(roll, extras::kRollPause);
  const bool ok = host.askOkCancel(text::gbkToUtf8(kCloseQuestionGbk), text::gbkToUtf8(kConfirmCaptionGbk));
  if (ok) {
    shell.skipRequest = 1;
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
  if (shell.skipRequest == 2) {
    shell.interpreterRunning = false;
    graphics::Surface saved = host.windowContents();
    if (host.askOkCancel(text::gbkToUtf8(kCloseQuestionGbk), text::gbkToUtf8(kConfirmCaptionGbk))) {
      shell.quitRequested = true;
    }
    host.windowContents() = saved;
    host.present();
    shell.interpreterRunning = true;
  }
  shell.skipRequest = 0;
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
