#pragma once
// The engine object: owns all engine state for the run and drives it from the host's two periodic
// entry points, the game tick (appIdle) and the 55 ms timer (timerTick).
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/music.h"
#include "audio/sound_system.h"
#include "graphics/animation.h"
#include "extras/movie_playback.h"
#include "extras/roll.h"
#include "graphics/frame_clock.h"
#include "graphics/objects.h"
#include "graphics/scene.h"
#include "graphics/surface_set.h"
#include "graphics/transitions.h"
#include "persist/global_data.h"
#include "persist/save_file.h"
#include "persist/settings_mirror.h"
#include "persist/settings_store.h"
#include "platform/host.h"
#include "resources/archive.h"
#include "script/expression.h"
#include "script/line_reader.h"
#include "script/random.h"
#include "script/script_state.h"
#include "script/script_store.h"
#include "script/variables.h"
#include "shell/backlog_layer.h"
#include "shell/dialogs.h"
#include "shell/game_snapshot.h"
#include "shell/map_navigation.h"
#include "shell/menu_bar.h"
#include "shell/overlay.h"
#include "shell/scene_replay.h"
#include "shell/recollection_layer.h"
#include "shell/slot_screen_layer.h"
#include "shell/tree_menu.h"
#include "shell/viewer_screen.h"
#include "shell/settings_effects.h"
#include "text/choices.h"
#include "text/confirm_band.h"
#include "text/glyphs.h"
#include "text/message_log.h"
#include "text/message_reader.h"
#include "text/notice.h"
#include "text/quick_buttons.h"
#include "text/text_state.h"
#include "text/text_window.h"
#include "text/window_effects.h"

namespace tavrin::shell {

// Screens that own the tick and the mouse.
enum ScreenMode : int {
  kScreenGame = 0, kScreenTextHidden = 1, kScreenEndRoll = 3, kScreenMap = 4, kScreenScrollText = 5,
  kScreenCgViewer = 6, kScreenPictureScroll = 7, kScreenRecollection = 8
};

struct ShellState {
  bool quitRequested = false;
  bool firstTick = false;
  bool interpreterRunning = false;
  int screenMode = kScreenGame;
  bool modalOpen = false;
  bool effectBusy = false;
  bool menuLocked = false;  // the menu bar is disabled (picture scroll, movie, animation, scrolling text, backlog)
  int skipRequest = 0;  // 1 cut the running effect short; 2 a close was asked for during an effect
  int32_t idleCount = 0;
  int32_t timerCount = 0;
  int clickDebounce = 0;
  int cdCheckCountdown = 0;
  bool soundDeviceAvailable = false;
  std::string gameDir, cdDir, cdAudioDrive, tempDir;
  int32_t skipLevel = 0;  // 0 off; SkipMode + 1 while skipping
  int pointerX = 0, pointerY = 0;      // the last pointer position over the picture
  platform::ScreenPoint pointerOrigin;  // the picture's origin on the screen, taken at each click and key
  bool fullScreenActive = false;       // the display was switched to full screen
  bool picturesResident = true;  // screens keep their pictures once loaded (the engine starts resident)
};

// What a save file holds.
struct GameState {
  script::ScriptState script;
  script::VariableTable vars;
  text::TextState text;
  text::ChoiceState choice;
  text::DecisionRecord decisions;  // S151–S153 say how it is used
  text::MessageLog log;
  graphics::SceneRecord scene;
  std::string titleText;          // chapter or scene title, at most 63 bytes
  std::string recordStartScript;  // loadedScriptName at the last `rec`
  bool textAlreadyRead = false;   // the last `mark` found its text already read
  bool loadOnly = false;          // the last picture command only loaded (word 15 of a save)
  bool word16 = false;            // word 16 of a save: carried from file to file, read by nothing
  std::string speakerName;        // the name box's text (Shift-JIS)
};

// Saving and loading: where the files live, what the player was told, the confirmation band.
struct PersistState {
  persist::SaveDirectory directory;
  persist::RecollectionRecords recollection;  // zeros until the recollection screen fills them
  std::vector<std::string> notices;           // every notice shown, UTF-8
  std::vector<std::string> persistErrors;     // "PATH: REASON" per failed write or refused load
  text::ConfirmBand confirm;
  text::NoticeBanner notice;
};

// The pictures of the choice display that live for the run (the highlight copy is surfaces.spareSurface).
struct ChoiceSurfaces {
  graphics::Surface plate;        // sys_sw: rows 0–47 colour, 48–95 mask
  graphics::Surface savedScreen;  // the back surface before the list was drawn
  graphics::Surface label;        // a click-map label being shaded
};

// Why start-up failed, if it did.
enum class StartupProblem { None, SetupRequired, MissingGameData };

struct EngineOptions {
  std::filesystem::path gameDir;
  std::optional<uint32_t> seed;  // otherwise seeded from the host's clock
  // Called with every message line as it is completed (UTF-8; a name line starts with ">").
  std::function<void(std::string_view)> textHook;
  std::filesystem::path saveDir;  // the save directory; empty for gameDir
  // The directory for temporary files, ending in '/' (src/app resolves it from TEMP, TMP or TMPDIR).
  std::string tempDir = "/tmp/";
};

class Engine;

// Screen mode 5: the scrolling text screen.
class ScrollTextScreen final : public Overlay {
 public:
  explicit ScrollTextScreen(Engine& engine) : engine_(engine) {}
  void mouseDown(platform::MouseButton button, int x, int y) override;
  bool stopRequested = false;  // a click (on a screen seen before), the skip key or the close question

