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
#include "script/system_variables.h"
#include "script/variables.h"
#include "shell/backlog_layer.h"
#include "shell/choice_screen.h"
#include "shell/command_env.h"
#include "shell/debug_tools.h"
#include "shell/dialogs.h"
#include "shell/engine_state.h"
#include "shell/game_snapshot.h"
#include "shell/map_navigation.h"
#include "shell/menu_bar.h"
#include "shell/engine_screens.h"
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

class Engine final : public platform::EventSink,
                     private script::LineHandlers,
                     private text::MessageActions,
                     private CommandServices,
                     private ChoiceScreenServices,
                     private BacklogServices,
                     private SlotScreenServices,
                     private MapServices,
                     private RecollectionServices,
                     private GameScreenRules {
  friend class SceneReplay;

 public:
  static constexpr uint32_t kTickPeriodMs = 30;

  Engine(platform::Host& host, persist::SettingsStore& settings, EngineOptions options);

  void formCreate();
  void appIdle();
  void timerTick();
  // Closes the main form: asks unless quitRequested. Returns whether it closed.
  bool close() override;
  bool formCloseQuery();
  // Ends the run as an answered close does, without asking (SIGTERM, SIGINT, SIGHUP).
  void shutdown();
  bool closed() const override { return closed_; }
  // Nothing will happen without input: the script has ended, or it waits for the player with no
  // automatic advance or skipping to end the wait.
  bool idleUntilInput() const;

  // Loads a script by name with the engine's side effects (LoadMode::Run resumes the interpreter).
  bool loadScript(std::string_view name, script::LoadMode mode) override;
  void resetTextState() override;
  // The text window (see message_commands.cpp).
  void clearPage() override;
  void composeWindow();
  void redrawWindow();
  bool novelMode() const { return commandEnv_.novelMode(); }
  bool typingOn() const { return mirror.delay == 0; }
  text::TextWindowContext windowContext() override;
  // Called by `gra` after its picture is shown: takes up a close refused during an effect.
  void askDeferredClose() override;

  // Saving and loading (save_load.cpp).
  void saveGame(int slot, bool automatic) override;
  void loadGame(int slot) override;
  void autoSave() override;
  void quickSave();
  // The slot screen in mode 0 load list, 1 save list, 2 edit screen, 3 icon grid.
  void openSlotScreen(int mode) override;
  bool slotScreenOpen() const override { return slotScreen_.isOpen(); }
  void closeSlotScreen() { slotScreen_.close(); }
  const SlotScreenLayer& slotScreen() const { return slotScreen_; }
  SlotScreenLayer& slotScreen() { return slotScreen_; }
  // The backlog page over the game screen (S065 = 1 while it opens).
  void openBacklog() override;
  const BacklogLayer& backlog() const { return backlog_; }
  BacklogLayer& backlog() { return backlog_; }
  // One line on stderr and in persistErrors per failed write or refused load ("PATH: REASON").
  void reportPersistError(const std::string& message) override;
  // Merges and rewrites the global file, writes GV00–GV09, rewrites the recollection file.
  void saveGlobalData() override;
  // The banner with a GBK text, faded in, held `ms` and faded out; recorded for the state dump.
  void showNotice(std::string_view gbkText, uint32_t ms);
  // The yes/no band (GBK question) for action 1 (quick load) or 3 (back to the title).
  void askConfirmation(std::string_view gbkQuestion, int action) override;
  void confirmHover(int x, int y);
  void confirmClose(bool cancelled);
  // The end of a run that is not a close (a headless run's end): the global data saved, the device closed.
  void endRun();

  // The music mode ("BGM": 0 archive, 1 off, 2 CD); the requested piece plays in the new mode.
  void setMusicMode(int mode);

  // The composition pipeline: rebuild the picture from the scene and bring it on with a transition.
  void show(int effect) override;
  // Builds backSurface from sceneSurface and the text window layer.
  void buildBackSurface() override;
  // Puts the surface the window shows when it must be redrawn (the scene while the text window is
  // hidden, otherwise the back surface) into the window.
  void repaint();

  // The choice display (choice_screen.h): the pointer moved over a list, a click map or the tree.
  void hoverAt(int x, int y) override { choiceScreen_.hover(x, y); }
  const ChoiceScreen& choiceScreen() const { return choiceScreen_; }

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
  void applyMenuState() override;
  void stopSkipAndAuto(bool force) override;
  void toggleWindowHidden() override;
  void startSkipping();
  void toggleAutoAdvance();
  void enterFullScreen();
  void leaveFullScreen();
  // Draws the quick-button column with the buttons' states (S060, S061, S063–S065) on the window.
  void redrawQuickButtons() override;
  int windowY() const { return game.text.windowY; }
  bool skipping() const { return shell.skipLevel != 0; }
  bool autoAdvancing() const { return game.vars.s(script::kSysAutoSpeed) != 0; }
  bool listChoiceShown() const {
    return play.choice.kind == text::kChoiceList || play.choice.kind == text::kChoiceNovelList;
  }

  platform::Host& host;
  persist::SettingsStore& settings;
  EngineOptions options;
  ShellState shell;
  GameState game;
  PlayState play;
  persist::GlobalState global;  // the player's progress over all games (the global files and settings)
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
  ScreenStack screens{shell.screenMode};  // who owns the input (screen.h)
  PersistState persistence;
  extras::RollState roll;
  extras::MovieState movie;
  // Screen mode 4: the town map and the schedule chart.
  MapNavigation mapNavigation{{*this, host, settings, shell, game, surfaces, archives, pictureBuffers, sound}};
  TreeMenu treeMenu{*this};            // choice kind 6: the selection tree
  SceneReplay sceneReplay{*this};      // a scene played from the viewer or the recollection screen
  // Screen mode 8: the recollection screen and the scene list.
  RecollectionLayer recollection{{*this, host, shell, game, global.sceneSeen, global.recollection, surfaces,
                                  archives, pictureBuffers, music, menuBar, dialogs, sceneReplay}};
  ViewerScreen viewerScreen{*this};    // screen mode 6: the gallery, scene replay list, music room and player
  // The music numbers the script sees (S003 requested, S005 playing).
  audio::MusicNumbers musicNumbers() const override { return commandEnv_.musicNumbers(); }

  // Loads a data script into the second buffer; its bytes, or nothing when it does not load.
  std::string_view loadDataScript(std::string_view name) override;
  Dialogs dialogs{host};
  DebugTools debugTools{*this};  // only with EngineOptions::debug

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

  script::ExpressionContext expressionContext() override;
  graphics::SceneContext sceneContext() { return commandEnv_.sceneContext(); }
  // gra's and clrb's work, shared with the [gra] and [clrb] tags.
  bool showImage(std::string_view argument) override;
  void clearCharacters(std::string_view argument) override;
  void runTransition(int effect) override;
  void updatePlayerNameFlag() override;
  // Saving and loading (save_load.cpp).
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

  // sroll: screen mode 5, the scrolling text screen (window_effect_commands.cpp).
  void scrollScreen() override;
  // Ends the movie playing (the movie panel's click): the display mode, the lock and the picture as before.
  void endMovie(extras::MovieEnd how);

  // Input routing (input.cpp).
  void gameScreenMouseDown(platform::MouseButton button, int x, int y) override;
  bool windowLayoutClick(int x, int y) override;
  void gameScreenMouseMove(int x, int y) override;
  void characterKeyDown(platform::Key key);
  bool playModeKeysApply() const;
  void setSkipButton(int state);
  void endSkipping() override;
  void quickButtonHover(int x, int y) override;
  bool quickButtonClick();
  bool quickButtonsAllowed() const;
  void slotScreenButton(platform::MenuCommand command);
  void refreshMenuBar() override { host.setMenuBar(menuBar.view()); }
  // The game screen has the input: screen mode 0 with no layer over it (a choice may be shown).
  bool gameScreenOnTop() const { return shell.screenMode == kScreenGame && screens.modeOnTop(); }

  bool closed_ = false;
  bool runEnded_ = false;
  EngineSettingsEffects settingsEffects_{*this};

  // The screens on the stack (engine_screens.h); the game screen's rules are the engine's.
  void gameScreenMouseUp() override;
  uint32_t gameScreenTick() override;
  void gameScreenTimer() override;
  GameScreen gameScreen_{*this, game.text.windowVisible, surfaces.backSurface};
  ChoiceScreen choiceScreen_{{*this, host, shell, game, play, surfaces, choiceSurfaces, glyphs, sound, treeMenu, gameScreen_}};
  HiddenWindowScreen hiddenWindowScreen_{[this] { toggleWindowHidden(); }, surfaces.sceneSurface};
  ConfirmBandScreen confirmBandScreen_{[this](int x, int y) { confirmHover(x, y); },
                                       [this](bool cancelled) { confirmClose(cancelled); }};
  // The scrolling text was seen before (E999, set by its script).
  ScrollTextScreen scrollTextScreen_{[this] { return global.e.get(999); }};
  SlotScreenLayer slotScreen_{{*this, host, shell, surfaces, glyphs, archives, pictureBuffers,
                               persistence.directory, screens}};
  BacklogLayer backlog_{{*this, host, shell, game.log, surfaces, glyphs, sound, archives, pictureBuffers, screens}};
  // What the script commands may touch (see command_dispatch.cpp); declared last, as it refers to the rest.
  CommandEnv commandEnv_{*this,         host,         settings,          options,       shell,
                         game,          play,         global,            mirror,        archives,
                         surfaces,      transitionBuffers,
                         frameClock,    objects,      lastAnimation,     pictureBuffers, mixer,
                         sound,         music,        glyphs,            random,        choiceSurfaces,
                         roll,          movie,        mapNavigation,     treeMenu,      dialogs,
                         sceneReplay,   viewerScreen,  recollection};
};

}  // namespace tavrin::shell
