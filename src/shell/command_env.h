#pragma once
// What a script command may touch: the parts of the engine it works on, by reference, and the few
// engine services it may ask for (loading a script, showing the picture, the menu bar's state …).
// Every command is a free function `StepResult command(CommandEnv&, std::string_view line)`; the
// table in command_dispatch.cpp binds one to each command index.
#include <string_view>

#include "script/command_table.h"

namespace tavrin {
namespace platform { class Host; }
namespace persist { class SettingsStore; struct SettingsMirror; struct GlobalState; }
namespace resources { struct ArchiveSet; }
namespace graphics {
struct SurfaceSet;
struct TransitionBuffers;
struct FrameClock;
struct ObjectSet;
struct AnimationRun;
struct PictureBuffers;
struct SceneContext;
}  // namespace graphics
namespace audio { class Mixer; class SoundSystem; class MusicPlayer; struct MusicNumbers; }
namespace text { struct GlyphRenderer; struct TextWindowContext; }
namespace script { struct Random; struct ExpressionContext; struct ScriptState; enum class LoadMode; }
namespace extras { struct RollState; struct MovieState; }
}  // namespace tavrin

namespace tavrin::shell {

struct EngineOptions;
struct ShellState;
struct GameState;
struct PlayState;
struct ChoiceSurfaces;
class MapNavigation;
class TreeMenu;
class SceneReplay;
class ViewerScreen;
class RecollectionLayer;
class Dialogs;

// The engine's services that commands share with the rest of the engine (the engine implements them).
class CommandServices {
 public:
  // Loads a script by name with the engine's side effects (LoadMode::Run resumes the interpreter).
  virtual bool loadScript(std::string_view name, script::LoadMode mode) = 0;
  virtual void resetTextState() = 0;
  // Returns to the script and place of the innermost call.
  virtual void returnFromCall() = 0;
  // Expressions over the game's variables; an assignment to S000 refreshes the menu bar.
  virtual script::ExpressionContext expressionContext() = 0;
  // S006: whether the surname differs from the default one.
  virtual void updatePlayerNameFlag() = 0;
  // Loads a data script into the second buffer; its bytes, or nothing when it does not load.
  virtual std::string_view loadDataScript(std::string_view name) = 0;

  // The composition pipeline: rebuild the picture from the scene and bring it on with a transition.
  virtual void show(int effect) = 0;
  virtual void buildBackSurface() = 0;
  virtual void runTransition(int effect) = 0;
  // gra's and clrb's work. showImage returns whether a skip was pending (the command then ends the step).
  virtual bool showImage(std::string_view argument) = 0;
  virtual void clearCharacters(std::string_view argument) = 0;
  virtual text::TextWindowContext windowContext() = 0;
  virtual void redrawQuickButtons() = 0;

  // The menu bar, the play modes, the choice display and closing.
  virtual void applyMenuState() = 0;
  virtual void stopSkipAndAuto(bool force) = 0;
  virtual void hoverAt(int x, int y) = 0;
  // Takes up a close refused during an effect.
  virtual void askDeferredClose() = 0;
  virtual bool close() = 0;
  virtual bool closed() const = 0;

  // Screens: the scrolling text screen (sroll), the slot screen (load, save, naviload).
  virtual void scrollScreen() = 0;
  virtual void openSlotScreen(int mode) = 0;
  virtual bool slotScreenOpen() const = 0;

  // Saving: the global data, the automatic save of the map.
  virtual void saveGlobalData() = 0;
  virtual void autoSave() = 0;

 protected:
  ~CommandServices() = default;
};

struct CommandEnv {
  CommandServices& services;
  platform::Host& host;
  persist::SettingsStore& settings;
  const EngineOptions& options;
  ShellState& shell;
  GameState& game;
  PlayState& play;
  persist::GlobalState& global;
  persist::SettingsMirror& mirror;
  resources::ArchiveSet& archives;
  graphics::SurfaceSet& surfaces;
  graphics::TransitionBuffers& transitionBuffers;
  graphics::FrameClock& frameClock;
  graphics::ObjectSet& objects;
  graphics::AnimationRun& lastAnimation;
  graphics::PictureBuffers& pictureBuffers;
  audio::Mixer& mixer;
  audio::SoundSystem& sound;
  audio::MusicPlayer& music;
  text::GlyphRenderer& glyphs;
  script::Random& random;
  ChoiceSurfaces& choiceSurfaces;
  extras::RollState& roll;
  extras::MovieState& movie;
  MapNavigation& mapNavigation;
  TreeMenu& treeMenu;
  Dialogs& dialogs;
  SceneReplay& sceneReplay;
  ViewerScreen& viewerScreen;
  RecollectionLayer& recollection;

  // Novel mode (S150): the full-screen text page instead of the text window.
  bool novelMode() const;
  // The piece of music the game asked for and the one playing (S003, S005).
  audio::MusicNumbers musicNumbers() const;
  // What the scene commands work on: the surfaces, the scene record, the variables, the archives.
  graphics::SceneContext sceneContext() const;
  // Passes a text the player sees (Shift-JIS) to the text hook.
  void hookText(std::string_view sjis) const;
};

using Command = script::StepResult (*)(CommandEnv& env, std::string_view line);

}  // namespace tavrin::shell