 private:
  Engine& engine_;
};

// Screen mode 1: the player hid the text window; any click shows it again.
class HiddenWindowScreen final : public Overlay {
 public:
  explicit HiddenWindowScreen(Engine& engine) : engine_(engine) {}
  void mouseDown(platform::MouseButton button, int x, int y) override;

 private:
  Engine& engine_;
};

// The confirmation band takes the pointer, Enter and Escape while it is open.
class ConfirmBandScreen final : public Overlay {
 public:
  explicit ConfirmBandScreen(Engine& engine) : engine_(engine) {}
  void mouseDown(platform::MouseButton button, int x, int y) override;
  void mouseMove(int x, int y) override;
  void characterKey(platform::Key key) override;

 private:
  Engine& engine_;
};

// The list choice's geometry, for moving the pointer onto its entries with the arrow keys.
struct ChoiceList {
  int kind = 0;     // text::ChoiceKind
  int count = 0;    // entries
  int hovered = 0;  // 1-based, 0 none
  int listLeft = 0, listTop = 0, plateWidth = 0;
};

// The entry (0-based) that Up or Down puts the pointer on: the one before or after the hovered one,
// the first or the last when none is hovered.
int choiceTargetIndex(const ChoiceList& list, bool up);

struct CommandBindings;

class Engine final : public platform::EventSink, private script::LineHandlers, private text::MessageActions {
  friend struct CommandBindings;
  friend class SceneReplay;
  friend class RecollectionLayer;

 public:
  static constexpr uint32_t kTickPeriodMs = 30;

  Engine(platform::Host& host, persist::SettingsStore& settings, EngineOptions options);

  void formCreate();
  void appIdle();
  void timerTick();
  // Closes the main form: asks unless quitRequested. Returns whether it closed.
  bool close();
  bool formCloseQuery();
  // Ends the run as an answered close does, without asking (SIGTERM, SIGINT, SIGHUP).
  void shutdown();
  bool closed() const { return closed_; }
  // Nothing will happen without input: the script has ended, or it waits for the player with no
  // automatic advance or skipping to end the wait.
  bool idleUntilInput() const;

  // Loads a script by name with the engine's side effects (LoadMode::Run resumes the interpreter).
  bool loadScript(std::string_view name, script::LoadMode mode);
  void resetTextState();
  // The text window (see message_commands.cpp).
  void clearPage();
  void composeWindow();
  void redrawWindow();
  bool novelMode() const { return game.vars.s(150) != 0; }
  bool typingOn() const { return mirror.delay == 0; }
  text::TextWindowContext windowContext();
  // Called by `gra` after its picture is shown: takes up a close refused during an effect.
  void askDeferredClose();

