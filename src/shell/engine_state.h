#pragma once
// The engine's records: what a save file holds, what the running game holds beside it, the shell's
// run-time state, saving and loading, the choice display's pictures, and the options a run starts with.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/frame_clock.h"
#include "graphics/scene.h"
#include "graphics/surface_set.h"
#include "persist/global_data.h"
#include "persist/global_state.h"
#include "platform/host.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "text/choices.h"
#include "text/confirm_band.h"
#include "text/message_log.h"
#include "text/notice.h"
#include "text/text_state.h"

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
  int skipRequest = graphics::kSkipNone;  // a graphics::SkipRequest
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

// What a save file holds (game_snapshot.cpp copies it block by block). The variable table is kept whole:
// the save holds V, S000–S199, F, T and the string slots of it, and P, the rest of S and G0–G9 share its
// integer array (see script/variables.h). The read marks are global progress (persist::GlobalState), of
// which a save keeps a copy; the shell's running flag, the screen mode and the looping sound come from
// their owners when a save is written.
struct GameState {
  script::ScriptState script;
  script::VariableTable vars;
  text::TextState text;
  text::DecisionRecord decisions;  // S151–S153 say how it is used
  text::MessageLog log;
  graphics::SceneRecord scene;
  std::string recordStartScript;  // loadedScriptName at the last `rec`
  bool loadOnly = false;          // the last picture command only loaded (word 15 of a save)
  bool word16 = false;            // word 16 of a save: carried from file to file, read by nothing
  std::string speakerName;        // the name box's text (Shift-JIS)
};

// What the running game shows and has decided that no save holds: a load clears the choice and
// recomputes the rest, a new run starts without them.
struct PlayState {
  text::ChoiceState choice;      // the choice on show
  std::string titleText;         // chapter or scene title, at most 63 bytes (the next save's description)
  bool textAlreadyRead = false;  // the last `mark` found its text already read
};

// Saving and loading: where the files live, what the player was told, the confirmation band.
struct PersistState {
  persist::SaveDirectory directory;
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
  bool debug = false;  // offer the debug panel
};

}  // namespace tavrin::shell