  // Saving and loading (save_load.cpp).
  void saveGame(int slot, bool automatic);
  void loadGame(int slot);
  void autoSave();
  void quickSave();
  // The slot screen in mode 0 load list, 1 save list, 2 edit screen, 3 icon grid.
  void openSlotScreen(int mode);
  void closeSlotScreen() { slotScreen_.close(); }
  const SlotScreenLayer& slotScreen() const { return slotScreen_; }
  SlotScreenLayer& slotScreen() { return slotScreen_; }
  // The backlog page over the game screen (S065 = 1 while it opens).
  void openBacklog();
  const BacklogLayer& backlog() const { return backlog_; }
  BacklogLayer& backlog() { return backlog_; }
  // One line on stderr and in persistErrors per failed write or refused load ("PATH: REASON").
  void reportPersistError(const std::string& message);
  // Merges and rewrites the global file, writes GV00–GV09, rewrites the recollection file.
  void saveGlobalData();
  // The banner with a GBK text, faded in, held `ms` and faded out; recorded for the state dump.
  void showNotice(std::string_view gbkText, uint32_t ms);
  // The yes/no band (GBK question) for action 1 (quick load) or 3 (back to the title).
  void askConfirmation(std::string_view gbkQuestion, int action);
  void confirmHover(int x, int y);
  void confirmClose(bool cancelled);
  // The end of a run that is not a close (a headless run's end): the global data saved, the device closed.
  void endRun();

  // The music numbers the script sees (S003 requested, S005 playing).
  audio::MusicNumbers musicNumbers() { return {game.vars.s(3), game.vars.s(5)}; }
  // The music mode ("BGM": 0 archive, 1 off, 2 CD); the requested piece plays in the new mode.
  void setMusicMode(int mode);

  // The composition pipeline: rebuild the picture from the scene and bring it on with a transition.
  void show(int effect);
  // Builds backSurface from sceneSurface and the text window layer.
  void buildBackSurface();
  // Puts the surface the window shows when it must be redrawn (the scene while the text window is
  // hidden, otherwise the back surface) into the window.
  void repaint();

  // Choices (choice_commands.cpp): the pointer moved over, or pressed on, a list or click map.
  void hoverAt(int x, int y);
  void clickChoice();

  // platform::EventSink
  void onMouseMove(int x, int y) override;
  void onMouseDown(platform::MouseButton button, int x, int y) override;
  void onMouseUp(platform::MouseButton button, int x, int y) override;
  void onWheel(int delta) override;
  void onKeyDown(const platform::KeyEvent& key) override;
  void onKeyUp(const platform::KeyEvent& key) override;
  void onCloseRequest() override;
  void onTimer() override { timerTick(); }
  void onRepaint() override { repaint(); }
  void onMenuCommand(platform::MenuCommand command, int value) override;
  void onDialogInput(const platform::DialogInput& input) override { dialogs.input(input); }
  void onContextMenuChoice(const std::string& item) override { recollection.menuChoice(item); }

  // The dialogs (dialog_commands.cpp): "設定" opens the settings dialog; its changes are applied on closing.
  void openSettingsDialog();
  void applyChangedSettings();
  void applyScreenMode();
  // The glyph renderer's face, size, weight and method from the settings.
  text::GlyphSettings glyphSettings() const;

  // Input routing, the main window's commands and the play modes (input.cpp, play_modes.cpp).
  void applyMenuState();
  void stopSkipAndAuto(bool force);
  void toggleWindowHidden();
  void startSkipping();
  void toggleAutoAdvance();
  void enterFullScreen();
  void leaveFullScreen();
  // Draws the quick-button column with the buttons' states (S060, S061, S063–S065) on the window.
  void redrawQuickButtons();
  int windowY() const { return game.text.windowY; }
  bool skipping() const { return shell.skipLevel != 0; }
  bool autoAdvancing() const { return game.vars.s(26) != 0; }
  bool listChoiceShown() const {
    return game.choice.kind == text::kChoiceList || game.choice.kind == text::kChoiceNovelList;
  }
  // A right click on a click map or a selection tree (the choice keeps waiting).
  void cancelChoice();
  ChoiceList choiceList() const;

  platform::Host& host;
  persist::SettingsStore& settings;
  EngineOptions options;
  ShellState shell;
  GameState game;
  persist::SettingsMirror mirror;
  persist::DefaultNames defaultNames;  // the game's, or ours
  resources::ArchiveSet archives;
  graphics::SurfaceSet surfaces;
  graphics::TransitionBuffers transitionBuffers;  // work areas of the transitions, kept between them
  graphics::FrameClock frameClock;  // shared by every timed display loop
  graphics::ObjectSet objects;      // the sprites of obj_; never saved
  graphics::AnimationRun lastAnimation;  // what the last anim or animq did
  audio::Mixer mixer;
  audio::SoundSystem sound{mixer, archives, mirror};
  audio::MusicPlayer music{mixer, sound, archives, mirror, options.gameDir, framePacer()};
  graphics::PictureBuffers pictureBuffers;
  text::GlyphRenderer glyphs;
  text::TextWindowPictures windowPictures;
  text::QuickButtons quickButtons;
  script::Random random;
  ChoiceSurfaces choiceSurfaces;
  StartupProblem startupProblem = StartupProblem::None;
  std::string startupProblemDetail;  // "PATH: REASON" for MissingGameData
  MenuBar menuBar;
  Overlays overlays;
  PersistState persistence;
  extras::RollState roll;
  extras::MovieState movie;
  MapNavigation mapNavigation{*this};  // screen mode 4: the town map and the schedule chart
  TreeMenu treeMenu{*this};            // choice kind 6: the selection tree
  SceneReplay sceneReplay{*this};      // a scene played from the viewer or the recollection screen
  RecollectionLayer recollection{*this};  // screen mode 8: the recollection screen and the scene list
  ViewerScreen viewerScreen{*this};    // screen mode 6: the gallery, scene replay list, music room and player

  // Loads a data script into the second buffer; its bytes, or nothing when it does not load.
  std::string_view loadDataScript(std::string_view name);
  Dialogs dialogs{host};

 private:
  persist::StartupGeometry startupGeometry();
  audio::FramePacer framePacer();
  void openSoundDevice();
  void initialiseEngine();
  void initialiseVariables();
  std::string gameDataProblem() const;
  void runFirstTick();
  // Returns whether the interpreter's turn came (no wait held).
  bool runGameTick();
  bool shouldInterpreterWait() const;
  void autoAdvance();
  void formDestroy();
  void endClickWait(bool byTimer);
  void loadSystemPictures();
  void loadWindowImage();  // sys_tw (TXWStyle 0) or sys_tw2
  void initText();
  void showClickIcon();

  // script::LineHandlers
  script::StepResult executeCommand(int index, std::string_view line) override;
  void executeAssignment(std::string_view text) override;
  void blankLine() override;
  void beginWait(int kind, bool closesLogLine) override;
  bool typeMessage() override;
  void returnFromCall() override;
  bool runEnding() const override { return host.stopRequested(); }

  // text::MessageActions
  void graphicTag(std::string_view argument) override;
  void clearPictureTag(std::string_view argument) override;
  void voiceTag(std::string_view name) override;
  int32_t evaluateTag(std::string_view expression) override;
  void refresh() override { host.present(); }
  void lineTyped(std::string_view text, bool nameLine) override;
  text::MessageReader messageReader(text::TextWindowContext& window);

  // Command executors, one per entry of the command table (see command_dispatch.cpp).
  using Executor = script::StepResult (Engine::*)(std::string_view line);
  static const std::array<Executor, script::kCommandCount>& executors();
  script::ExpressionContext expressionContext();
  void goToLabel(std::string_view label);
  graphics::SceneContext sceneContext();
  // gra's and clrb's work, shared with the [gra] and [clrb] tags. showImage returns whether a skip was
  // pending (the command then ends the step).
  bool showImage(std::string_view argument);
  void clearCharacters(std::string_view argument);
  void runTransition(int effect);
  void updatePlayerNameFlag();
  // Saving and loading (save_load.cpp).
  GameParts gameParts();
  std::vector<uint8_t> buildSaveBytes();
  bool quickKeysApply() const;
  void quickLoadKey();
  void readRecollectionRecords();
  void applyLoadedGame(const persist::SaveFile& file);
  void restoreSurname();
  void redrawRestoredScene();
  void runConfirmedAction(int action);
  void returnToTitle();
  void onSystemVariableAssigned(int index);

  script::StepResult commandGo(std::string_view line);
  script::StepResult commandChain(std::string_view line);
  script::StepResult commandCall(std::string_view line);
  script::StepResult commandEnd(std::string_view line);
  script::StepResult commandIf(std::string_view line);
  script::StepResult commandCjmp(std::string_view line);
  script::StepResult commandBackto(std::string_view line);
  script::StepResult commandWaitVoiceEnd(std::string_view line);
  script::StepResult commandSleep(std::string_view line);
  script::StepResult commandMode(std::string_view line);
  script::StepResult commandString(std::string_view line);
  script::StepResult commandSetname(std::string_view line);
  script::StepResult commandTwSet(std::string_view line);
  script::StepResult commandTitle(std::string_view line);
  script::StepResult commandGameinit(std::string_view line);
  script::StepResult commandRec(std::string_view line);
  script::StepResult commandMark(std::string_view line);
  script::StepResult commandGameclr(std::string_view line);
  script::StepResult commandCgfull(std::string_view line);
  script::StepResult commandBreak(std::string_view line);
  script::StepResult commandExitgame(std::string_view line);
  script::StepResult commandExit(std::string_view line);
  script::StepResult commandCalc(std::string_view line);
  script::StepResult commandGetMax(std::string_view line);
  script::StepResult commandNoEffect(std::string_view line);
  // The picture, sound and pending commands (scene_commands.cpp, audio_commands.cpp, pending_commands.cpp).
  script::StepResult commandGra(std::string_view line);
  script::StepResult commandGrb(std::string_view line);
  script::StepResult commandClrb(std::string_view line);
  script::StepResult commandUpdate(std::string_view line);
  script::StepResult commandFix(std::string_view line);
  script::StepResult commandPartsload(std::string_view line);
  script::StepResult commandPtset(std::string_view line);
  script::StepResult commandDirect(std::string_view line);
  script::StepResult commandMusic(std::string_view line);
  script::StepResult commandVoice(std::string_view line);
  script::StepResult commandChoice(std::string_view line);
  // The choice display (choice_commands.cpp).
  script::StepResult commandSelect();
  script::StepResult commandClickmap(std::string_view line);
  script::StepResult commandSwitch(std::string_view line);
  void choiceTimerStep();
  text::ConditionTest choiceConditions();
  void showHover(int previous);
  void redrawListBands(int previous);
  void drawNovelList();
  void showMapHover(int previous);
  void blinkChosenBand(int index);
  void finishChoice(int index);
  script::StepResult commandSaveLoad(std::string_view line);
  // The text window's effects (window_effect_commands.cpp).
  script::StepResult commandWindow(std::string_view line);
  text::WindowEffectContext windowEffectContext();
  bool textWindowSpecial(std::string_view argument);
  void scrollScreen();
  void creditRoll();
  // Passes a text the player sees (Shift-JIS) to the text hook.
  void hookText(std::string_view sjis);
  script::StepResult commandSpecial(std::string_view line);
  script::StepResult commandMovie(std::string_view line);
  // The end roll and movies (extras_commands.cpp).
  script::StepResult commandRoll(std::string_view line);
  // Ends the movie playing (the movie panel's click): the display mode, the lock and the picture as before.
  void endMovie(extras::MovieEnd how);
  script::StepResult commandScreen(std::string_view line);
  // The town map and the selection tree (map_commands.cpp).
  script::StepResult commandIdomap(std::string_view line);
  script::StepResult commandSeltree(std::string_view line);
  script::StepResult commandKaisou(std::string_view line);
  script::StepResult commandAnim(std::string_view line);
  enum class AnimationSound { None, Memory, Streamed };
  AnimationSound startAnimationSound(const graphics::AnimEntry& entry, std::span<const uint8_t> bytes);
  script::StepResult commandShake(std::string_view line);
  script::StepResult commandScroll(std::string_view line);
  script::StepResult commandSe(std::string_view line);
  script::StepResult commandSeoff(std::string_view line);
  script::StepResult commandObject(std::string_view line);

  // Input routing (input.cpp).
  void gameScreenMouseDown(platform::MouseButton button, int x, int y);
  bool windowLayoutClick(int x, int y);
  void gameScreenMouseMove(int x, int y);
  void characterKeyDown(platform::Key key);
  void moveToListChoice(bool up);
  bool playModeKeysApply() const;
  void setSkipButton(int state);
  void endSkipping();
  void quickButtonHover(int x, int y);
  bool quickButtonClick();
  bool quickButtonsAllowed() const;
  void slotScreenButton(platform::MenuCommand command);
  void refreshMenuBar() { host.setMenuBar(menuBar.view()); }

  bool closed_ = false;
  bool runEnded_ = false;
  HiddenWindowScreen hiddenWindowScreen_{*this};
  ConfirmBandScreen confirmBandScreen_{*this};
  ScrollTextScreen scrollTextScreen_{*this};
  SlotScreenLayer slotScreen_{*this};
  BacklogLayer backlog_{*this};
  graphics::Surface hiddenWindowCopy_;  // the window as it was when the player hid the text
  EngineSettingsEffects settingsEffects_{*this};
};

}  // namespace tavrin::shell
